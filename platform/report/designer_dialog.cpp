/*
 * Shows a report template as an editable page: a canvas draws every band below a caption strip, a
 * tree lists bands and their objects, and a property panel edits the chosen one. Selection goes
 * through DesignerDialog::select, which tells the canvas, marks the tree row and reloads the
 * editors; loading_ is raised while widgets are filled, so their change signals write nothing
 * back. Editor changes and canvas drags both write straight into the template's objects, after
 * which the canvas rebuilds its page; save writes the template to its file.
 */
#include "designer_dialog.h"

#include "save_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "page_painter.h"

namespace report {

namespace {
constexpr double kCaption = 4.5;  // millimetres of the caption strip above each band

// Caption as "Type: name (dataset) [condition]", each part after the type only when its field is
// non-empty; used above the band on the canvas and as the band's tree row.
QString bandCaption(const ReportBand& b) {
    QString s = BandTypeName(b.type);
    if (!b.name.empty()) s += ": " + QString::fromStdString(b.name);
    if (!b.dataset.empty()) s += " (" + QString::fromStdString(b.dataset) + ")";
    if (!b.condition.empty()) s += " [" + QString::fromStdString(b.condition) + "]";
    return s;
}
}  // namespace

// The template drawn as a page: each band below a caption strip, each object with its raw
// text in its font. A click selects an object, dragging moves it.
class DesignCanvas : public QWidget {
public:
    DesignCanvas(DesignerDialog& owner, ReportTemplate& tmpl) : owner_(owner), tmpl_(tmpl) {
        // With tracking off, move events arrive only while a button is held, which is when a drag
        // runs.
        setMouseTracking(false);
        rebuild();
    }

    // Only stores the indices and repaints; the owner's select calls this, so tree, editors and
    // canvas agree.
    void setSelection(int band, int object) {
        band_ = band;
        object_ = object;
        update();
    }

    // Lays all bands out on one page, one below another, each after a kCaption strip; tops_[i]
    // keeps where band i's content starts. Example: page top 10 and band heights 10 and 7 give
    // tops 14.5 and 29, with content ending at 36. Every object goes into one PageBand with its
    // raw template text.
    void rebuild() {
        doc_ = PageDocument();
        Page page;
        page.width = tmpl_.page.width;
        tops_.clear();
        double y = tmpl_.page.top;
        PageBand pb;
        for (const auto& b : tmpl_.bands) {
            y += kCaption;
            tops_.push_back(y);
            for (const auto& o : b.objects) {
                PageItem it;
                it.kind = o.kind;
                it.x = tmpl_.page.left + o.left;
                it.y = y + o.top;
                it.w = o.width;
                it.h = o.height;
                it.text = o.text;
                it.font = doc_.fontIndex(o.font);
                it.align = o.align;
                it.valign = o.valign;
                it.wrap = o.wrap;
                it.frame = o.frame;
                it.lineWidth = o.lineWidth;
                QColor c(QString::fromStdString(o.color));
                // A colour Qt cannot parse falls back to opaque black; an empty or unparsable fill
                // becomes 0.
                it.color = c.isValid() ? c.rgba() : 0xff000000;
                QColor f(QString::fromStdString(o.fill));
                it.fill = o.fill.empty() || !f.isValid() ? 0 : f.rgba();
                pb.items.push_back(std::move(it));
            }
            y += b.height;
        }
        // The page grows past the template's height when bands and captions need more room,
        // keeping the bottom margin below the last band.
        page.height = std::max(tmpl_.page.height, y + tmpl_.page.bottom);
        page.bands.push_back(std::move(pb));
        doc_.pages.push_back(std::move(page));
        const double ppm = pixelsPerMm();
        // Sizes are truncated to whole pixels, so one pixel is added to keep the page's far edges
        // inside the widget.
        setFixedSize(static_cast<int>(doc_.pages[0].width * ppm) + 1,
                     static_cast<int>(doc_.pages[0].height * ppm) + 1);
        update();
    }

protected:
    // Draws in three layers: caption strips and dashed band outlines, then the page content, then
    // object outlines on top so they stay visible over fills.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::white);
        const double ppm = pixelsPerMm();
        const double contentWidth = tmpl_.page.width - tmpl_.page.left - tmpl_.page.right;
        QFont captionFont = font();
        captionFont.setPointSizeF(7.5);
        for (size_t i = 0; i < tmpl_.bands.size(); ++i) {
            const auto& b = tmpl_.bands[i];
            QRectF caption(tmpl_.page.left * ppm, (tops_[i] - kCaption) * ppm, contentWidth * ppm,
                           kCaption * ppm);
            p.fillRect(caption, QColor(0xdd, 0xe4, 0xee));
            p.setPen(QColor(0x40, 0x50, 0x70));
            p.setFont(captionFont);
            p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       bandCaption(b));
            QRectF area(tmpl_.page.left * ppm, tops_[i] * ppm, contentWidth * ppm, b.height * ppm);
            p.setPen(QPen(QColor(0xb0, 0xb8, 0xc8), 0, Qt::DashLine));
            p.drawRect(area);
        }
        PagePainter(doc_).paint(p, 0, ppm);
        for (size_t i = 0; i < tmpl_.bands.size(); ++i)
            for (size_t j = 0; j < tmpl_.bands[i].objects.size(); ++j) {
                QRectF r = objectRect(static_cast<int>(i), static_cast<int>(j));
                bool sel = static_cast<int>(i) == band_ && static_cast<int>(j) == object_;
                p.setPen(QPen(sel ? QColor(0x20, 0x60, 0xe0) : QColor(0xc0, 0xc0, 0xc0),
                              sel ? 2 : 0, sel ? Qt::SolidLine : Qt::DotLine));
                p.drawRect(r);
            }
    }

    // Hit-tests from the last band and object backwards, so the object painted on top wins where
    // frames overlap; the rectangle is widened by 2 px so thin lines are easy to hit. A hit
    // selects the object and records the press point and its position for the drag; a miss clears
    // the selection.
    void mousePressEvent(QMouseEvent* e) override {
        const QPointF pos = e->position();
        for (int i = static_cast<int>(tmpl_.bands.size()) - 1; i >= 0; --i)
            for (int j = static_cast<int>(tmpl_.bands[static_cast<size_t>(i)].objects.size()) - 1;
                 j >= 0; --j)
                if (objectRect(i, j).adjusted(-2, -2, 2, 2).contains(pos)) {
                    owner_.select(i, j);
                    dragFrom_ = pos;
                    dragging_ = true;
                    const auto& o =
                        tmpl_.bands[static_cast<size_t>(i)].objects[static_cast<size_t>(j)];
                    startLeft_ = o.left;
                    startTop_ = o.top;
                    return;
                }
        owner_.select(-1, -1);
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        // band_ and object_ come from owner_.select on press, so a press on empty space leaves
        // nothing to drag.
        if (!dragging_ || band_ < 0 || object_ < 0) return;
        const double ppm = pixelsPerMm();
        // Offsets are measured from the press point, not the last move, so rounding does not build
        // up. Example at 96 dpi (3.78 px/mm): start left 10 and the mouse 5 px right is 1.32 mm;
        // 11.32 doubled is 22.6, rounds to 23, giving 11.5. Results below 0 become 0.
        auto& o = tmpl_.bands[static_cast<size_t>(band_)].objects[static_cast<size_t>(object_)];
        // Positions snap to half millimetres.
        o.left = std::max(
            0.0, std::round((startLeft_ + (e->position().x() - dragFrom_.x()) / ppm) * 2) / 2);
        o.top = std::max(
            0.0, std::round((startTop_ + (e->position().y() - dragFrom_.y()) / ppm) * 2) / 2);
        // The page is rebuilt before the owner refreshes its editors; that refresh runs under
        // loading_, so the new values are not written back.
        rebuild();
        owner_.objectMoved();
    }

    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

private:
    // Logical DPI of the widget, e.g. 96 dpi gives about 3.78 px per millimetre; layout, painting
    // and hit-testing all use it.
    double pixelsPerMm() const { return logicalDpiX() / 25.4; }
    // Screen rectangle from the band's stored top; at least 3 px each way so zero-height lines
    // stay visible and clickable, normalized so negative sizes still give a valid rectangle.
    QRectF objectRect(int band, int object) const {
        const auto& o = tmpl_.bands[static_cast<size_t>(band)].objects[static_cast<size_t>(object)];
        const double ppm = pixelsPerMm();
        double x = (tmpl_.page.left + o.left) * ppm,
               y = (tops_[static_cast<size_t>(band)] + o.top) * ppm;
        return QRectF(x, y, std::max(o.width * ppm, 3.0), std::max(o.height * ppm, 3.0))
            .normalized();
    }

    DesignerDialog& owner_;
    ReportTemplate& tmpl_;
    PageDocument doc_;
    // Top of each band's content in millimetres, filled by rebuild in band order; painting and
    // hit-testing index it by band.
    std::vector<double> tops_;
    // Selection as band and object indices; -1 means none, and object -1 with a band set means the
    // band itself.
    int band_ = -1, object_ = -1;
    bool dragging_ = false;
    QPointF dragFrom_;
    double startLeft_ = 0, startTop_ = 0;
};

// Builds the three-pane splitter (tree, scrolling canvas, properties) and the buttons; the canvas
// exists before any editor is connected because every edit ends in canvas_->rebuild. rebuildTree
// and loadEditors run last, once all editors exist.
DesignerDialog::DesignerDialog(const ReportTemplate& tmpl, const std::string& fileName,
                               QWidget* parent)
    : QDialog(parent), tmpl_(tmpl), fileName_(fileName) {
    setObjectName("ReportDesigner");
    setWindowTitle(QString("Berichtsdesigner - %1")
                       .arg(QString::fromStdString(fileName.empty() ? tmpl.name : fileName)));
    setModal(true);
    resize(1280, 900);

    tree_ = new QTreeWidget(this);
    tree_->setHeaderLabels({"Bänder und Objekte"});
    canvas_ = new DesignCanvas(*this, tmpl_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(canvas_);
    scroll->setBackgroundRole(QPalette::Dark);

    auto* props = new QWidget(this);
    auto* propsLayout = new QVBoxLayout(props);
    auto* form = new QFormLayout;
    propsLayout->addLayout(form);
    propsLayout->addStretch(1);
    nameLabel_ = new QLabel(props);
    text_ = new QPlainTextEdit(props);
    text_->setMaximumHeight(120);
    // Millimetre editors with 0.5 mm steps, the same grid the canvas snaps drags to.
    auto spin = [&](double max) {
        auto* s = new QDoubleSpinBox(props);
        s->setRange(0, max);
        s->setDecimals(1);
        s->setSingleStep(0.5);
        s->setSuffix(" mm");
        return s;
    };
    left_ = spin(2000);
    top_ = spin(2000);
    width_ = spin(2000);
    height_ = spin(2000);
    font_ = new QFontComboBox(props);
    size_ = new QDoubleSpinBox(props);
    size_->setRange(1, 200);
    size_->setDecimals(1);
    size_->setSuffix(" pt");
    bold_ = new QCheckBox("Fett", props);
    italic_ = new QCheckBox("Kursiv", props);
    underline_ = new QCheckBox("Unterstrichen", props);
    align_ = new QComboBox(props);
    // The list index is cast straight to and from HAlign, so this order must follow that enum's
    // first three values.
    align_->addItems({"Links", "Zentriert", "Rechts"});
    form->addRow("Objekt:", nameLabel_);
    form->addRow("Text:", text_);
    form->addRow("Links:", left_);
    form->addRow("Oben:", top_);
    form->addRow("Breite:", width_);
    form->addRow("Höhe:", height_);
    form->addRow("Schriftart:", font_);
    form->addRow("Größe:", size_);
    form->addRow("", bold_);
    form->addRow("", italic_);
    form->addRow("", underline_);
    form->addRow("Ausrichtung:", align_);

    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    split->addWidget(scroll);
    split->addWidget(props);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 760, 280});

    auto* buttons = new QDialogButtonBox(this);
    auto* saveButton = buttons->addButton("Speichern", QDialogButtonBox::ActionRole);
    auto* closeButton = buttons->addButton("Schließen", QDialogButtonBox::RejectRole);
    // save shows write errors itself, so the returned text is not needed here.
    connect(saveButton, &QPushButton::clicked, this, [this] { (void)save(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);

    // Rows carry the band index in UserRole and the object index, or -1 for a band row, in
    // UserRole+1. loading_ stops rows marked by select or rebuildTree from selecting again.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item || loading_) return;
        select(item->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole + 1).toInt());
    });
    // Each editor writes only its own property, so that a font the list does not know, for
    // example, survives an edit of the text.
    auto on = [this](auto apply) {
        // Wraps each property writer: skipped while editors are being filled, applied to the
        // selected object, or, with only a band selected, the height editor sets the band's height
        // while other editors change nothing. The canvas rebuilds after every change.
        return [this, apply] {
            if (loading_) return;
            if (ReportObject* o = selectedObject()) {
                apply(*o);
            } else if (band_ >= 0 && sender() == height_) {
                tmpl_.bands[static_cast<size_t>(band_)].height = height_->value();
            }
            canvas_->rebuild();
        };
    };
    connect(text_, &QPlainTextEdit::textChanged, this,
            on([this](ReportObject& o) { o.text = text_->toPlainText().toStdString(); }));
    connect(left_, &QDoubleSpinBox::valueChanged, this,
            on([this](ReportObject& o) { o.left = left_->value(); }));
    connect(top_, &QDoubleSpinBox::valueChanged, this,
            on([this](ReportObject& o) { o.top = top_->value(); }));
    connect(width_, &QDoubleSpinBox::valueChanged, this,
            on([this](ReportObject& o) { o.width = width_->value(); }));
    connect(height_, &QDoubleSpinBox::valueChanged, this,
            on([this](ReportObject& o) { o.height = height_->value(); }));
    connect(font_, &QFontComboBox::currentFontChanged, this, on([this](ReportObject& o) {
                o.font.family = font_->currentFont().family().toStdString();
            }));
    connect(size_, &QDoubleSpinBox::valueChanged, this,
            on([this](ReportObject& o) { o.font.size = size_->value(); }));
    connect(bold_, &QCheckBox::toggled, this,
            on([this](ReportObject& o) { o.font.bold = bold_->isChecked(); }));
    connect(italic_, &QCheckBox::toggled, this,
            on([this](ReportObject& o) { o.font.italic = italic_->isChecked(); }));
    connect(underline_, &QCheckBox::toggled, this,
            on([this](ReportObject& o) { o.font.underline = underline_->isChecked(); }));
    connect(align_, &QComboBox::currentIndexChanged, this,
            on([this](ReportObject& o) { o.align = static_cast<HAlign>(align_->currentIndex()); }));

    rebuildTree();
    loadEditors();
}

// Recreates every row from the template and marks the current object's row; loading_ keeps
// setCurrentItem from calling select.
void DesignerDialog::rebuildTree() {
    loading_ = true;
    tree_->clear();
    for (size_t i = 0; i < tmpl_.bands.size(); ++i) {
        auto* bandItem = new QTreeWidgetItem(tree_, {bandCaption(tmpl_.bands[i])});
        bandItem->setData(0, Qt::UserRole, static_cast<int>(i));
        bandItem->setData(0, Qt::UserRole + 1, -1);
        const auto& objects = tmpl_.bands[i].objects;
        for (size_t j = 0; j < objects.size(); ++j) {
            QString label =
                QString::fromStdString(objects[j].name.empty() ? "(ohne Name)" : objects[j].name);
            auto* item = new QTreeWidgetItem(bandItem, {label});
            item->setData(0, Qt::UserRole, static_cast<int>(i));
            item->setData(0, Qt::UserRole + 1, static_cast<int>(j));
            if (static_cast<int>(i) == band_ && static_cast<int>(j) == object_)
                tree_->setCurrentItem(item);
        }
    }
    tree_->expandAll();
    loading_ = false;
}

ReportObject* DesignerDialog::selectedObject() {
    if (band_ < 0 || object_ < 0) return nullptr;
    return &tmpl_.bands[static_cast<size_t>(band_)].objects[static_cast<size_t>(object_)];
}

// Selects the first object with this name, searching bands and objects in order; returns false and
// keeps the selection when none matches.
bool DesignerDialog::selectObject(const std::string& name) {
    for (size_t i = 0; i < tmpl_.bands.size(); ++i)
        for (size_t j = 0; j < tmpl_.bands[i].objects.size(); ++j)
            if (tmpl_.bands[i].objects[j].name == name) {
                select(static_cast<int>(i), static_cast<int>(j));
                return true;
            }
    return false;
}

// Single selection point for tree, canvas and callers: stores the indices, tells the canvas, marks
// the matching tree row under loading_, then loads the editors. With -1, -1 no row matches, so the
// tree keeps its current row.
void DesignerDialog::select(int band, int object) {
    band_ = band;
    object_ = object;
    canvas_->setSelection(band, object);
    loading_ = true;
    const auto items = tree_->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive);
    for (auto* item : items)
        if (item->data(0, Qt::UserRole).toInt() == band &&
            item->data(0, Qt::UserRole + 1).toInt() == object)
            tree_->setCurrentItem(item);
    loading_ = false;
    loadEditors();
}

// Called by the canvas after each drag step so the position editors show the new values.
void DesignerDialog::objectMoved() {
    loadEditors();
}

// Fills the editors from the selection under loading_, so their change signals write nothing back.
// Position and width need an object, height an object or a band, text and font editors a text
// object; with nothing selected the spin boxes keep their last values, disabled.
void DesignerDialog::loadEditors() {
    loading_ = true;
    const ReportObject* o = selectedObject();
    const ReportBand* b = band_ >= 0 ? &tmpl_.bands[static_cast<size_t>(band_)] : nullptr;
    bool isText = o && o->kind == ReportObject::Kind::Text;
    for (QWidget* w : std::initializer_list<QWidget*>{left_, top_, width_})
        w->setEnabled(o != nullptr);
    height_->setEnabled(b != nullptr);
    for (QWidget* w :
         std::initializer_list<QWidget*>{text_, font_, size_, bold_, italic_, underline_, align_})
        w->setEnabled(isText);
    if (o) {
        nameLabel_->setText(QString::fromStdString(o->name));
        text_->setPlainText(QString::fromStdString(o->text));
        left_->setValue(o->left);
        top_->setValue(o->top);
        width_->setValue(o->width);
        height_->setValue(o->height);
        // Any change signal fired here is ignored under loading_, so a family the list lacks stays
        // in the object.
        font_->setCurrentFont(QFont(QString::fromStdString(o->font.family)));
        size_->setValue(o->font.size);
        bold_->setChecked(o->font.bold);
        italic_->setChecked(o->font.italic);
        underline_->setChecked(o->font.underline);
        align_->setCurrentIndex(static_cast<int>(o->align));
    } else if (b) {
        nameLabel_->setText(bandCaption(*b));
        text_->clear();
        // With only a band selected, the height editor shows and edits the band's height.
        height_->setValue(b->height);
    } else {
        nameLabel_->clear();
        text_->clear();
    }
    loading_ = false;
}

// Asks for a file name only when there is none and keeps it for later saves. Returns an empty
// string on success, a message on cancellation, and the write error after showing it; saved_ is
// set only on success.
std::string DesignerDialog::save() {
    if (fileName_.empty()) {
        QString chosen =
            GermanSaveFileName(this, "Vorlage speichern", {}, "Berichtsvorlage (*.fr3)");
        if (chosen.isEmpty()) return "Das Speichern wurde abgebrochen.";
        fileName_ = chosen.toStdString();
    }
    std::string err = tmpl_.saveToFile(fileName_);
    if (!err.empty()) {
        QMessageBox::warning(this, "Berichtsdesigner", QString::fromStdString(err));
        return err;
    }
    saved_ = true;
    return {};
}

}  // namespace report

/*
 * Reads and writes report templates in XML. loadFromFile finds the file, ignoring letter case, and
 * passes its bytes to loadFromText, which walks the <page> and <band> children of the <report>
 * root with one QXmlStreamReader; each band reads its <text> and <line> objects. Every element's
 * attributes go through an Attrs object that writes only the first failure into a shared error
 * string, and each read loop stops once that string is set, so one German message with its line
 * comes back. The template is built in a local copy and assigned only on success; toText writes
 * the same format back, leaving out values equal to the defaults.
 */
#include "report_template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <set>

#include "expression.h"

namespace report {

namespace {

// Maps band types to their XML names: reading matches names to types, BandTypeName goes the other
// way.
const struct {
    BandType type;
    const char* name;
} kBandNames[] = {
    {BandType::ReportTitle, "ReportTitle"}, {BandType::PageHeader, "PageHeader"},
    {BandType::GroupHeader, "GroupHeader"}, {BandType::MasterData, "MasterData"},
    {BandType::GroupFooter, "GroupFooter"}, {BandType::PageFooter, "PageFooter"},
    {BandType::Summary, "Summary"},
};

std::string str(QStringView v) {
    return v.toString().toStdString();
}
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The file, or the one in its folder whose name differs only in letter case.
QString findFileNoCase(const std::string& path) {
    // An existing path comes back unchanged; otherwise the first case-insensitive match in the
    // folder's file list is returned, or an empty string when there is none.
    QFileInfo fi(qs(path));
    if (fi.isFile()) return fi.filePath();
    QDir dir = fi.dir();
    const auto names = dir.entryList(QDir::Files);
    for (const auto& n : names)
        if (n.compare(fi.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(n);
    return {};
}

// Reads the attributes of one element; the first bad one is kept as the error.
class Attrs {
public:
    // Must be built while the reader stands on the element's start tag, since the attributes are
    // copied here; lineNumber is read later, at the reader's position at that time.
    Attrs(const QXmlStreamReader& r, std::string& error)
        : r_(r), a_(r.attributes()), error_(error) {}

    // Marks the name as seen even when it is absent, so checkUnknown accepts every name that was
    // asked for.
    bool has(const char* name) {
        seen_.insert(name);
        return a_.hasAttribute(QLatin1String(name));
    }
    // An absent attribute leaves `out` as it was, so the struct's default stands.
    void text(const char* name, std::string& out) {
        if (has(name)) out = str(a_.value(QLatin1String(name)));
    }
    // An attribute holding an expression; one nested too deep to evaluate is refused here, where
    // the line is known.
    void expression(const char* name, std::string& out) {
        // The nesting check runs on the resulting value, whether it was read or kept from before.
        text(name, out);
        if (std::string err = Expression::checkNesting(out); !err.empty())
            fail(std::string("\"") + name + "\": " + err);
    }
    // The value is trimmed and parsed; " 12.5 " gives 12.5, while "abc", "inf" or "nan" are
    // refused and leave `out` unchanged.
    void number(const char* name, double& out) {
        if (!has(name)) return;
        bool ok = false;
        double v = a_.value(QLatin1String(name)).toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) return bad(name);
        out = v;
    }
    // Case-insensitive after trimming: " Yes " gives true, "off" is refused.
    void flag(const char* name, bool& out) {
        if (!has(name)) return;
        QString v = a_.value(QLatin1String(name)).toString().trimmed().toLower();
        if (v == "true" || v == "1" || v == "yes")
            out = true;
        else if (v == "false" || v == "0" || v == "no")
            out = false;
        else
            bad(name);
    }
    // Quotes the raw, untrimmed attribute text in the message.
    void bad(const char* name) {
        fail("Ungültiger Wert \"" + str(a_.value(QLatin1String(name))) + "\" für \"" + name + "\"");
    }
    // Only the first message is kept; the line is where the reader stands now.
    void fail(const std::string& msg) {
        if (error_.empty()) error_ = msg + " in Zeile " + std::to_string(r_.lineNumber()) + ".";
    }
    // Every attribute must be one the element knows: a misspelt one would be silently lost.
    void checkUnknown() {
        // Since fail keeps the first message, an element with several unknown attributes reports
        // only the first of them.
        for (const auto& a : a_)
            if (!seen_.count(a.name().toString().toStdString()))
                fail("Unbekanntes Attribut \"" + str(a.name()) + "\" bei <" + str(r_.name()) + ">");
    }
    QStringView value(const char* name) const { return a_.value(QLatin1String(name)); }

private:
    const QXmlStreamReader& r_;
    QXmlStreamAttributes a_;
    std::string& error_;
    std::set<std::string> seen_;
};

// The size is checked after it is read, so "0" or "-3" is refused; when the attribute is absent,
// the default 9 passes.
void readFont(Attrs& a, FontStyle& f) {
    a.text("font", f.family);
    a.number("size", f.size);
    a.flag("bold", f.bold);
    a.flag("italic", f.italic);
    a.flag("underline", f.underline);
    if (f.size <= 0) a.bad("size");
}

// Any element not named "line" becomes a text object.
void readObject(QXmlStreamReader& r, ReportObject& o, std::string& error) {
    Attrs a(r, error);
    o.kind =
        r.name() == QLatin1String("line") ? ReportObject::Kind::Line : ReportObject::Kind::Text;
    a.text("name", o.name);
    a.number("left", o.left);
    a.number("top", o.top);
    a.number("width", o.width);
    a.number("height", o.height);
    a.number("lineWidth", o.lineWidth);
    a.text("color", o.color);
    a.expression("visible", o.visible);
    // Font, alignment, frame and the other text attributes are asked for only on text objects, so
    // on a <line> they are reported as unknown.
    if (o.kind == ReportObject::Kind::Text) {
        readFont(a, o.font);
        if (a.has("align")) {
            auto v = a.value("align");
            if (v == QLatin1String("left"))
                o.align = HAlign::Left;
            else if (v == QLatin1String("center"))
                o.align = HAlign::Center;
            else if (v == QLatin1String("right"))
                o.align = HAlign::Right;
            else
                a.bad("align");
        }
        if (a.has("valign")) {
            auto v = a.value("valign");
            if (v == QLatin1String("top"))
                o.valign = VAlign::Top;
            else if (v == QLatin1String("center"))
                o.valign = VAlign::Center;
            else if (v == QLatin1String("bottom"))
                o.valign = VAlign::Bottom;
            else
                a.bad("valign");
        }
        if (a.has("frame")) {
            // A given frame replaces the default with the union of its sides: "left,top" gives 1|2
            // = 3, and "none" or "" gives 0. An unknown side is reported while the remaining parts
            // are still read.
            o.frame = 0;
            const auto parts = a.value("frame").toString().split(',', Qt::SkipEmptyParts);
            for (const auto& p : parts) {
                QString s = p.trimmed();
                if (s == "all")
                    o.frame |= FrameLeft | FrameTop | FrameRight | FrameBottom;
                else if (s == "left")
                    o.frame |= FrameLeft;
                else if (s == "top")
                    o.frame |= FrameTop;
                else if (s == "right")
                    o.frame |= FrameRight;
                else if (s == "bottom")
                    o.frame |= FrameBottom;
                else if (s != "none")
                    a.bad("frame");
            }
        }
        a.flag("wrap", o.wrap);
        a.flag("stretch", o.stretch);
        a.text("fill", o.fill);
        a.text("format", o.format);
        a.expression("boldIf", o.boldIf);
        a.expression("indent", o.indent);
    }
    // Runs before the element text is read, so attribute errors name the start tag's line.
    a.checkUnknown();
    // A line may have a negative height, so that it runs upward, but neither kind may have a
    // negative width.
    if (o.width < 0 || (o.kind == ReportObject::Kind::Text && o.height < 0))
        a.fail("Negative Größe");
    if (o.kind == ReportObject::Kind::Text) {
        // Taken before readElementText, which moves the reader past the end tag.
        const auto line = r.lineNumber();
        // A child element inside <text> sets the reader's own error, which loadFromText reports at
        // the end.
        o.text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).toStdString();
        // Same first-error rule as fail, but with the line of the start tag.
        if (std::string err = TextExpression::checkNesting(o.text); !err.empty() && error.empty())
            error = err + " in Zeile " + std::to_string(line) + ".";
    } else {
        // A line's content, including any child elements, is skipped unread.
        r.skipCurrentElement();
    }
}

void readBand(QXmlStreamReader& r, ReportBand& b, std::string& error) {
    Attrs a(r, error);
    std::string type;
    a.text("type", type);
    bool known = false;
    // A missing type attribute compares as "" and fails as an unknown band type.
    for (const auto& bn : kBandNames)
        if (type == bn.name) {
            b.type = bn.type;
            known = true;
        }
    if (!known) a.fail("Unbekannter Bandtyp \"" + type + "\"");
    a.text("name", b.name);
    a.number("height", b.height);
    a.text("dataset", b.dataset);
    a.expression("condition", b.condition);
    a.text("group", b.group);
    a.expression("visible", b.visible);
    a.flag("stretch", b.stretch);
    a.flag("startNewPage", b.startNewPage);
    a.flag("reprintOnNewPage", b.reprintOnNewPage);
    a.flag("printOnFirstPage", b.printOnFirstPage);
    a.checkUnknown();
    // Checked after reading, so a negative height is reported as an invalid value.
    if (b.height < 0) a.bad("height");
    if (b.type == BandType::MasterData && b.dataset.empty() && error.empty())
        a.fail("Datenband ohne \"dataset\"");
    if (b.type == BandType::GroupHeader && b.condition.empty() && error.empty())
        a.fail("Gruppenkopf ohne \"condition\"");
    // Ends at the band's end tag, or at the first error, leaving the reader inside the band; the
    // root loop then stops too.
    while (error.empty() && r.readNextStartElement()) {
        if (r.name() == QLatin1String("text") || r.name() == QLatin1String("line")) {
            b.objects.emplace_back();
            readObject(r, b.objects.back(), error);
        } else {
            // Sets the error without skipping the element; the loop ends at its next check.
            a.fail("Unbekanntes Element <" + str(r.name()) + ">");
        }
    }
}

void writeNum(QXmlStreamWriter& w, const char* name, double v) {
    // Ten significant digits: 0.2 is written "0.2" and 210 as "210", forms that number() reads
    // back.
    w.writeAttribute(QLatin1String(name), QString::number(v, 'g', 10));
}

}  // namespace

// Gives an empty name for a value that is not in the table.
const char* BandTypeName(BandType type) {
    for (const auto& bn : kBandNames)
        if (bn.type == type) return bn.name;
    return "";
}

std::string ReportTemplate::loadFromFile(const std::string& path) {
    QString found = findFileNoCase(path);
    if (found.isEmpty()) return "Die Berichtsvorlage \"" + path + "\" wurde nicht gefunden.";
    QFile f(found);
    if (!f.open(QIODevice::ReadOnly))
        return "Die Berichtsvorlage \"" + path + "\" kann nicht geöffnet werden.";
    // Messages from loadFromText already carry their line; the file name is put in front.
    std::string err = loadFromText(f.readAll().toStdString());
    if (!err.empty())
        return "Die Berichtsvorlage \"" + path + "\" kann nicht gelesen werden: " + err;
    return {};
}

std::string ReportTemplate::loadFromText(const std::string& xml) {
    // Built in a local copy so that *this stays untouched when any error occurs.
    ReportTemplate t;
    std::string error;
    QXmlStreamReader r(QByteArray::fromStdString(xml));
    // When the reader itself failed, for instance on empty or malformed input, the error stays
    // empty here so that the reader's message is used below.
    if (!r.readNextStartElement() || r.name() != QLatin1String("report")) {
        error = r.hasError() ? "" : "Das Wurzelelement ist nicht <report>.";
    } else {
        Attrs a(r, error);
        a.text("name", t.name);
        a.checkUnknown();
        while (error.empty() && r.readNextStartElement()) {
            // Each further <page> overwrites the values of the previous one.
            if (r.name() == QLatin1String("page")) {
                Attrs p(r, error);
                p.number("width", t.page.width);
                p.number("height", t.page.height);
                p.number("left", t.page.left);
                p.number("top", t.page.top);
                p.number("right", t.page.right);
                p.number("bottom", t.page.bottom);
                p.checkUnknown();
                // At least 1 mm must be left to print on in each direction: a width of 210 with
                // margins of 10 and 200 leaves 0 and fails.
                if (error.empty() && (t.page.width - t.page.left - t.page.right < 1 ||
                                      t.page.height - t.page.top - t.page.bottom < 1))
                    p.fail("Die Seite ist kleiner als ihre Ränder");
                // Any content inside <page> is ignored.
                r.skipCurrentElement();
            } else if (r.name() == QLatin1String("band")) {
                t.bands.emplace_back();
                readBand(r, t.bands.back(), error);
            } else {
                Attrs x(r, error);
                x.fail("Unbekanntes Element <" + str(r.name()) + ">");
            }
        }
    }
    // Reader errors, such as malformed XML or an element inside <text>, are used only when no
    // message of this code came first.
    if (error.empty() && r.hasError())
        error = r.errorString().toStdString() + " in Zeile " + std::to_string(r.lineNumber()) + ".";
    if (!error.empty()) return error;
    *this = std::move(t);
    return {};
}

std::string ReportTemplate::toText() const {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement("report");
    if (!name.empty()) w.writeAttribute("name", qs(name));
    // The page is always written with all six numbers; writeNum adds the attributes to this empty
    // element.
    w.writeEmptyElement("page");
    writeNum(w, "width", page.width);
    writeNum(w, "height", page.height);
    writeNum(w, "left", page.left);
    writeNum(w, "top", page.top);
    writeNum(w, "right", page.right);
    writeNum(w, "bottom", page.bottom);
    // Values equal to a default-constructed object are left out; loading keeps the same defaults
    // for absent attributes, so a saved template reads back the same.
    const ReportObject defaults;
    for (const auto& b : bands) {
        w.writeStartElement("band");
        w.writeAttribute("type", BandTypeName(b.type));
        if (!b.name.empty()) w.writeAttribute("name", qs(b.name));
        writeNum(w, "height", b.height);
        if (!b.dataset.empty()) w.writeAttribute("dataset", qs(b.dataset));
        if (!b.condition.empty()) w.writeAttribute("condition", qs(b.condition));
        if (!b.group.empty()) w.writeAttribute("group", qs(b.group));
        if (!b.visible.empty()) w.writeAttribute("visible", qs(b.visible));
        if (b.stretch) w.writeAttribute("stretch", "true");
        if (b.startNewPage) w.writeAttribute("startNewPage", "true");
        if (b.reprintOnNewPage) w.writeAttribute("reprintOnNewPage", "true");
        // printOnFirstPage defaults to true, so only false is written.
        if (!b.printOnFirstPage) w.writeAttribute("printOnFirstPage", "false");
        for (const auto& o : b.objects) {
            bool text = o.kind == ReportObject::Kind::Text;
            w.writeStartElement(text ? "text" : "line");
            if (!o.name.empty()) w.writeAttribute("name", qs(o.name));
            writeNum(w, "left", o.left);
            writeNum(w, "top", o.top);
            writeNum(w, "width", o.width);
            writeNum(w, "height", o.height);
            if (o.lineWidth != defaults.lineWidth) writeNum(w, "lineWidth", o.lineWidth);
            if (o.color != defaults.color) w.writeAttribute("color", qs(o.color));
            if (!o.visible.empty()) w.writeAttribute("visible", qs(o.visible));
            if (text) {
                if (o.font.family != defaults.font.family)
                    w.writeAttribute("font", qs(o.font.family));
                if (o.font.size != defaults.font.size) writeNum(w, "size", o.font.size);
                if (o.font.bold) w.writeAttribute("bold", "true");
                if (o.font.italic) w.writeAttribute("italic", "true");
                if (o.font.underline) w.writeAttribute("underline", "true");
                if (o.align != HAlign::Left)
                    w.writeAttribute("align", o.align == HAlign::Center ? "center" : "right");
                if (o.valign != VAlign::Top)
                    w.writeAttribute("valign", o.valign == VAlign::Center ? "center" : "bottom");
                if (o.wrap) w.writeAttribute("wrap", "true");
                if (o.stretch) w.writeAttribute("stretch", "true");
                // Sides are written in a fixed order, and all four as "all", which reading turns
                // back into the same bits.
                if (o.frame) {
                    QStringList sides;
                    if (o.frame & FrameLeft) sides << "left";
                    if (o.frame & FrameTop) sides << "top";
                    if (o.frame & FrameRight) sides << "right";
                    if (o.frame & FrameBottom) sides << "bottom";
                    w.writeAttribute("frame", sides.size() == 4 ? QString("all") : sides.join(','));
                }
                if (!o.fill.empty()) w.writeAttribute("fill", qs(o.fill));
                if (!o.format.empty()) w.writeAttribute("format", qs(o.format));
                if (!o.boldIf.empty()) w.writeAttribute("boldIf", qs(o.boldIf));
                if (!o.indent.empty()) w.writeAttribute("indent", qs(o.indent));
                // The writer escapes the text; line objects get no content.
                w.writeCharacters(qs(o.text));
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out.toStdString();
}

std::string ReportTemplate::saveToFile(const std::string& path) const {
    // QSaveFile replaces the target only on commit, so a failed save leaves the previous file in
    // place.
    QSaveFile f(qs(path));
    std::string text = toText();
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !f.commit())
        return "Die Berichtsvorlage \"" + path + "\" kann nicht gespeichert werden.";
    return {};
}

}  // namespace report

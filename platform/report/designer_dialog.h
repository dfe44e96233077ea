#pragma once

#include <QDialog>
#include <string>

#include "report_template.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QPlainTextEdit;
class QTreeWidget;

namespace report {

class DesignCanvas;

// The modal report designer: shows the template's bands stacked as on a page with their
// objects, lets the user pick an object (in the list or on the page, where it can also be
// dragged), change its text, position, size and font, and the bands' heights, and save the
// template. It works on its own copy; saved() tells the caller to take it over. Save errors are
// shown in a message box and returned.
class DesignerDialog : public QDialog {
    Q_OBJECT
public:
    DesignerDialog(const ReportTemplate& tmpl, const std::string& fileName,
                   QWidget* parent = nullptr);

    const ReportTemplate& reportTemplate() const { return tmpl_; }
    const std::string& fileName() const { return fileName_; }
    bool saved() const { return saved_; }

    // Selects the object of that name; false when there is none.
    bool selectObject(const std::string& name);
    // The selected object, or nullptr.
    ReportObject* selectedObject();
    // Writes the template to its file (asking for a name when it has none).
    std::string save();

    // Called by the canvas and the editors.
    void select(int band, int object);
    void objectMoved();

private:
    void rebuildTree();
    void loadEditors();

    ReportTemplate tmpl_;
    std::string fileName_;
    bool saved_ = false;
    int band_ = -1, object_ = -1;
    bool loading_ = false;

    QTreeWidget* tree_ = nullptr;
    DesignCanvas* canvas_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QDoubleSpinBox *left_ = nullptr, *top_ = nullptr, *width_ = nullptr, *height_ = nullptr;
    QFontComboBox* font_ = nullptr;
    QDoubleSpinBox* size_ = nullptr;
    QCheckBox *bold_ = nullptr, *italic_ = nullptr, *underline_ = nullptr;
    QComboBox* align_ = nullptr;
};

}  // namespace report

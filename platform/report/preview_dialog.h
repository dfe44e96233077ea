#pragma once

#include <QDialog>

#include "page_document.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace report {

class PageView;

// The modal preview of a prepared report: one page at a time, painted by the same painter as
// the PDF file, with page navigation, zoom, printing and export into every output format.
// Errors of printing and export are shown in message boxes.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(const PageDocument& doc, QWidget* parent = nullptr);

    int pageCount() const;
    int currentPage() const;  // 0-based
    void setCurrentPage(int index);
    double zoom() const;  // 1.0 = real size
    void setZoom(double factor);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void zoomChosen(int index);
    void print();
    void exportAs(const QString& format);
    void updatePageControls();

    const PageDocument& doc_;
    PageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* ofLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
};

}  // namespace report

#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmDrucken;
}

namespace report {
class MemTable;
}

namespace vq {

class TCxTabVq;
class TFormSaver;

// "Ausgabe von Berichten": the catalogue reports (QEB91 as PDF and as workbook, QEB94 as PDF)
// and the standard texts per level. The list is loaded anew at every activation; a failing
// query is shown in the warning box "Es ist ein Fehler aufgetreten:" and leaves it as it was.
// On the makers' own machines the right mouse button on a PDF button opens the report menu.
class TfrmDrucken : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDrucken(QWidget* parent = nullptr);
    ~TfrmDrucken() override;

    void FormActivate();
    Ui::frmDrucken* ui() const { return m_ui.get(); }
    report::MemTable* dxMemData1() const { return m_pMemData.get(); }
    TCxTabVq* CxTabVq1() const { return m_pCxTabVq.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::frmDrucken> m_ui;
    std::unique_ptr<report::MemTable> m_pMemData;
    std::unique_ptr<TCxTabVq> m_pCxTabVq;
    TFormSaver* m_pFormSaver = nullptr;
    bool m_bFrischGezeigt = false;
};

// The instance made at program start; the master-structure form opens it.
extern TfrmDrucken* frmDrucken;

}  // namespace vq

#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmLogging;
}

namespace report {
class MemTable;
}

namespace vq {

class TCxTabVq;
class TFormSaver;

// The action log of structural changes (SYL_Logging), newest first, in a grid with twelve
// columns. The list is loaded once per showing; closing and showing again loads it anew. A
// failing query is shown in the warning box "Es ist ein Fehler aufgetreten:" and leaves the list
// as it was.
class TfrmLogging : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogging(QWidget* parent = nullptr);
    ~TfrmLogging() override;

    void FormShow();
    Ui::frmLogging* ui() const { return m_ui.get(); }
    report::MemTable* dxMemData1() const { return m_pMemData.get(); }
    TCxTabVq* CxTabVq1() const { return m_pCxTabVq.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Laden();

    std::unique_ptr<Ui::frmLogging> m_ui;
    std::unique_ptr<report::MemTable> m_pMemData;
    std::unique_ptr<TCxTabVq> m_pCxTabVq;
    TFormSaver* m_pFormSaver = nullptr;
    bool m_bSchonMal = false;
};

// The instance made at program start; the master-structure form opens it.
extern TfrmLogging* frmLogging;

}  // namespace vq

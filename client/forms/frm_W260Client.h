#pragma once

#include <QWidget>
#include <memory>

class QPushButton;
class QTabWidget;

namespace Ui {
class frmW260Client;
}

namespace vq {

class TFormSaver;
class TVqW260Forms;

// The main window of W260Client: a page control with the work pages "Masterstruktur W260",
// "Projektstruktur" and "Hilfe && Einstellungen" (two more pages with hidden tabs) and the
// button "&Beenden". Only the active page has its work form (TVqW260Forms); the page last
// active is kept in the per-user input file and opened again at the next start. While a report
// is being made the window does not close.
class TfrmW260Client : public QWidget {
    Q_OBJECT
public:
    explicit TfrmW260Client(QWidget* parent = nullptr);
    ~TfrmW260Client() override;

    void FormShow();
    void Button1Click();
    QTabWidget* PageControl() const;
    QPushButton* Button1() const { return m_pButton1; }
    TFormSaver* FormSaver1() const { return m_pFormSaver1; }

    std::unique_ptr<TVqW260Forms> m_oForms;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void vqm_PageControl1PageChanging();
    void vqm_PageControl1Change();
    void FormClose();
    void Seitenwechsel(int iNeu);
    bool BerichtLaeuft() const;

    std::unique_ptr<Ui::frmW260Client> m_ui;
    QPushButton* m_pButton1 = nullptr;
    TFormSaver* m_pFormSaver1 = nullptr;
    bool m_bGezeigt = false;
    bool m_bGeschlossen = false;
    int m_iSeite = 0;  // the page shown before a change
};

}  // namespace vq

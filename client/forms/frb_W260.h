#pragma once

#include <QWidget>
#include <string>

namespace report {
class MemTable;
}

namespace vq {

class TVqW260Forms;

// The base of the work forms that the form host places into the pages of the main window. The
// host calls FormInit after it has shown the form and FormFini before it frees it; the other
// operations are forwarded by the host to the active form. The base does nothing and answers
// with its fields or zero.
class TfrbW260 : public QWidget {
    Q_OBJECT
public:
    explicit TfrbW260(QWidget* parent = nullptr);
    ~TfrbW260() override;

    virtual void FormInit() {}
    virtual void FormFini() {}
    virtual void SetNaviModus(bool /*bOn*/) {}
    virtual void BeginEdit(bool /*bNeu*/) {}
    virtual void ZeigeDaten(int /*iFilter*/, int /*iAkt*/) {}
    virtual int GetAktRec() { return 0; }
    virtual int GetAktId() { return 0; }
    virtual int GetLastRec() { return LastRecNr; }
    virtual int GetLastFilter() { return LastFilter; }
    virtual std::string GetNameOfForm() { return "FrbW260"; }
    virtual report::MemTable* GetDxMemData() { return nullptr; }
    virtual QWidget* GetDxDbGrid() { return nullptr; }
    virtual int GetAktRecPage1();
    virtual int GetAktRecPage2();
    virtual int GetAktIdPage1();
    virtual int GetAktIdPage2();

    int LastRecNr = 0;
    int LastFilter = 0;
    // The host of the form; nullptr for a form that is not hosted.
    TVqW260Forms* ParentVqForm = nullptr;

public slots:
    void FormCreate() {}
    void FormActivate() {}

protected:
    // Set by a descendant once it has initialised.
    bool m_bSchonMal = false;
};

}  // namespace vq

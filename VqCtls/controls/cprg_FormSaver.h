#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace vq {

class TUserLogin;

// Keeps a form's position, size and window state in the per-user input file: Loaded (called
// by the form once it is set up, else at its first showing) applies section SectionName (else
// the form's object name) with the keys Left, Top, Width, Height and WindowState (0 normal,
// 1 maximized, 2 minimized); when the form is hidden or closed the geometry is recorded, and the
// saver's end writes the five keys only when they differ from what was read. Left and Top are
// the place of the window's inside (without the frame the window manager draws), so that a
// window comes back exactly where it was; a stored place that no screen shows (a screen taken
// away) is moved onto a screen.
//
// The file: the login's per-user input file when UserLogin is set, else IniFileName, else the
// program's path with the extension "inp". The entry "Standard-Fenster-Größe" (in the form's
// context menu and on Ctrl+Alt+Pos1) brings back the geometry the form was designed with.
// There can be one saver per form: a new one removes the others after an error box.
// Nothing throws; a file that cannot be written is left as it is.
class TFormSaver : public QObject {
    Q_OBJECT
public:
    // The saver becomes a child of the form.
    explicit TFormSaver(QWidget* form);
    ~TFormSaver() override;

    const std::string& IniFileName() const { return ifn; }
    void SetIniFileName(const std::string& s) { ifn = s; }
    const std::string& SectionName() const { return sn; }
    void SetSectionName(const std::string& s) { sn = s; }
    TUserLogin* UserLogin() const { return m_oUserLogin; }
    void SetUserLogin(TUserLogin* login) { m_oUserLogin = login; }
    // The form's client height and width when it was loaded.
    int OrgHeight() const { return nh; }
    int OrgWidth() const { return nw; }

    // Reads and applies the file once; later calls do nothing.
    void Loaded();
    void LiesIni();
    // Records the form's present geometry as the one to be written.
    void Record();
    // Puts back the designed geometry.
    void Restore();
    // Writes the recorded geometry when it differs from the one read. Called by the saver's
    // end; forms that outlive their saver's use may call it earlier.
    void Save();

    // The file and section that are read and written.
    std::string IniFile() const;
    std::string Section() const;
    // "Standard-Fenster-Größe".
    QAction* RestoreAction() const { return m_pRestore; }
    QMenu* ContextMenu() const { return m_pMenu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int stateCode() const;

    QPointer<QWidget> m_pForm;
    QAction* m_pRestore = nullptr;
    QMenu* m_pMenu = nullptr;
    bool m_bLoaded = false;
    bool m_bGezeigt = false;  // the form was shown: only then has it a place to keep
    bool m_bDetached = false;  // taken out by a later saver: writes nothing

    std::string pn;
    int pw = 0, ph = 0, pl = 0, pt = 0, pws = 0;
    int f = 0, fl = 0, ft = 0, fh = 0, fw = 0;
    int nh = 0, nw = 0;
    int iOldl = 0, iOldt = 0, iOldh = 0, iOldw = 0, iOld = 0;
    bool m_bOldPlaced = false;  // the design placed the form (else the window manager does)
    std::string sn;
    std::string ifn;
    TUserLogin* m_oUserLogin = nullptr;
};

// Sets the form's scaling switch (the form property "Scaled") from VqmScaled when created and
// when loaded. The pixel work of high-resolution screens is Qt's own.
class TFormScaler : public QObject {
    Q_OBJECT
public:
    explicit TFormScaler(QWidget* form);
    bool VqmScaled() const { return m_bVqmScaled; }
    void SetVqmScaled(bool b) { m_bVqmScaled = b; }
    void Loaded();

private:
    QPointer<QWidget> m_pForm;
    bool m_bVqmScaled = false;
};

}  // namespace vq

#include "cprg_FormSaver.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "TIniFile.h"
#include "cmod_fil.h"
#include "cprg_UserLogin.h"
#include "notifier.h"
#include "system_info.h"

namespace vq {

namespace {

const char* const kRestoreText = "Standard-Fenster-Größe";

Qt::WindowStates stateOf(int code) {
    switch (code) {
        case 1:
            return Qt::WindowMaximized;
        case 2:
            return Qt::WindowMinimized;
        default:
            return Qt::WindowNoState;
    }
}

// Whether a screen shows the top of the window (where it is taken hold of) over a good width.
bool TopOnScreen(const QRect& r) {
    const QRect top(r.x(), r.y(), r.width(), std::min(r.height(), 24));
    const int needed = std::min(r.width(), 100);
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(top);
        if (seen.width() >= needed && seen.top() == top.top()) return true;
    }
    return false;
}

// A window whose top no screen shows (a screen taken away, a stored place off every screen)
// comes onto the screen it lies on most, else the primary one, as large as that one allows.
QRect OnScreen(const QRect& r) {
    if (QGuiApplication::screens().isEmpty() || TopOnScreen(r)) return r;
    const QScreen* best = QGuiApplication::primaryScreen();
    long long most = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(r);
        const long long area = seen.isEmpty() ? 0 : 1LL * seen.width() * seen.height();
        if (area > most) {
            most = area;
            best = screen;
        }
    }
    if (!best) return r;
    const QRect avail = best->availableGeometry();
    const QSize size = r.size().boundedTo(avail.size());
    const int x = std::clamp(r.x(), avail.left(), avail.right() - size.width() + 1);
    const int y = std::clamp(r.y(), avail.top(), avail.bottom() - size.height() + 1);
    return QRect(QPoint(x, y), size);
}

}  // namespace

TFormSaver::TFormSaver(QWidget* form) : QObject(form), m_pForm(form) {
    setObjectName(QStringLiteral("FormSaver1"));
    if (!form) return;
    bool tookOthers = false;
    for (TFormSaver* other : form->findChildren<TFormSaver*>(Qt::FindDirectChildrenOnly)) {
        if (other == this) continue;
        other->m_bDetached = true;
        delete other;
        tookOthers = true;
    }
    if (tookOthers)
        os::notifier().error("", "Sorry, but only one component of this type allowed.\r"
                                 "Previous components of this type will be deleted.");
    m_pRestore = new QAction(QString::fromUtf8(kRestoreText), this);
    m_pRestore->setObjectName(QStringLiteral("actStandardFensterGroesse"));
    m_pRestore->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Home));
    m_pRestore->setShortcutContext(Qt::WindowShortcut);
    connect(m_pRestore, &QAction::triggered, this, &TFormSaver::Restore);
    form->addAction(m_pRestore);
    m_pMenu = new QMenu(form);
    m_pMenu->addAction(m_pRestore);
    form->installEventFilter(this);
}

TFormSaver::~TFormSaver() {
    if (!m_bDetached) Save();
    if (m_pForm) {
        m_pForm->removeEventFilter(this);
        if (m_pRestore) m_pForm->removeAction(m_pRestore);
    }
}

std::string TFormSaver::IniFile() const {
    if (m_oUserLogin) return m_oUserLogin->GetDirIniInpFile("");
    if (!ifn.empty()) return ifn;
    return ChangeExt(os::programPath(), "inp");
}

std::string TFormSaver::Section() const {
    if (!sn.empty()) return sn;
    return m_pForm ? m_pForm->objectName().toStdString() : std::string();
}

int TFormSaver::stateCode() const {
    if (!m_pForm) return 0;
    const Qt::WindowStates s = m_pForm->windowState();
    if (s & Qt::WindowMinimized) return 2;
    if (s & Qt::WindowMaximized) return 1;
    return 0;
}

void TFormSaver::Loaded() {
    if (m_bLoaded || !m_pForm) return;
    m_bLoaded = true;
    nw = m_pForm->width();
    nh = m_pForm->height();
    LiesIni();
    Record();
}

void TFormSaver::LiesIni() {
    if (!m_pForm) return;
    QWidget& form = *m_pForm;
    const std::string file = IniFile();
    const std::string section = Section();
    iOldw = form.width();
    iOldl = form.geometry().x();
    iOldt = form.geometry().y();
    iOldh = form.height();
    iOld = stateCode();
    m_bOldPlaced = form.testAttribute(Qt::WA_Moved);

    TIniFile ini(file);
    fw = ini.ReadInteger(section, "Width", -1);
    if (fw > 0) {
        fl = ini.ReadInteger(section, "Left", -1);
        ft = ini.ReadInteger(section, "Top", -1);
        fh = ini.ReadInteger(section, "Height", -1);
        f = ini.ReadInteger(section, "WindowState", -1);
        // The place is that of the window's inside, as it was recorded: the frame the window
        // manager adds around it is not known before the window shows.
        QRect r(form.geometry().topLeft(), QSize(fw, fh != -1 ? fh : form.height()));
        if (fl != -1) r.moveLeft(fl);
        if (ft != -1) r.moveTop(ft);
        r = OnScreen(r);
        if (fl != -1 || ft != -1 || r.topLeft() != form.geometry().topLeft())
            form.setGeometry(r);
        else
            form.resize(r.size());
        // Values other than 0, 1 and 2 leave the state alone.
        if (f >= 0 && f <= 2) form.setWindowState(stateOf(f));
    }
    pn = section;
}

void TFormSaver::Record() {
    if (!m_pForm) return;
    QWidget& form = *m_pForm;
    pws = stateCode();
    // The window's inside, without the frame: what LiesIni puts back. A maximized or minimized
    // form keeps the geometry it returns to.
    const QRect r =
        pws == 0 || !form.normalGeometry().isValid() ? form.geometry() : form.normalGeometry();
    pl = r.x();
    pt = r.y();
    pw = r.width();
    ph = r.height();
}

void TFormSaver::Restore() {
    if (!m_pForm) return;
    QWidget& form = *m_pForm;
    form.setWindowState(form.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    if (m_bOldPlaced)
        form.setGeometry(iOldl, iOldt, iOldw, iOldh);
    else
        form.resize(iOldw, iOldh);
    form.setWindowState(stateOf(iOld));
}

void TFormSaver::Save() {
    // A saver that never read its file has no section to write to; a form never shown has no
    // place of its own (a dialog made at start and not opened would store the corner 0/0).
    if (!m_bLoaded || !m_bGezeigt || pn.empty()) return;
    if (pws == f && pl == fl && pt == ft && pw == fw && ph == fh) return;
    TIniFile(IniFile()).Change([&](TIniFile& ini) {
        ini.WriteInteger(pn, "Left", pl);
        ini.WriteInteger(pn, "Top", pt);
        ini.WriteInteger(pn, "Width", pw);
        ini.WriteInteger(pn, "Height", ph);
        ini.WriteInteger(pn, "WindowState", pws);
        return std::string();
    });
    // Written once: a later Save without a change writes nothing.
    f = pws;
    fl = pl;
    ft = pt;
    fw = pw;
    fh = ph;
}

bool TFormSaver::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pForm) {
        switch (event->type()) {
            case QEvent::Show:
                Loaded();
                m_bGezeigt = true;
                break;
            case QEvent::Hide:
            case QEvent::Close:
                if (m_bLoaded && m_pForm->isWindow()) Record();
                break;
            case QEvent::ContextMenu: {
                auto* e = static_cast<QContextMenuEvent*>(event);
                m_pMenu->popup(e->globalPos());
                return true;
            }
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

TFormScaler::TFormScaler(QWidget* form) : QObject(form), m_pForm(form) {
    setObjectName(QStringLiteral("FormScaler1"));
    if (m_pForm) m_pForm->setProperty("Scaled", m_bVqmScaled);
}

void TFormScaler::Loaded() {
    if (m_pForm) m_pForm->setProperty("Scaled", m_bVqmScaled);
}

}  // namespace vq

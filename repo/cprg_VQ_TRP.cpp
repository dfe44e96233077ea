#include "cprg_VQ_TRP.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>

#include "cfrm_Login.h"
#include "cmod_Crypt.h"
#include "cmod_TypCodes.h"
#include "cmod_VqLogger.h"
#include "cmod_fil.h"
#include "cmod_glo.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "notifier.h"
#include "system_info.h"

namespace vq {

namespace {

const char* const kFehlerPruefung = "Fehler bei Benutzerüberprüfung";
const char* const kKeineDbPruefung =
    "Die Datenbankdatei prüft keine Kennwörter; eine Anmeldung über die Datenbank ist nicht "
    "möglich.";

// An enciphered password of the usual length, deciphered in place of a stored one when the
// login name is unknown. Made once, from random characters, so that it matches nothing typed.
const std::string& StandIn() {
    static const std::string text = TVqCrypt().EnCryptString3(NewGuidText().substr(1, 16));
    return text;
}

// Equal texts, found without leaving the position of the first difference in the time taken.
bool SameSecret(const std::string& a, const std::string& b) {
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(ca ^ cb);
    }
    return diff == 0;
}

// The message field of an "APPLOG;" line (its ninth field); other texts as they are.
std::string AppLogMessage(const std::string& sLine) {
    if (StrLeft(sLine, 7) != "APPLOG;") return sLine;
    TStringList fields = SplitToList(";", sLine, 0);
    return fields.size() > 8 ? fields[8] : sLine;
}

}  // namespace

TPRP::TPRP(TComponent* AOwner) : TComponent(AOwner) {}

TPRP::~TPRP() = default;

void TPRP::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == m_oSQX) m_oSQX = nullptr;
}

void TPRP::LogError(const std::string& sText) {
    if (m_oLogger) {
        m_oLogger->LogError(sText, false);
    } else if (m_oSQX && m_oSQX->UserLogin()) {
        m_oSQX->UserLogin()->LogError(sText);
    } else {
        os::notifier().warning("", sText);
    }
}

bool TPRP::PruefeVoraussetzung(bool bMitMeldung) {
    m_sAnmeldeFehler.clear();
    if (!m_oSQX)
        m_sAnmeldeFehler = "Systemfehler: SQX nicht gesetzt.";
    else if (!m_oSQX->UserLogin())
        m_sAnmeldeFehler = "Systemfehler: ULI nicht gesetzt.";
    if (!m_sAnmeldeFehler.empty() && bMitMeldung) LogError(m_sAnmeldeFehler);
    return !m_sAnmeldeFehler.empty();
}

std::string TPRP::OpenDatabase() {
    std::string sError = m_oSQX->Init();
    if (!sError.empty()) {
        m_oSQX->Fini();
        sError = m_oSQX->Init();
        if (!sError.empty()) m_oSQX->Fini();
    }
    return sError;
}

bool TPRP::ErzeugeDialog() {
    // Without a windowed application (a windowless program, no display) no dialog can be shown:
    // such a login ends as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    if (!m_oFrmLogin) m_oFrmLogin = std::make_unique<TcfrmLogin>();
    return true;
}

std::string TPRP::LoginCaption(const std::string& sProgramWord) const {
    std::string sCaption =
        "Benutzeranmeldung: " + sProgramWord + ", v." + FileVersionText(os::programPath());
    if (IsDeveloperMachine()) {
        TUserLogin* login = m_oSQX->UserLogin();
        if (DbTypeCode(login->DbType()) == DbTypeCode("ADOMDB"))
            sCaption += " (" + login->DbDatabaseFile() + ")";
        else
            sCaption += " (" + login->DbServer() + ":" + login->DbDatabase() + ")";
    }
    return sCaption;
}

bool TPRP::DoAnmeldung(const std::string& sUser, const std::string& sPassword, bool bMitMeldung,
                       bool bUmloggen) {
    if (PruefeVoraussetzung(bMitMeldung)) return false;
    TUserLogin* login = m_oSQX->UserLogin();
    login->SetInternerProgName(m_sProgName);
    m_oSQX->Fini();

    if (login->DbAuth() && !login->DbAuthKombi()) return DoDbLogin(sUser, sPassword).empty();
    if (!login->AnmeldungErforderlich()) return true;
    if (IsDeveloperMachine() && !bUmloggen && EntwicklerLogin()) return true;
    if (DoLoginAnmeldung(sUser, sPassword).empty()) return true;
    m_oSQX->Init();
    return false;
}

std::string TPRP::DoDbLogin(const std::string& p_sUser, const std::string& p_sPassword) {
    Abmelden();
    if (PruefeVoraussetzung(false)) return m_sAnmeldeFehler;
    m_sTempLoginName = p_sUser;
    m_sTempLoginPassword = p_sPassword;
    std::string sError = ZeigeDbLogin();
    if (sError.empty()) UebernehmeLogin();
    m_oFrmLogin.reset();
    m_sTempLoginPassword.clear();
    return sError;
}

std::string TPRP::ZeigeDbLogin() {
    TUserLogin* login = m_oSQX->UserLogin();
    // A database file has no accounts of its own: it would let any name and password in.
    if (DbTypeCode(login->DbType()) == DbTypeCode("ADOMDB")) return kKeineDbPruefung;
    if (!ErzeugeDialog()) return "Abbruch durch Benutzer.";
    m_oFrmLogin->SetCaption(LoginCaption(login->InternerProgName()));
    for (;;) {
        m_oFrmLogin->ShowModal();
        if (!m_oFrmLogin->Ok()) return "Abbruch durch Benutzer.";
        m_sTempLoginName = m_oFrmLogin->Kuerzel();
        m_sTempLoginPassword = m_oFrmLogin->Password();
        if (Trim(m_sTempLoginPassword).empty()) {
            // A blank password is never handed to the database.
            LogError(kFehlerPruefung);
            continue;
        }
        login->SetUser(m_sTempLoginName);
        login->SetPassword(m_sTempLoginPassword);
        // A connection made before would be reused unchecked; the new values connect afresh.
        m_oSQX->Fini();
        const std::string sError = OpenDatabase();
        if (sError.empty()) return {};
        LogError(AppLogMessage(sError));
    }
}

std::string TPRP::DoLoginAnmeldung(const std::string& p_sUser, const std::string& p_sPassword) {
    Abmelden();
    if (PruefeVoraussetzung(false)) return m_sAnmeldeFehler;
    TUserLogin* login = m_oSQX->UserLogin();
    // The combined authentication on a database file could never succeed: no dialog for it.
    if (login->DbAuthKombi() && DbTypeCode(login->DbType()) == DbTypeCode("ADOMDB"))
        return kKeineDbPruefung;
    m_sTempLoginName = p_sUser;
    m_sTempLoginPassword = p_sPassword;
    if (login->DbAuthKombi()) login->SetPassword(p_sPassword);
    if (PruefeBenutzer(m_sTempLoginName).empty()) {
        UebernehmeLogin();
        m_sTempLoginPassword.clear();
        return {};
    }

    std::string sResult;
    if (!ErzeugeDialog()) {
        sResult = "Abbruch bei der Anmeldung.";
    } else {
        std::string sWord = login->ProgrammName();
        if (UpperCase(sWord) == "QEL_DESK") sWord = "QEL";
        m_oFrmLogin->SetCaption(LoginCaption(sWord));
        while (!m_bLoggedIn) {
            m_oFrmLogin->ShowModal();
            if (!m_oFrmLogin->Ok()) {
                sResult = "Abbruch bei der Anmeldung.";
                break;
            }
            m_sTempLoginName = m_oFrmLogin->Kuerzel();
            m_sTempLoginPassword = m_oFrmLogin->Password();
            if (login->DbAuthKombi()) login->SetPassword(m_sTempLoginPassword);
            const std::string sError = PruefeBenutzer(m_sTempLoginName);
            if (sError.empty())
                UebernehmeLogin();
            else
                os::notifier().warning("", "Fehler beim Login:\r\n" + sError);
        }
    }
    m_oFrmLogin.reset();
    m_sTempLoginPassword.clear();
    return sResult;
}

void TPRP::Abmelden() {
    m_bLoggedIn = false;
    m_sLoginName.clear();
    m_sLoginPassword.clear();
    LeereMitarbeiter();
}

void TPRP::UebernehmeLogin() {
    m_bLoggedIn = true;
    m_sLoginName = m_sTempLoginName;
    m_sLoginPassword = m_sTempLoginPassword;
}

std::string TPRP::PruefeBenutzer(const std::string& sUser) {
    // The rights of an earlier login are gone; a failed check ends that login.
    LeereMitarbeiter();
    const std::string sError = PruefeUndLade(sUser);
    if (!sError.empty()) Abmelden();
    return sError;
}

std::string TPRP::PruefeUndLade(const std::string& sUser) {
    if (Trim(sUser).empty()) return "Keine Benutzerangabe.";
    TUserLogin* login = m_oSQX->UserLogin();
    const bool bKombi = login && login->DbAuthKombi();
    const std::string sTyped = Trim(m_sTempLoginPassword);
    if (bKombi) {
        // The combined authentication lets the database decide on the typed password; a
        // database file checks none, and a blank password is never handed to the database.
        if (DbTypeCode(login->DbType()) == DbTypeCode("ADOMDB")) return kKeineDbPruefung;
        if (sTyped.empty()) return kFehlerPruefung;
        // The database must see the password on a connection of its own, not an earlier one.
        m_oSQX->Fini();
    }
    std::string sError = OpenDatabase();
    if (!sError.empty()) return "Datenbankfehler:\r\n" + sError;

    const std::string sSql =
        std::string("SELECT ORG_Organisationseinheiten.ORG_Text") +
        ",ORG_Organisationseinheiten.ORG_Kuerzel" + ",ma_mitarbeiter.*" +
        " FROM ma_mitarbeiter" +
        " LEFT JOIN ORG_Organisationseinheiten ON ma_mitarbeiter.MA_ORG_ID = "
        "ORG_Organisationseinheiten.ORG_ID" +
        " WHERE (" + m_oSQX->fUpperWithParam("MA_SYU_Login") + "=" +
        m_oSQX->fUpperWithParam(m_oSQX->vS(sUser)) + ")";
    const bool bFound = m_oSQX->QueryOpen(sSql).empty() && !m_oSQX->Eof();
    if (bFound && !m_oSQX->gB("MA_Aktiv")) {
        m_oSQX->QueryClose();
        return "Benutzer deaktiviert.";
    }
    if (bKombi) {
        if (!bFound) {
            m_oSQX->QueryClose();
            return kFehlerPruefung;
        }
        LadeMitarbeiter();
        return {};
    }
    // The stored password is deciphered and compared for an unknown login name too (with a
    // stand-in of the same kind), so that the answer takes as long whether the name exists or
    // not. A blank password never matches, not even a blank one.
    TVqCrypt crypt;
    const std::string sStored =
        Trim(crypt.DeCryptString3(bFound ? m_oSQX->gS("MA_Password") : StandIn()));
    const bool bSame = SameSecret(sTyped, sStored);
    if (!bFound || sTyped.empty() || sStored.empty() || !bSame) {
        m_oSQX->QueryClose();
        return kFehlerPruefung;
    }
    LadeMitarbeiter();
    return {};
}

void TPRP::LeereMitarbeiter() {
    m_bMA_Aktiv = m_bMA_IstGast = m_bMA_IstLeitung = false;
    m_bMA_IstQelAdmin = m_bMA_IstSysAdmin = m_bMA_IstExperte = false;
    m_sMA_Name.clear();
    m_sMA_Vorname.clear();
    m_sMA_SYU_Login.clear();
    m_sMA_Telefon.clear();
    m_sMA_EMail.clear();
    m_iMA_ID = m_iMA_MA_ID = m_iMA_ORG_ID = m_iMA_LA_ID = 0;
    m_sMA_ORG_Text.clear();
    m_rLA_StundenSatz = 0;
    m_sLA_Bezeichnung.clear();
}

void TPRP::LadeMitarbeiter() {
    LeereMitarbeiter();
    m_iMA_ID = m_oSQX->gI("MA_ID");
    m_iMA_ORG_ID = m_oSQX->gI("MA_ORG_ID");
    m_iMA_MA_ID = m_oSQX->gI("MA_MA_ID");
    m_sMA_ORG_Text = m_oSQX->gS("ORG_Kuerzel") + " : " + m_oSQX->gS("ORG_Text");
    m_sMA_SYU_Login = m_oSQX->gS("MA_SYU_Login");
    m_sMA_Name = m_oSQX->gS("MA_Name");
    m_sMA_Vorname = m_oSQX->gS("MA_Vorname");
    m_sMA_Telefon = m_oSQX->gS("MA_Telefon");
    m_sMA_EMail = m_oSQX->gS("MA_EMail");
    m_bMA_Aktiv = m_oSQX->gB("MA_Aktiv");
    m_bMA_IstGast = m_oSQX->gB("MA_IstGast");
    m_bMA_IstLeitung = m_oSQX->gB("MA_IstLeitung");
    m_bMA_IstQelAdmin = m_oSQX->gB("MA_IstQelAdmin");
    m_bMA_IstSysAdmin = m_oSQX->gB("MA_IstSysAdmin");
    m_bMA_IstExperte = m_oSQX->gB("MA_IstExperte");
    m_iMA_LA_ID = m_oSQX->gI("MA_KSTLA_IX");
    m_oSQX->QueryClose();

    const std::string sSql = std::string("SELECT LIX_LIS_Kurzbeschreibung,LIX_LIS_Wert FROM LIX_Listen") +
                             " WHERE (LIX_LIV_Kuerzel=" + m_oSQX->vS("KSTLA") + ")" +
                             " AND (LIX_LIS_ID=" + m_oSQX->vI(m_iMA_LA_ID) + ")";
    if (!m_oSQX->QueryOpen(sSql).empty()) {
        m_oSQX->QueryClose();
        return;
    }
    m_sLA_Bezeichnung = m_oSQX->gS("LIX_LIS_Kurzbeschreibung");
    m_rLA_StundenSatz = TextToFloat(m_oSQX->gS("LIX_LIS_Wert"), 0);
    m_oSQX->QueryClose();
}

bool TPRP::EntwicklerLogin() {
    if (PruefeVoraussetzung(false)) return false;
    Abmelden();
    // The credentials are a setting, never part of the program: two enciphered texts
    // (login name;password), empty by default.
    const char* setting = std::getenv("W260_DEVELOPER_LOGIN");
    if (!setting || !*setting) return false;
    TStringList parts = SplitToList(";", setting, 0);
    if (parts.size() != 2) return false;
    TVqCrypt crypt;
    const std::string sName = crypt.DeCryptString3(Trim(parts[0]));
    const std::string sPassword = crypt.DeCryptString3(Trim(parts[1]));
    if (Trim(sName).empty() || Trim(sPassword).empty()) return false;

    TUserLogin* login = m_oSQX->UserLogin();
    if (login->DbAuthKombi()) login->SetPassword(sPassword);
    m_sTempLoginName = sName;
    m_sTempLoginPassword = sPassword;
    const bool bOk = PruefeBenutzer(sName).empty();
    if (bOk) UebernehmeLogin();
    m_sTempLoginPassword.clear();
    return bOk;
}

bool TPRP::IstDesignerErlaubt() const {
    return m_bMA_IstQelAdmin || m_bMA_IstSysAdmin || m_bMA_IstExperte;
}

bool TPRP::IstIrgendwo(int iTyp) {
    if (!m_oSQX) return false;
    std::string sSql = "SELECT PB_MC_ID FROM pb_projektbearbeiter WHERE (PB_MA_ID=" +
                       std::to_string(m_iMA_ID) + ") AND (PB_MC_ID=" + std::to_string(iTyp) + ")";
    if (!m_oSQX->QueryOpen(sSql).empty()) {
        m_oSQX->QueryClose();
        return false;
    }
    bool bFound = !m_oSQX->Eof();
    m_oSQX->QueryClose();
    if (bFound) return true;
    sSql = "SELECT PB_MC_ID FROM pb_projektbearbeiter WHERE (PB_MC_ID=" + std::to_string(iTyp) + ")";
    if (!m_oSQX->QueryOpen(sSql).empty()) {
        m_oSQX->QueryClose();
        return false;
    }
    bFound = !m_oSQX->Eof();
    m_oSQX->QueryClose();
    return bFound ? false : m_bMA_IstSysAdmin;
}

}  // namespace vq

#pragma once

#include <memory>
#include <string>

#include "TComponent.h"

namespace vq {

class TSQX;
class TVqLogger;
class TcfrmLogin;

// The employee login of a program that places it on its data module: it checks a login name and
// password against the staff table ma_mitarbeiter (or lets the database check them, by the
// switches of the login component), shows the login dialog until the login succeeds or is
// cancelled, and keeps the logged-in employee's data and rights.
//
// A password is accepted only when it is not blank and equals the deciphered stored password of
// an active staff row (compared in constant time); an unknown login name costs the same work.
// With the combined authentication (DbAuthKombi) the database decides instead: the typed
// password must open a connection of its own (a database file, which checks none, refuses
// this way). Every login attempt first clears the login and the rights of the one before, so a
// failed attempt leaves none. The password is never logged or shown. Errors come back as German
// texts (empty = success); nothing throws.
class TPRP : public TComponent {
public:
    explicit TPRP(TComponent* AOwner);
    ~TPRP() override;

    TSQX* SQX() const { return m_oSQX; }
    void SetSQX(TSQX* p) { m_oSQX = p; }
    // Not owned.
    TVqLogger* Logger() const { return m_oLogger; }
    void SetLogger(TVqLogger* p) { m_oLogger = p; }

    const std::string& ProgrammName() const { return m_sProgName; }
    void SetProgrammName(const std::string& s) { m_sProgName = s; }
    const std::string& AnmeldeFehler() const { return m_sAnmeldeFehler; }
    bool LoggedIn() const { return m_bLoggedIn; }
    const std::string& LoginName() const { return m_sLoginName; }
    const std::string& LoginPassword() const { return m_sLoginPassword; }

    bool MA_Aktiv() const { return m_bMA_Aktiv; }
    bool MA_IstGast() const { return m_bMA_IstGast; }
    bool MA_IstLeitung() const { return m_bMA_IstLeitung; }
    bool MA_IstQelAdmin() const { return m_bMA_IstQelAdmin; }
    bool MA_IstSysAdmin() const { return m_bMA_IstSysAdmin; }
    bool MA_IstExperte() const { return m_bMA_IstExperte; }
    const std::string& MA_Name() const { return m_sMA_Name; }
    const std::string& MA_Vorname() const { return m_sMA_Vorname; }
    const std::string& MA_Login() const { return m_sMA_SYU_Login; }
    const std::string& MA_Telefon() const { return m_sMA_Telefon; }
    const std::string& MA_EMail() const { return m_sMA_EMail; }
    int MA_ID() const { return m_iMA_ID; }
    int MA_MA_ID() const { return m_iMA_MA_ID; }
    int MA_ORG_ID() const { return m_iMA_ORG_ID; }
    const std::string& MA_ORG_Text() const { return m_sMA_ORG_Text; }
    int LA_ID() const { return m_iMA_LA_ID; }
    double LA_StundenSatz() const { return m_rLA_StundenSatz; }
    const std::string& LA_Bezeichnung() const { return m_sLA_Bezeichnung; }

    // The whole login by the login component's switches; true when the program may go on.
    bool DoAnmeldung(const std::string& sUser, const std::string& sPassword, bool bMitMeldung,
                     bool bUmloggen);
    // Login against the staff table: the given values first, then the dialog until it succeeds
    // or is cancelled. The error text, empty when logged in.
    std::string DoLoginAnmeldung(const std::string& p_sUser, const std::string& p_sPassword);
    // Login by the database: the dialog's name and password become the connection's user and
    // password until the database accepts them or the dialog is cancelled.
    std::string DoDbLogin(const std::string& p_sUser, const std::string& p_sPassword);
    // The automatic login of the makers' own machines with the credentials of the setting
    // W260_DEVELOPER_LOGIN (empty by default: no such login).
    bool EntwicklerLogin();
    // Checks the login name with the password held for the login; loads the employee on
    // success, ends the login on failure. The error text.
    std::string PruefeBenutzer(const std::string& sUser);
    bool IstDesignerErlaubt() const;
    // Whether the employee works on the project type iTyp (or, where nobody is assigned to it,
    // is a system administrator).
    bool IstIrgendwo(int iTyp);
    void LogError(const std::string& sText);

    // The login dialog while a login shows it; nullptr otherwise.
    TcfrmLogin* FrmLogin() const { return m_oFrmLogin.get(); }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // True when a precondition is missing (the error is in AnmeldeFehler).
    bool PruefeVoraussetzung(bool bMitMeldung);
    std::string ZeigeDbLogin();
    std::string OpenDatabase();
    std::string LoginCaption(const std::string& sProgramWord) const;
    // Makes the dialog when the program can show one; false when it cannot.
    bool ErzeugeDialog();
    std::string PruefeUndLade(const std::string& sUser);
    // Ends the login: no login name, no employee, no rights.
    void Abmelden();
    void UebernehmeLogin();
    void LadeMitarbeiter();
    void LeereMitarbeiter();

    TSQX* m_oSQX = nullptr;
    std::unique_ptr<TcfrmLogin> m_oFrmLogin;
    std::string m_sProgName;
    std::string m_sAnmeldeFehler;
    bool m_bLoggedIn = false;
    std::string m_sLoginName;
    std::string m_sLoginPassword;
    std::string m_sTempLoginName;
    std::string m_sTempLoginPassword;
    bool m_bMA_Aktiv = false;
    bool m_bMA_IstGast = false;
    bool m_bMA_IstLeitung = false;
    bool m_bMA_IstQelAdmin = false;
    bool m_bMA_IstSysAdmin = false;
    bool m_bMA_IstExperte = false;
    std::string m_sMA_Name;
    std::string m_sMA_Vorname;
    std::string m_sMA_SYU_Login;
    std::string m_sMA_Telefon;
    std::string m_sMA_EMail;
    int m_iMA_ID = 0;
    int m_iMA_MA_ID = 0;
    int m_iMA_ORG_ID = 0;
    std::string m_sMA_ORG_Text;
    int m_iMA_LA_ID = 0;
    double m_rLA_StundenSatz = 0;
    std::string m_sLA_Bezeichnung;
    TVqLogger* m_oLogger = nullptr;
};

}  // namespace vq

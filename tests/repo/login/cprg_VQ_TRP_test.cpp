#include "cprg_VQ_TRP.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cfrm_Login.h"
#include "cmod_Crypt.h"
#include "cmod_string.h"
#include "db_scripts.h"
#include "engine_fixture.h"
#include "recorders.h"
#include "system_info.h"

namespace vq {
namespace {

// One application for the whole test program, left for the process end to take: destroyed
// among the other statics it would outlive the input devices the keyboard simulation made.
QApplication& app() {
    static int argc = 1;
    static char name[] = "test_w260_login";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

std::string enc(const std::string& s) { return TVqCrypt().EnCryptString3(s); }

// Answers the login dialog each time it shows, by keyboard as a person would: the login name,
// Tab, the password and Return; or Escape. Shows beyond the script are cancelled.
class DialogScript {
public:
    struct Answer {
        std::string user, password;
        bool login = true;  // Return; false: Escape
    };
    explicit DialogScript(std::vector<Answer> answers) : m_answers(std::move(answers)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(5);
    }
    int shown = 0;
    std::vector<std::string> captions;

private:
    void answer() {
        auto* dlg = qobject_cast<TcfrmLogin*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) return;
        const std::size_t i = static_cast<std::size_t>(shown++);
        captions.push_back(dlg->windowTitle().toStdString());
        const Answer a = i < m_answers.size() ? m_answers[i] : Answer{"", "", false};
        dlg->edtKuerzel()->clear();
        dlg->edtPassword()->clear();
        QTest::keyClicks(dlg->edtKuerzel(), QString::fromStdString(a.user));
        QTest::keyClick(dlg->edtKuerzel(), Qt::Key_Tab);
        QTest::keyClicks(dlg->edtPassword(), QString::fromStdString(a.password));
        QTest::keyClick(dlg->edtPassword(), a.login ? Qt::Key_Return : Qt::Key_Escape);
    }
    std::vector<Answer> m_answers;
    QTimer m_timer;
};

// A planning database with the staff tables of the base schema: four employees, one unit, one
// labour type.
class LoginTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        app();
        exec(w260db::kSchemaScript);
        exec("INSERT INTO ORG_Organisationseinheiten (ORG_ID, ORG_Kuerzel, ORG_Text) "
             "VALUES (7, 'TGA', 'Technische Gebäudeausrüstung');"
             "INSERT INTO LIX_Listen (LIX_ID, LIX_LIV_Kuerzel, LIX_Lfd, LIX_LIS_ID, "
             "LIX_LIS_Kurzbeschreibung, LIX_LIS_Wert) VALUES (1, 'KSTLA', 1, 3, 'Planer', '72.5');"
             "INSERT INTO pb_projektbearbeiter (PB_ID, PB_MA_ID, PB_MC_ID) VALUES (1, 2, 20)");
        staff(1, "MUELLER", enc("geheim"), true, "MA_IstQelAdmin");
        staff(2, "SCHMIDT", enc("  geheim2 "), true, "MA_IstLeitung");
        staff(3, "GAST", "", true, "MA_IstGast");
        staff(4, "ALT", enc("alt"), false, "MA_IstSysAdmin");
        login->SetAnmeldungErforderlich(true);
        prp = new TPRP(&owner);
        prp->SetSQX(sqx);
        unsetenv("W260_DEVELOPER_MACHINES");
        unsetenv("W260_DEVELOPER_LOGIN");
    }
    void TearDown() override {
        unsetenv("W260_DEVELOPER_MACHINES");
        unsetenv("W260_DEVELOPER_LOGIN");
        os::setComputerNameOverride(std::nullopt);
    }
    void staff(int id, const std::string& name, const std::string& password, bool active,
               const std::string& flag) {
        exec("INSERT INTO ma_mitarbeiter (MA_ID, MA_ORG_ID, MA_MA_ID, MA_SYU_Login, MA_Password, "
             "MA_Name, MA_Vorname, MA_Aktiv, MA_IstGast, MA_IstLeitung, MA_IstQelAdmin, "
             "MA_IstSysAdmin, MA_IstExperte, MA_KSTLA_IX) VALUES (" +
             std::to_string(id) + ", 7, 0, '" + name + "', '" + password + "', '" + name +
             "', 'Eva', " + (active ? "1" : "0") + ", 0, 0, 0, 0, 0, 3)");
        exec("UPDATE ma_mitarbeiter SET " + flag + "=1 WHERE MA_ID=" + std::to_string(id));
    }

    TPRP* prp = nullptr;
    testsupport::RecordingNotifier notes;
};

TEST_P(LoginTest, StaffRowsDecideWhoLogsIn) {
    const std::string refused = "Fehler bei Benutzerüberprüfung";
    struct Case {
        std::string user, password, error;
    };
    const std::vector<Case> cases = {
        {"mueller", "geheim", ""},
        {"SCHMIDT", "geheim2", ""},  // stored with blanks around it
        {"MUELLER", "falsch", refused},
        {"MUELLER", "geheimX", refused},
        {"MUELLER", "", refused},
        {"GAST", "", refused},  // a blank password never matches a blank stored one
        {"GAST", "x", refused},
        {"NIEMAND", "geheim", refused},
        {"ALT", "alt", "Benutzer deaktiviert."},
        {"x' OR '1'='1", "geheim", refused},
        {"", "geheim", "Keine Benutzerangabe."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + "/" + c.password);
        notes.lines.clear();
        DialogScript script({DialogScript::Answer{c.user, c.password}});
        const bool ok = prp->DoAnmeldung("", "", true, false);
        EXPECT_EQ(ok, c.error.empty());
        EXPECT_EQ(prp->LoggedIn(), c.error.empty());
        if (c.error.empty()) {
            EXPECT_EQ(script.shown, 1);
            EXPECT_EQ(prp->LoginName(), c.user);
            EXPECT_TRUE(notes.lines.empty());
        } else {
            EXPECT_EQ(script.shown, 2);  // the error, then the dialog again, cancelled
            ASSERT_EQ(notes.lines.size(), 1u);
            EXPECT_EQ(notes.lines[0], "W||Fehler beim Login:\r\n" + c.error);
        }
    }
}

TEST_P(LoginTest, GivenValuesSkipTheDialogAndLoadTheEmployee) {
    DialogScript script({});
    EXPECT_EQ(prp->DoLoginAnmeldung("Mueller", "geheim"), "");
    EXPECT_EQ(script.shown, 0);
    EXPECT_TRUE(prp->LoggedIn());
    EXPECT_EQ(prp->MA_ID(), 1);
    EXPECT_EQ(prp->MA_ORG_ID(), 7);
    EXPECT_EQ(prp->MA_ORG_Text(), "TGA : Technische Gebäudeausrüstung");
    EXPECT_EQ(prp->MA_Login(), "MUELLER");
    EXPECT_EQ(prp->MA_Vorname(), "Eva");
    EXPECT_TRUE(prp->MA_Aktiv());
    EXPECT_TRUE(prp->MA_IstQelAdmin());
    EXPECT_FALSE(prp->MA_IstSysAdmin());
    EXPECT_TRUE(prp->IstDesignerErlaubt());
    EXPECT_EQ(prp->LA_ID(), 3);
    EXPECT_EQ(prp->LA_Bezeichnung(), "Planer");
    EXPECT_DOUBLE_EQ(prp->LA_StundenSatz(), 72.5);
    // Project type 20 has SCHMIDT assigned, type 30 nobody: there only system administrators.
    EXPECT_FALSE(prp->IstIrgendwo(20));
    EXPECT_FALSE(prp->IstIrgendwo(30));

    exec("UPDATE ma_mitarbeiter SET MA_IstSysAdmin=1 WHERE MA_ID=1");
    EXPECT_EQ(prp->DoLoginAnmeldung("MUELLER", "geheim"), "");
    EXPECT_TRUE(prp->IstIrgendwo(30));
    EXPECT_FALSE(prp->IstIrgendwo(20));

    EXPECT_EQ(prp->DoLoginAnmeldung("SCHMIDT", "geheim2"), "");
    EXPECT_TRUE(prp->IstIrgendwo(20));
    EXPECT_FALSE(prp->IstDesignerErlaubt());

    // Wrong given values open the dialog; cancelling it ends the login.
    EXPECT_EQ(prp->DoLoginAnmeldung("SCHMIDT", "geheim"), "Abbruch bei der Anmeldung.");
    EXPECT_EQ(script.shown, 1);
    EXPECT_FALSE(prp->LoggedIn());
}

TEST_P(LoginTest, SwitchesOfTheLoginComponentChooseTheWay) {
    // No login required: nothing is asked.
    login->SetAnmeldungErforderlich(false);
    {
        DialogScript script({});
        EXPECT_TRUE(prp->DoAnmeldung("", "", true, false));
        EXPECT_EQ(script.shown, 0);
    }
    // Missing components are reported, not used.
    TPRP alone(nullptr);
    EXPECT_FALSE(alone.DoAnmeldung("MUELLER", "geheim", true, false));
    EXPECT_EQ(alone.AnmeldeFehler(), "Systemfehler: SQX nicht gesetzt.");
    EXPECT_EQ(notes.lines.back(), "W||Systemfehler: SQX nicht gesetzt.");

    // The combined authentication: the database decides on the typed password; the staff row
    // must be there and active, the password stored in it plays no part.
    login->SetAnmeldungErforderlich(true);
    login->SetDbAuthKombi(true);
    if (!onServer()) {
        // A database file checks no password: this way is refused, without a dialog.
        DialogScript script({DialogScript::Answer{"MUELLER", "geheim"}});
        EXPECT_FALSE(prp->DoAnmeldung("MUELLER", "geheim", true, false));
        EXPECT_EQ(script.shown, 0);
        EXPECT_FALSE(prp->LoggedIn());
        EXPECT_FALSE(prp->MA_IstQelAdmin());
        return;
    }
    const std::string dbPassword = login->Password();
    exec("UPDATE ma_mitarbeiter SET MA_Password='' WHERE MA_ID=1");
    notes.lines.clear();
    {
        DialogScript script({{"MUELLER", "nicht-das-richtige"},
                             {"NIEMAND", dbPassword},
                             {"ALT", dbPassword},
                             {"MUELLER", ""},
                             {"MUELLER", dbPassword}});
        EXPECT_TRUE(prp->DoAnmeldung("", "", true, false));
        EXPECT_EQ(script.shown, 5);
        EXPECT_TRUE(prp->LoggedIn());
        EXPECT_EQ(prp->MA_ID(), 1);
        EXPECT_TRUE(prp->MA_IstQelAdmin());
        EXPECT_EQ(login->Password(), dbPassword);
        ASSERT_EQ(notes.lines.size(), 4u);
        EXPECT_EQ(notes.lines[0].rfind("W||Fehler beim Login:\r\nDatenbankfehler:\r\n", 0), 0u)
            << notes.lines[0];
        EXPECT_EQ(notes.lines[1], "W||Fehler beim Login:\r\nFehler bei Benutzerüberprüfung");
        EXPECT_EQ(notes.lines[2], "W||Fehler beim Login:\r\nBenutzer deaktiviert.");
        EXPECT_EQ(notes.lines[3], "W||Fehler beim Login:\r\nFehler bei Benutzerüberprüfung");
        for (const std::string& line : notes.lines)
            EXPECT_EQ(line.find(dbPassword), std::string::npos) << line;
    }
}

// A failed login leaves no right of the login before it: not the employee, not the flags.
TEST_P(LoginTest, AFailedLoginClearsEveryRight) {
    exec("UPDATE ma_mitarbeiter SET MA_IstSysAdmin=1, MA_IstExperte=1 WHERE MA_ID=1");
    struct Case {
        const char* what;
        std::function<bool(TPRP&)> login;
    };
    const std::vector<Case> cases = {
        {"wrong password", [](TPRP& p) { return p.DoLoginAnmeldung("MUELLER", "falsch").empty(); }},
        {"unknown user", [](TPRP& p) { return p.DoLoginAnmeldung("NIEMAND", "geheim").empty(); }},
        {"deactivated", [](TPRP& p) { return p.DoLoginAnmeldung("ALT", "alt").empty(); }},
        {"check only", [](TPRP& p) { return p.PruefeBenutzer("NIEMAND").empty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(prp->DoLoginAnmeldung("MUELLER", "geheim"), "");
        ASSERT_TRUE(prp->MA_IstSysAdmin());
        ASSERT_TRUE(prp->IstDesignerErlaubt());
        DialogScript script({});  // the dialog the failure opens is cancelled
        EXPECT_FALSE(c.login(*prp));
        EXPECT_FALSE(prp->MA_IstSysAdmin());
        EXPECT_FALSE(prp->MA_IstQelAdmin());
        EXPECT_FALSE(prp->MA_IstExperte());
        EXPECT_FALSE(prp->IstDesignerErlaubt());
        EXPECT_FALSE(prp->IstIrgendwo(30));  // nobody assigned: only for system administrators
        EXPECT_EQ(prp->MA_ID(), 0);
        EXPECT_EQ(prp->MA_Login(), "");
        EXPECT_EQ(prp->LA_ID(), 0);
        EXPECT_EQ(prp->LA_Bezeichnung(), "");
        EXPECT_FALSE(prp->LoggedIn());
        EXPECT_EQ(prp->LoginName(), "");
    }
}

TEST_P(LoginTest, DatabaseLoginTakesTheDatabasesWord) {
    login->SetDbAuth(true);
    const std::string user = login->User(), password = login->Password();
    if (!onServer()) {
        // A database file checks no password, so it cannot be the one to decide.
        DialogScript script({DialogScript::Answer{"jeder", "beliebig"}});
        EXPECT_NE(prp->DoDbLogin("", ""), "");
        EXPECT_EQ(script.shown, 0);
        EXPECT_FALSE(prp->LoggedIn());
        return;
    }
    {
        DialogScript script({{user, "falsch"}, {user, ""}, {user, password}});
        EXPECT_TRUE(prp->DoAnmeldung("", "", false, false));
        EXPECT_EQ(script.shown, 3);
        EXPECT_TRUE(prp->LoggedIn());
        EXPECT_EQ(prp->LoginName(), user);
        // The refusals were reported without the password.
        ASSERT_EQ(notes.lines.size(), 2u);
        for (const std::string& line : notes.lines)
            EXPECT_EQ(line.find(password), std::string::npos) << line;
        EXPECT_EQ(notes.lines[1], "W||Fehler bei Benutzerüberprüfung");
    }
    {
        // Cancelled: no login, with or without messages.
        DialogScript script({DialogScript::Answer{user, password, false}});
        EXPECT_FALSE(prp->DoAnmeldung("", "", true, false));
        EXPECT_FALSE(prp->LoggedIn());
    }
}

TEST_P(LoginTest, DeveloperLoginOnlyFromTheSettingsAndOnlyOnTheMakersMachines) {
    os::setComputerNameOverride("PLAN01");
    const std::string credentials = enc("MUELLER") + ";" + enc("geheim");
    struct Case {
        const char* machines;
        std::string login;
        bool umloggen, shown;
    };
    const std::vector<Case> cases = {
        {"PLAN01", credentials, false, false},
        {"PLAN01", credentials, true, true},          // changing the user asks
        {"", credentials, false, true},               // not a makers' machine
        {"PLAN01", "", false, true},                  // no credentials set
        {"PLAN01", enc("MUELLER") + ";" + enc("x"), false, true},  // they must match the row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.machines) + "|" + c.login);
        setenv("W260_DEVELOPER_MACHINES", c.machines, 1);
        setenv("W260_DEVELOPER_LOGIN", c.login.c_str(), 1);
        DialogScript script({});
        EXPECT_EQ(prp->DoAnmeldung("", "", false, c.umloggen), !c.shown);
        EXPECT_EQ(script.shown > 0, c.shown);
        if (c.shown) {
            ASSERT_FALSE(script.captions.empty());
            // On the makers' machines the caption names the database.
            const std::string suffix = onServer() ? ":" + login->DbDatabase() + ")"
                                                  : "(" + login->DbDatabaseFile() + ")";
            EXPECT_EQ(script.captions[0].find(suffix) != std::string::npos,
                      std::string(c.machines) == "PLAN01")
                << script.captions[0];
        }
    }
}

INSTANTIATE_OVER_ENGINES(LoginTest);

// The dialog itself: names, texts, keyboard. Its picture is written to the folder named by
// W260_SCREENSHOT_DIR when that is set.
TEST(LoginDialog, KeyboardAndTexts) {
    app();
    TcfrmLogin dlg;
    dlg.SetCaption("Benutzeranmeldung: W260, v.2.0");
    EXPECT_EQ(dlg.findChild<QLineEdit*>("edtKuerzel"), dlg.edtKuerzel());
    EXPECT_EQ(dlg.findChild<QLineEdit*>("edtPassword"), dlg.edtPassword());
    EXPECT_EQ(dlg.findChild<QPushButton*>("btnAnmelden")->text(), "&Anmelden");
    EXPECT_EQ(dlg.findChild<QPushButton*>("btnAbbruch")->text(), "Abbruch");
    EXPECT_TRUE(dlg.btnAnmelden()->isDefault());
    EXPECT_EQ(dlg.edtPassword()->echoMode(), QLineEdit::Password);

    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.edtKuerzel()->setFocus();
    std::vector<QWidget*> order;
    for (int i = 0; i < 4; ++i) {
        order.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (std::vector<QWidget*>{dlg.edtKuerzel(), dlg.edtPassword(),
                                             dlg.btnAnmelden(), dlg.btnAbbruch()}));
    QTest::keyClicks(dlg.edtKuerzel(), "MUELLER");
    QTest::keyClicks(dlg.edtPassword(), "geheim");
    if (const char* dir = std::getenv("W260_SCREENSHOT_DIR")) {
        EXPECT_TRUE(dlg.grab().save(QDir(dir).filePath("cfrmLogin.png")));
    }
    // Alt+A is the accelerator of "&Anmelden"; Return presses the default button.
    EXPECT_EQ(dlg.btnAnmelden()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_A));
    QTest::keyClick(dlg.edtPassword(), Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.Ok());
    EXPECT_EQ(dlg.Kuerzel(), "MUELLER");
    EXPECT_EQ(dlg.Password(), "geheim");

    // Showing again starts without Ok; Escape cancels.
    dlg.show();
    EXPECT_FALSE(dlg.Ok());
    QTest::keyClick(dlg.edtPassword(), Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.Ok());
}

}  // namespace
}  // namespace vq

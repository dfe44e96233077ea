// The client on the demo database of a MariaDB server that drops its connection while the
// client stays open: the data module, the main window and its work forms in the test process,
// the server's KILL and idle time-out on the shared test server, a restart on a server of the
// test's own, a network that goes silent through a relay of the test's own. Message boxes are
// recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <memory>

#include "DbBusyWait.h"
#include "NullableCurrencyEdit.h"
#include "TVQM_.h"
#include "Tvqm_EDC_.h"
#include "Tvqm_EDT_.h"
#include "client_fixture.h"
#include "cmod_Ini.h"
#include "cmod_Meldung.h"
#include "cprg_VQ_SQX.h"
#include "dab_W260_MSR.h"
#include "dat_W260Client.h"
#include "frm_MasterStruktur.h"
#include "frm_ProjektStruktur.h"
#include "frm_StandardTextNeu.h"
#include "frm_W260Client.h"
#include "mariadb_connection.h"
#include "mariadb_fixture.h"
#include "mariadb_server.h"
#include "mdl_W260Tree.h"
#include "mem_table.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260Forms.h"
#include "pas_W260_Abfragen.h"
#include "pas_W260_Aenderung.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Psr.h"
#include "pas_W260_PsrSummen.h"
#include "recorders.h"
#include "run_program.h"
#include "tcp_relay.h"
#include "ui_frm_MasterStruktur.h"
#include "ui_frm_ProjektStruktur.h"
#include "ui_frm_StandardTextNeu.h"
#include "wait_notice.h"

namespace {

// The demo database in a scratch database of a server, the client's login file on it, the data
// module and the main window.
class ClientOnServer {
public:
    explicit ClientOnServer(const testsupport::MariaDbServer& server)
        : m_server(server), m_database(server) {}

    // Empty when the client runs; else why not.
    std::string Start() {
        if (!m_database.error().empty()) return m_database.error();
        const std::string connection =
            f.tmp.write("verbindung.env", m_server.loginKeys(m_database.name()));
        const auto made = testsupport::runProgram(W260_MAKE_DEMO_DB, {"--mysql", connection});
        if (made.exitCode != 0) return made.stderrText;
        {
            vq::TCryIniFile ini(f.uli, vq::cymBlowfish, 1);
            ini.WriteString("USERLOGIN", "DBTYPE", "MYSQL");
            ini.WriteString("USERLOGIN", "DBSERVER", m_server.host);
            ini.WriteString("USERLOGIN", "DBPORT", std::to_string(m_server.port));
            ini.WriteString("USERLOGIN", "DBDATABASE", m_database.name());
            ini.WriteString("USERLOGIN", "USER", m_server.user);
            ini.WriteString("USERLOGIN", "PASSWORD", m_server.password);
            ini.WriteString("USERLOGIN", "DIRTEMP", f.temp);
        }
        dat = new vq::TDatW260Client(&owner, f.uli);
        if (dat->Abbruch()) return "the data module refused the database";
        window = std::make_unique<vq::TfrmW260Client>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) return "the main window did not show";
        return {};
    }
    ~ClientOnServer() {
        window.reset();
        owner.DestroyComponents();
    }

    // The client's connection, as the server numbers it.
    std::string ConnectionId() {
        vq::TSQX* sqx = dat->SQX1;
        if (!sqx->QueryOpen("SELECT CONNECTION_ID()").empty() || sqx->Eof()) return {};
        const std::string id = sqx->Query()->value(0).asText();
        sqx->QueryClose();
        return id;
    }
    void ClickTab(int index) {
        QTabBar* bar = window->PageControl()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    vq::TfrmMasterStruktur* Master() const { return window->findChild<vq::TfrmMasterStruktur*>(); }
    vq::TfrmProjektStruktur* Projekt() const {
        return window->findChild<vq::TfrmProjektStruktur*>();
    }
    // "&Aktualisieren" on the tab "Regeln bearbeiten" of the master-structure page.
    void Aktualisieren() {
        vq::TfrmMasterStruktur* form = Master();
        ASSERT_NE(form, nullptr);
        QTabWidget* tabs = form->ui()->vqm_PageControl4;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(form->ui()->btnAktualisieren))
                tabs->setCurrentIndex(i);
        ASSERT_TRUE(form->ui()->btnAktualisieren->isVisible());
        QTest::mouseClick(form->ui()->btnAktualisieren, Qt::LeftButton);
    }
    // On the project page, the element of the code clicked in the tree; the page is left in
    // form.
    void ElementWaehlen(const std::string& code, vq::TfrmProjektStruktur*& form) {
        ClickTab(1);
        form = Projekt();
        ASSERT_NE(form, nullptr);
        QTreeView* view = form->ui()->VTree1;
        const QModelIndex index = form->ViewIndexOfCode(code);
        ASSERT_TRUE(index.isValid());
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) view->expand(p);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        ASSERT_EQ(form->AktNode()->Code(), code);
    }
    // The same, "&Neu" (bNeu) or "Änd&ern", the amount typed and "&Speichern" pressed.
    void BetragSpeichern(const std::string& code, const char* betrag, bool bNeu,
                         vq::TfrmProjektStruktur*& form) {
        ASSERT_NO_FATAL_FAILURE(ElementWaehlen(code, form));
        QTest::mouseClick(bNeu ? form->ui()->btnAktivieren : form->ui()->btnAendern,
                          Qt::LeftButton);
        ASSERT_EQ(form->NeuesElement(), bNeu);
        ASSERT_TRUE(form->VQM_1()->VqmIsEditing());
        QTest::keyClicks(form->ui()->vqm_EDC_1->Editor(), betrag);
        QTest::mouseClick(form->ui()->btnspeichern, Qt::LeftButton);
    }
    void NeuesElement(const std::string& code, const char* betrag, vq::TfrmProjektStruktur*& form) {
        BetragSpeichern(code, betrag, true, form);
    }
    // On the master page, the rule of the id in the grid of the rule clicked in the tree (its
    // code); the page is left in form.
    void RegelWaehlen(const std::string& knoten, const std::string& id,
                      vq::TfrmMasterStruktur*& form) {
        ClickTab(0);
        Aktualisieren();
        form = Master();
        ASSERT_NE(form, nullptr);
        QTreeView* tree = form->ui()->VTree1;
        const QModelIndex node = form->TreeModel()->IndexOfCode(knoten);
        ASSERT_TRUE(node.isValid());
        tree->scrollTo(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node).center());
        report::MemTable* regeln = form->dxMemData1();
        int zeile = -1;
        for (int r = 0; r < regeln->recordCount(); ++r)
            if (regeln->valueAt(r, regeln->findField("ID")).asText() == id) zeile = r;
        ASSERT_GE(zeile, 0);
        QTableView* grid = form->ui()->cxGrid1;
        const QModelIndex i = grid->model()->index(zeile, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
    }
    int MasterNodes() const { return dat->m_oMasterTree ? dat->m_oMasterTree->NodeCount() : 0; }

    clienttest::ClientFolder f;
    vq::TComponent owner{nullptr};
    vq::TDatW260Client* dat = nullptr;
    std::unique_ptr<vq::TfrmW260Client> window;

private:
    testsupport::MariaDbServer m_server;
    testsupport::ScratchDatabase m_database;
};

// What the planner reads of the recorded boxes.
std::vector<std::string> Gelesen(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        const std::size_t text = line.find('|', 2);
        out.push_back(vq::MeldungFuerBenutzer(line.substr(text + 1)).sText);
    }
    return out;
}

class ClientOnMariaDbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { clienttest::EnsureApplication(); }
    void SetUp() override {
        std::string why;
        server = testsupport::MariaDbServer::fromEnvironment(why);
        if (!server) GTEST_SKIP() << why;
        client = std::make_unique<ClientOnServer>(*server);
        ASSERT_EQ(client->Start(), "");
        ASSERT_TRUE(boxes.lines.empty()) << boxes.lines.front();
    }
    void TearDown() override { client.reset(); }

    testsupport::RecordingNotifier boxes;
    std::optional<testsupport::MariaDbServer> server;
    std::unique_ptr<ClientOnServer> client;
};

// A client left open while the server dropped its connection (a KILL, the idle time-out) loads
// both pages again and saves a change, without a word about the connection.
TEST_F(ClientOnMariaDbTest, PagesLoadAndChangesSaveAfterTheServerDroppedTheConnection) {
    ASSERT_GT(client->MasterNodes(), 0);
    const std::vector<std::pair<const char*, std::function<std::string()>>> abbrueche = {
        {"KILL", [&] { return server->kill(client->ConnectionId()); }},
        {"wait_timeout",
         [&] {
             const std::string id = client->ConnectionId();
             const std::string error = client->dat->SQX1->Execute("SET SESSION wait_timeout=1");
             return error.empty() ? server->waitGone(id) : error;
         }},
    };
    // A level-5 rule whose visibility is switched, as its check box on the master page does.
    const vq::TXList& regeln = client->dat->m_oW260Filter->XMSR();
    const vq::TVQRecord_TABLE_MSR_MasterRegeln* regel = nullptr;
    for (int i = 0; i < regeln.Count() && !regel; ++i) {
        const auto* r =
            static_cast<const vq::TVQRecord_TABLE_MSR_MasterRegeln*>(regeln.GetObjectByIndex(i));
        if (r->MSR_Ebene() == 5) regel = r;
    }
    ASSERT_NE(regel, nullptr);
    // It is switched below the level-3 codes 2 and 3, where the demo project does not hold it
    // (an element of the project is not hidden).
    int filterCode = 1;
    for (const auto& [name, abbruch] : abbrueche) {
        SCOPED_TRACE(name);
        // The catalogue as shown with the visibility switched so far.
        client->Aktualisieren();
        const int nodes = client->MasterNodes();
        ASSERT_EQ(abbruch(), "");
        client->Aktualisieren();
        EXPECT_EQ(client->MasterNodes(), nodes);

        ASSERT_EQ(abbruch(), "");
        client->ClickTab(1);
        ASSERT_NE(client->Projekt(), nullptr);
        EXPECT_GT(client->Projekt()->Psr()->Count(), 0);
        EXPECT_EQ(client->MasterNodes(), nodes);
        client->ClickTab(0);

        ASSERT_EQ(abbruch(), "");
        vq::TW260Filter& filter = *client->dat->m_oW260Filter;
        ++filterCode;
        EXPECT_TRUE(
            filter.SetFilterWert(regel->MSR_MST_IX_Parent(), regel->MSR_MST_IX(), filterCode, 1));
        EXPECT_NE(
            filter.GetFilterId(regel->MSR_MST_IX(), regel->MSR_MST_IX_Parent(), filterCode, 0, 0),
            0);
    }
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
}

// A database whose project and log tables are MyISAM (as earlier versions made them): the log row
// follows the commit there, so when the action log refuses it, the planner reads that the
// element is stored but not logged, and the page leaves the edit as after any save.
TEST_F(ClientOnMariaDbTest, AnElementStoredWithoutItsLogRowIsSaidSoAndTheEditEnds) {
    vq::TSQX* sqx = client->dat->SQX1;
    ASSERT_EQ(sqx->Connection()->executeScript("ALTER TABLE PSR_ProjektStruktur ENGINE=MyISAM;"
                                               "ALTER TABLE SYL_Logging ENGINE=MyISAM"),
              "");
    ASSERT_EQ(sqx->Connection()->execute(
                  "CREATE TRIGGER log_gesperrt BEFORE INSERT ON SYL_Logging FOR EACH ROW "
                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Protokoll gesperrt'"),
              "");
    vq::TfrmProjektStruktur* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(client->NeuesElement("2.5", "77", form));

    ASSERT_EQ(boxes.lines.size(), 1u);
    const std::string gelesen = Gelesen(boxes.lines).front();
    EXPECT_NE(gelesen.find("Die Änderung ist gespeichert, aber nicht im Aktions-Log vermerkt."),
              std::string::npos)
        << gelesen;
    clienttest::BoxPicture(boxes.lines[0], form, "W260Client-nicht-protokolliert.png");
    EXPECT_FALSE(form->NeuesElement());
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(form->AktNode()->NrIcon(), vq::kPsrIconImProjekt);
    ASSERT_EQ(sqx->QueryOpen("SELECT PSR_Betrag FROM PSR_ProjektStruktur WHERE PSR_SEN='2.5'"), "");
    EXPECT_EQ(sqx->gR("PSR_Betrag"), 77);
    sqx->QueryClose();
}

// A server database of a version the client does not take is named by its name and server in
// the refusal, as in every other box of the start.
TEST_F(ClientOnMariaDbTest, AnUnsuitableServerDatabaseIsNamed) {
    vq::TSQX* sqx = client->dat->SQX1;
    ASSERT_EQ(sqx->Execute("UPDATE syi_systemini SET SYI_Value='1.9' WHERE SYI_Group='DB' AND "
                           "SYI_Code='VERSION'"),
              "");
    boxes.lines.clear();
    vq::TComponent owner{nullptr};
    auto* zweiter = new vq::TDatW260Client(&owner, client->f.uli);
    EXPECT_TRUE(zweiter->Abbruch());
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_NE(boxes.lines[0].find("Die Datenbank \"" + sqx->DbDatabase() + " auf " + server->host +
                                  "\" ist nicht für die Verarbeitung mit der aktuellen "
                                  "Programmversion geeignet."),
              std::string::npos)
        << boxes.lines[0];
    owner.DestroyComponents();
}

// The client's account lacks the right LOCK TABLES, which a change of a MyISAM table needs: the
// planner adding an element reads that a right is missing and nothing was stored, not that the
// server refused the login, and the page stays as it was.
TEST_F(ClientOnMariaDbTest, AMissingLockRightIsSaidAsSuch) {
    if (server->restrictedUser.empty()) GTEST_SKIP() << "the test server has no such account";
    vq::TSQX* sqx = client->dat->SQX1;
    ASSERT_EQ(sqx->Connection()->execute("ALTER TABLE PSR_ProjektStruktur ENGINE=MyISAM"), "");
    sqx->Fini();
    sqx->SetUser(server->restrictedUser);
    sqx->SetPassword(server->restrictedPassword);
    ASSERT_EQ(sqx->Init(), "");
    vq::TfrmProjektStruktur* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(client->NeuesElement("2.5", "77", form));

    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(Gelesen(boxes.lines).front(),
              "Dem Benutzer der Datenbank fehlt ein Recht, das diese Änderung braucht. Es wurde "
              "nichts gespeichert; bitte fragen Sie Ihren System-Administrator.");
    clienttest::BoxPicture(boxes.lines[0], form, "W260Client-recht-fehlt.png");
    EXPECT_EQ(form->AktNode()->NrIcon(), vq::kPsrIconFrei);
    ASSERT_EQ(sqx->QueryOpen("SELECT COUNT(*) AS n FROM PSR_ProjektStruktur WHERE PSR_SEN='2.5'"),
              "");
    EXPECT_EQ(sqx->gI("n"), 0);
    sqx->QueryClose();
}

// The client on a server as older installations run it (latin1 tables, MyISAM, a lax
// sql_mode): a text with characters its column cannot hold is refused with them named, and the
// dialog keeps what was typed; nothing is stored altered.
TEST(ClientOnOldServerTest, ATextTheColumnCannotHoldIsRefusedAndStaysInTheDialog) {
    clienttest::EnsureApplication();
    std::string why;
    const auto server = testsupport::MariaDbServer::oldFromEnvironment(why);
    if (!server) GTEST_SKIP() << why;
    testsupport::RecordingNotifier boxes;
    ClientOnServer client(*server);
    ASSERT_EQ(client.Start(), "");
    ASSERT_TRUE(boxes.lines.empty()) << boxes.lines.front();

    vq::TfrmStandardTextNeu neu(client.window.get());
    neu.m_iEbene = 2;
    neu.m_iStrukt = 1;
    neu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&neu));
    // A subcontractor's name: "ř" and "Ω" are not in latin1, "ä" is.
    const QString text = QString::fromUtf8("Kanalbau Dvořák, Schacht Ω ä ok");
    // Keys for the plain letters; what the keyboard layout or an input method gives for the
    // others.
    QTest::keyClicks(neu.ui()->vqm_EDT_3->Editor(), "Kanalbau Dvo");
    neu.ui()->vqm_EDT_3->Editor()->insert(QString::fromUtf8("řá"));
    QTest::keyClicks(neu.ui()->vqm_EDT_3->Editor(), "k, Schacht ");
    neu.ui()->vqm_EDT_3->Editor()->insert(QString::fromUtf8("Ω ä"));
    QTest::keyClicks(neu.ui()->vqm_EDT_3->Editor(), " ok");
    QTest::mouseClick(neu.ui()->Button1, Qt::LeftButton);

    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(Gelesen(boxes.lines).front(),
              "Der Text enthält Zeichen, die die Datenbank nicht speichern kann: ř Ω (die Spalte "
              "hat den Zeichensatz latin1). Es wurde nichts gespeichert.");
    clienttest::BoxPicture(boxes.lines[0], &neu, "W260Client-zeichen-nicht-speicherbar.png");
    EXPECT_TRUE(neu.isVisible());
    EXPECT_FALSE(neu.Ok);
    EXPECT_EQ(neu.ui()->vqm_EDT_3->VqmText(), text);
    vq::TSQX* sqx = client.dat->SQX1;
    ASSERT_EQ(sqx->QueryOpen("SELECT COUNT(*) AS n FROM MST_MasterTexte WHERE MST_Text LIKE "
                             "'Kanalbau%'"),
              "");
    EXPECT_EQ(sqx->gI("n"), 0);
    sqx->QueryClose();
    neu.reject();
}

// Older programs left change times that a lax server holds as a date of zero, or as 1900-01-01;
// the page shows them as no date. "&Löschen" deletes such a rule as the page shows it, with no
// word of another user.
TEST(ClientOnOldServerTest, ARuleWithAnOlderStampIsDeletedFromThePage) {
    clienttest::EnsureApplication();
    std::string why;
    const auto server = testsupport::MariaDbServer::oldFromEnvironment(why);
    if (!server) GTEST_SKIP() << why;
    testsupport::RecordingNotifier boxes;
    boxes.answer = true;
    ClientOnServer client(*server);
    ASSERT_EQ(client.Start(), "");
    vq::TSQX* sqx = client.dat->SQX1;
    ASSERT_EQ(sqx->Execute("UPDATE MSR_MasterRegeln SET MSR_Standkorr='0000-00-00 00:00:00' "
                           "WHERE MSR_ID=21"),
              "");
    ASSERT_EQ(sqx->Execute("INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,"
                           "MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,"
                           "MSR_IX_Kostenart2,MSR_Standkorr) VALUES (901,1,4,9,5,'Nachklärung',1,"
                           "30,30,'1900-01-01 00:00:00')"),
              "");
    for (const char* id : {"901", "21"}) {
        SCOPED_TRACE(id);
        vq::TfrmMasterStruktur* form = nullptr;
        ASSERT_NO_FATAL_FAILURE(client.RegelWaehlen("1.1.1", id, form));
        boxes.lines.clear();
        QTest::mouseClick(form->ui()->btnLoeschen, Qt::LeftButton);
        EXPECT_EQ(boxes.lines,
                  std::vector<std::string>{
                      "Q|Warnung|Wollen Sie wirklich, dass diese Regel gelöscht wird?"});
        ASSERT_EQ(sqx->QueryOpen(std::string("SELECT COUNT(*) AS n FROM MSR_MasterRegeln WHERE "
                                             "MSR_ID=") +
                                 id),
                  "");
        EXPECT_EQ(sqx->gI("n"), 0);
        sqx->QueryClose();
    }
}

// The client on a server with MySQL's default sql_mode, which forbids new zero dates, on a demo
// database that older programs left: MyISAM tables, change times of zero.
class ClientOnMySqlDefaultsTest : public testsupport::PrivateServerSuite {
protected:
    static void SetUpTestSuite() {
        clienttest::EnsureApplication();
        Start(testsupport::kMySqlDefaultSqlMode);
    }
    void SetUp() override {
        ServerDa();
        if (!Weiter()) return;
        client = std::make_unique<ClientOnServer>(*eigener->server);
        ASSERT_EQ(client->Start(), "");
        // Written where the server took it then: a lax session of older programs.
        sqldrv::MariaDbConnection alt(eigener->server->settings(client->dat->SQX1->DbDatabase()));
        ASSERT_EQ(alt.open(), "");
        for (const char* t : {"MSR_MasterRegeln", "PSR_ProjektStruktur", "SYL_Logging"})
            ASSERT_EQ(alt.execute(std::string("ALTER TABLE ") + t + " ENGINE=MyISAM"), "");
        ASSERT_EQ(alt.executeScript(
                      "SET SESSION sql_mode='';"
                      "UPDATE MSR_MasterRegeln SET MSR_Standkorr='0000-00-00 00:00:00' WHERE "
                      "MSR_ID IN (20,21);"
                      "UPDATE PSR_ProjektStruktur SET PSR_Betrag=12345678901234.56,"
                      "PSR_Standkorr='0000-00-00 00:00:00' WHERE PSR_ID=16"),
                  "");
        vq::TSQX* sqx = client->dat->SQX1;
        sqx->Fini();
        ASSERT_EQ(sqx->Init(), "");
        boxes.answer = true;
    }
    void TearDown() override { client.reset(); }

    std::string Wert(const std::string& sql) {
        vq::TSQX* sqx = client->dat->SQX1;
        EXPECT_EQ(sqx->QueryOpen(sql), "") << sql;
        const std::string wert = sqx->Eof() ? std::string() : sqx->Query()->value(0).asText();
        sqx->QueryClose();
        return wert;
    }
    // The project row and the rules 20 and 21 as stored before: the amount to the cent, the
    // running numbers, the change times of zero.
    std::string WieVorher() {
        return Wert(
                   "SELECT COUNT(*) FROM PSR_ProjektStruktur WHERE PSR_ID=16 AND "
                   "PSR_Betrag=12345678901234.56 AND PSR_Standkorr='0000-00-00 00:00:00'") +
               Wert(
                   "SELECT COUNT(*) FROM MSR_MasterRegeln WHERE MSR_ID IN (20,21) AND "
                   "MSR_Lfd=MSR_ID-17 AND MSR_Standkorr='0000-00-00 00:00:00'");
    }

    testsupport::RecordingNotifier boxes;
    std::unique_ptr<ClientOnServer> client;
};

// A site's triggers refuse an amount, a rule's delete and a move after they were written: each is
// undone, its change times of zero included, and the planner reads that nothing was stored.
TEST_F(ClientOnMySqlDefaultsTest, ARefusedChangeIsUndoneToTheZeroDatesItMet) {
    vq::TSQX* sqx = client->dat->SQX1;
    const std::string benutzer = client->dat->UserLogin1->UserNameForDb();
    for (const std::string& trigger :
         {std::string("CREATE TRIGGER psr_nachlauf AFTER UPDATE ON PSR_ProjektStruktur FOR EACH "
                      "ROW IF NEW.PSR_Betrag = 5 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                      "'Nachlauf gescheitert'; END IF"),
          "CREATE TRIGGER msr_nachlauf AFTER UPDATE ON MSR_MasterRegeln FOR EACH ROW IF "
          "NEW.MSR_ID = 20 AND NEW.MSR_KrzKorr = " +
              sqx->vS(benutzer) +
              " THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Nachlauf gescheitert'; END IF",
          std::string("CREATE TRIGGER msr_weg AFTER DELETE ON MSR_MasterRegeln FOR EACH ROW IF "
                      "OLD.MSR_ID = 21 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Nachlauf "
                      "gescheitert'; END IF")})
        ASSERT_EQ(sqx->Connection()->execute(trigger), "");
    const struct {
        const char* name;
        std::function<void()> aenderung;
    } faelle[] = {
        {"amount",
         [&] {
             vq::TfrmProjektStruktur* form = nullptr;
             ASSERT_NO_FATAL_FAILURE(client->BetragSpeichern("1.2.4", "5", false, form));
         }},
        {"rule delete",
         [&] {
             vq::TfrmMasterStruktur* form = nullptr;
             ASSERT_NO_FATAL_FAILURE(client->RegelWaehlen("1.1.1", "21", form));
             QTest::mouseClick(form->ui()->btnLoeschen, Qt::LeftButton);
         }},
        {"move",
         [&] {
             vq::TfrmMasterStruktur* form = nullptr;
             ASSERT_NO_FATAL_FAILURE(client->RegelWaehlen("1.1.1", "20", form));
             QTest::mouseClick(form->ui()->btnRunter, Qt::LeftButton);
         }},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        boxes.lines.clear();
        ASSERT_NO_FATAL_FAILURE(f.aenderung());
        std::vector<std::string> warnungen;
        for (const std::string& l : boxes.lines)
            if (l.rfind("W|", 0) == 0) warnungen.push_back(l);
        EXPECT_EQ(Gelesen(warnungen),
                  std::vector<std::string>{
                      "Die Datenbank hat einen Fehler gemeldet. Ihre Meldung steht unter "
                      "„Details“; bitte geben Sie sie bei einer Rückfrage an Ihren "
                      "System-Administrator weiter. Es wurde nichts gespeichert."});
        EXPECT_EQ(WieVorher(), "12");
    }
    EXPECT_EQ(Wert("SELECT COUNT(*) FROM SYL_Logging WHERE SYL_KrzKorr=" + sqx->vS(benutzer)), "0");
}

// The site's account may not change the project table (no UPDATE): the amount saved on the
// project page is refused before anything was written, and the planner reads that a right is
// missing and nothing was stored.
TEST_F(ClientOnMySqlDefaultsTest, AnAmountTheAccountMayNotChangeIsToldAsAMissingRight) {
    vq::TSQX* sqx = client->dat->SQX1;
    const std::string name = sqx->DbDatabase(), konto = "'planer'@'127.0.0.1'";
    std::string rechte = "CREATE USER " + konto + " IDENTIFIED BY 'planer';GRANT LOCK TABLES ON " +
                         name + ".* TO " + konto;
    ASSERT_EQ(vq::LeseZeilen(*sqx,
                             "SELECT LOWER(TABLE_NAME) AS t FROM information_schema.TABLES WHERE "
                             "TABLE_SCHEMA=DATABASE()",
                             [&] {
                                 const std::string t = sqx->gS("t");
                                 rechte +=
                                     ";GRANT SELECT, INSERT, DELETE" +
                                     std::string(t == "psr_projektstruktur" ? "" : ", UPDATE") +
                                     " ON " + name + "." + t + " TO " + konto;
                             }),
              "");
    ASSERT_EQ(eigener->admin(rechte), "");
    sqx->Fini();
    sqx->SetUser("planer");
    sqx->SetPassword("planer");
    ASSERT_EQ(sqx->Init(), "");
    vq::TfrmProjektStruktur* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(client->BetragSpeichern("1.2.4", "5", false, form));
    EXPECT_EQ(Gelesen(boxes.lines),
              std::vector<std::string>{
                  "Dem Benutzer der Datenbank fehlt ein Recht, das diese Änderung braucht. Es "
                  "wurde nichts gespeichert; bitte fragen Sie Ihren System-Administrator."});
    EXPECT_EQ(WieVorher(), "12");
    ASSERT_EQ(eigener->admin("DROP USER " + konto), "");
}

// The client on the shared test server behind a relay of the test's own, which can go silent
// (a VPN or cable break: nothing answers, nothing is closed); the client's connection waits a
// second and a half for an answer and for a connect.
class ClientSilentNetworkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { clienttest::EnsureApplication(); }
    void SetUp() override {
        std::string why;
        server = testsupport::MariaDbServer::fromEnvironment(why);
        if (!server) GTEST_SKIP() << why;
        relay = std::make_unique<testsupport::TcpRelay>(server->host, server->port);
        ASSERT_EQ(relay->error(), "");
        client = std::make_unique<ClientOnServer>(server->via("127.0.0.1", relay->port()));
        ASSERT_EQ(client->Start(), "");
        ASSERT_TRUE(boxes.lines.empty()) << boxes.lines.front();
        ASSERT_TRUE(
            testsupport::ShortenTimeouts(*client->dat->SQX1, std::chrono::milliseconds(1500)));
    }
    void TearDown() override {
        sqldrv::WaitNotice::setHandler(nullptr);
        if (relay) relay->resume();
        client.reset();
    }

    // A connection of the test's own to the client's database, past the relay.
    std::unique_ptr<sqldrv::MariaDbConnection> Direkt() {
        auto c = std::make_unique<sqldrv::MariaDbConnection>(
            server->settings(client->dat->SQX1->DbDatabase()));
        EXPECT_EQ(c->open(), "");
        return c;
    }

    testsupport::RecordingNotifier boxes;
    std::optional<testsupport::MariaDbServer> server;
    std::unique_ptr<testsupport::TcpRelay> relay;
    std::unique_ptr<ClientOnServer> client;
};

// The first column of the first row of a query on a connection of the test's own.
std::string Wert(sqldrv::Connection& c, const std::string& sql) {
    sqldrv::ResultSet rs;
    EXPECT_EQ(c.query(sql, rs), "") << sql;
    if (rs.recordCount() == 0) return {};
    rs.first();
    return rs.value(0).asText();
}

// A statement that the network holds back until the client gave up on it: the planner reads what
// is true. The client ends the lost session on the server as soon as it gives up, before it says
// anything, so a statement the network delivers later finds no session to run in: nothing of it
// is stored afterwards. Where the project table has transactions, the planner reads that nothing
// was stored. On a MyISAM table the statement may have reached the server before its session was
// ended, and an amount carries no mark of the change that wrote it: the planner reads that it is
// not known whether the amount was stored.
TEST_F(ClientSilentNetworkTest, AStatementTheNetworkDeliversLateIsNeverToldAsNothingStored) {
    std::unique_ptr<sqldrv::MariaDbConnection> direkt = Direkt();
    const std::string id = Wert(*direkt, "SELECT MIN(PSR_ID) FROM PSR_ProjektStruktur");
    ASSERT_NE(id, "");
    const std::string code =
        Wert(*direkt, "SELECT PSR_SEN FROM PSR_ProjektStruktur WHERE PSR_ID=" + id);
    const auto betrag = [&] {
        return Wert(*direkt, "SELECT PSR_Betrag FROM PSR_ProjektStruktur WHERE PSR_ID=" + id);
    };
    struct Fall {
        const char* engine;
        vq::TAenderungsErgebnis::Art art;
        const char* satz;
        const char* bild;
    } faelle[] = {
        {"InnoDB", vq::TAenderungsErgebnis::Art::Fehler,
         "Die Verbindung zum Datenbankserver ist während der Änderung abgebrochen. Es wurde "
         "nichts gespeichert; bitte versuchen Sie es noch einmal.",
         "W260Client-verbindung-nichts-gespeichert.png"},
        {"MyISAM", vq::TAenderungsErgebnis::Art::Ungewiss,
         "Die Verbindung zum Datenbankserver ist abgebrochen, während die Änderung lief; ob sie "
         "gespeichert wurde, ist nicht sicher. Bitte laden Sie die Anzeige neu und prüfen Sie die "
         "Änderung.",
         "W260Client-nicht-sicher.png"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.engine);
        ASSERT_EQ(
            direkt->execute("ALTER TABLE PSR_ProjektStruktur ENGINE=" + std::string(f.engine)), "");
        // The client sees the table's engine as it is now.
        client->dat->SQX1->Fini();
        ASSERT_EQ(client->dat->SQX1->Init(), "");
        ASSERT_TRUE(
            testsupport::ShortenTimeouts(*client->dat->SQX1, std::chrono::milliseconds(1500)));
        const std::string vorher = betrag();
        const std::string sitzung = client->ConnectionId();
        ASSERT_NE(sitzung, "");
        relay->holdFrom("UPDATE PSR_ProjektStruktur");
        const double alt = std::stod(vorher);
        const vq::TAenderungsErgebnis e =
            vq::PsrBetragAendern(*client->dat->SQX1, std::stoi(id), code, alt, alt + 1);
        EXPECT_EQ(e.eArt, f.art) << e.sText;
        EXPECT_EQ(vq::MeldungFuerBenutzer(e.sText).sText, f.satz);
        boxes.lines.clear();
        EXPECT_FALSE(vq::MeldeAenderung(e));
        ASSERT_EQ(boxes.lines.size(), 1u);
        clienttest::BoxPicture(boxes.lines[0], client->window.get(), f.bild);
        // The session was ended before the planner was told.
        EXPECT_EQ(Wert(*direkt,
                       "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + sitzung),
                  "0");
        relay->resume();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return Wert(*direkt,
                            "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" +
                                sitzung) == "0";
            },
            30000));
        EXPECT_EQ(std::stod(betrag()), alt);
    }
}

// The answer to the commit of a change that writes no log row (an amount, the cost types) never
// comes, the commit having gone through: the client tells, without ending, what is known. The
// cost types carry this change's time and user and are found stored; an amount carries no mark
// of its own, and whether it was stored is not known.
TEST_F(ClientSilentNetworkTest, ACommitWhoseAnswerIsLostIsToldByTheChangesOwnRows) {
    std::unique_ptr<sqldrv::MariaDbConnection> direkt = Direkt();
    vq::TSQX* sqx = client->dat->SQX1;
    const std::string id = Wert(*direkt, "SELECT MIN(PSR_ID) FROM PSR_ProjektStruktur");
    const std::string code =
        Wert(*direkt, "SELECT PSR_SEN FROM PSR_ProjektStruktur WHERE PSR_ID=" + id);
    const double alt =
        std::stod(Wert(*direkt, "SELECT PSR_Betrag FROM PSR_ProjektStruktur WHERE PSR_ID=" + id));
    vq::TRegelStand regel;
    ASSERT_EQ(
        vq::LeseZeilen(*sqx, "SELECT * FROM MSR_MasterRegeln WHERE MSR_Ebene=2 ORDER BY MSR_ID",
                       [&] {
                           if (regel.iId != 0) return;
                           regel.iId = sqx->gI("MSR_ID");
                           regel.iStruktur = sqx->gI("MSR_Nr_Struktur");
                           regel.iEbene = 2;
                           regel.iCode = sqx->gI("MSR_MST_IX");
                           regel.iParent = sqx->gI("MSR_MST_IX_Parent");
                           regel.iLfd = sqx->gI("MSR_Lfd");
                       }),
        "");
    const int k1 = std::stoi(Wert(*direkt,
                                  "SELECT MSR_IX_Kostenart FROM MSR_MasterRegeln WHERE "
                                  "MSR_ID=" +
                                      std::to_string(regel.iId)));
    const int k2 = std::stoi(Wert(*direkt,
                                  "SELECT MSR_IX_Kostenart2 FROM MSR_MasterRegeln WHERE "
                                  "MSR_ID=" +
                                      std::to_string(regel.iId)));
    const struct {
        const char* name;
        std::function<vq::TAenderungsErgebnis()> aenderung;
        vq::TAenderungsErgebnis::Art art;
    } faelle[] = {
        {"amount", [&] { return vq::PsrBetragAendern(*sqx, std::stoi(id), code, alt, alt + 1); },
         vq::TAenderungsErgebnis::Art::Ungewiss},
        {"cost types", [&] { return vq::KostenartenSpeichern(*sqx, regel, k1, k2, 31, 32); },
         vq::TAenderungsErgebnis::Art::Gespeichert},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        relay->resume();
        relay->silenceOnlyAfter("COMMIT");
        const vq::TAenderungsErgebnis e = f.aenderung();
        EXPECT_EQ(e.eArt, f.art) << e.sText;
        relay->resume();
    }
    EXPECT_EQ(
        std::stod(Wert(*direkt, "SELECT PSR_Betrag FROM PSR_ProjektStruktur WHERE PSR_ID=" + id)),
        alt + 1);
    EXPECT_EQ(Wert(*direkt, "SELECT MSR_IX_Kostenart2 FROM MSR_MasterRegeln WHERE MSR_ID=" +
                                std::to_string(regel.iId)),
              "32");
}

// A row under "Nicht im Katalog" removed while the network goes silent, on a MyISAM project
// table: the delete reached the server, its answer did not come back, and a delete leaves no mark
// of its own. The planner reads that it is not known whether it was stored, and the page, as the
// box says, shows the database again: the row as it is stored now and the sums with it.
TEST_F(ClientSilentNetworkTest, AfterANotKnownOutcomeTheRowsWithoutElementAreLoadedAgain) {
    std::unique_ptr<sqldrv::MariaDbConnection> direkt = Direkt();
    ASSERT_EQ(direkt->execute("ALTER TABLE PSR_ProjektStruktur ENGINE=MyISAM"), "");
    ASSERT_EQ(direkt->execute("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES "
                              "(900,'1.99',100),(901,'1.98',23.45)"),
              "");
    client->dat->SQX1->Fini();
    ASSERT_EQ(client->dat->SQX1->Init(), "");
    ASSERT_TRUE(testsupport::ShortenTimeouts(*client->dat->SQX1, std::chrono::milliseconds(1500)));
    // The page, loaded anew by the page change, shows the rows.
    client->ClickTab(0);
    client->ClickTab(1);
    vq::TfrmProjektStruktur* form = client->Projekt();
    ASSERT_NE(form, nullptr);
    QTreeView* view = form->ui()->VTree1;
    const auto abschnitt = [&] {
        std::vector<std::string> rows;
        for (int i = 0;; ++i) {
            const QModelIndex index = form->ViewIndexOhneElement(i);
            if (!index.isValid()) return rows;
            rows.push_back(index.data().toString().toStdString());
        }
    };
    ASSERT_EQ(abschnitt().size(), 2u);
    const QModelIndex zeile = form->ViewIndexOhneElement(1);
    view->expand(zeile.parent());
    view->scrollTo(zeile);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(zeile).center());
    ASSERT_NE(form->AktOhneElement(), nullptr);
    ASSERT_EQ(form->AktOhneElement()->oZeile.ID(), 900);

    // The network comes back once the planner is told.
    struct Wieder : testsupport::RecordingNotifier {
        testsupport::TcpRelay* relay = nullptr;
        void warning(const std::string& t, const std::string& x) override {
            RecordingNotifier::warning(t, x);
            relay->resume();
        }
    } meldungen;
    meldungen.relay = relay.get();
    meldungen.answer = true;
    relay->silenceAfter("DELETE FROM PSR_ProjektStruktur");
    QTest::mouseClick(form->ui()->btnAktivieren, Qt::LeftButton);
    os::setNotifier(&boxes);
    std::vector<std::string> warnungen;
    for (const std::string& l : meldungen.lines)
        if (l.rfind("W|", 0) == 0) warnungen.push_back(l);
    ASSERT_EQ(warnungen.size(), 1u);
    EXPECT_NE(vq::MeldungFuerBenutzer(warnungen[0].substr(warnungen[0].find('|', 2) + 1))
                  .sText.find("ob sie gespeichert wurde, ist nicht sicher"),
              std::string::npos)
        << warnungen[0];
    // The page shows the database again: the row is gone, and the sum is the stored one.
    EXPECT_EQ(Wert(*direkt, "SELECT COUNT(*) FROM PSR_ProjektStruktur WHERE PSR_ID=900"), "0");
    EXPECT_EQ(abschnitt().size(), 1u);
    const std::string summe = form->ui()->vqm_EDC_7->Editor()->text().toStdString();
    std::string cents;
    for (char c : summe.substr(0, summe.find(" €")))
        if (c != '.' && c != ',') cents += c;
    EXPECT_EQ(cents, Wert(*direkt,
                          "SELECT CAST(ROUND(SUM(PSR_Betrag)*100) AS SIGNED) FROM "
                          "PSR_ProjektStruktur"))
        << summe;
}

// The network holds the change's log row on its way, after the change itself was written to
// tables without transactions, until the client gave up on it; the client can connect anew. The
// client ends the lost session before it concludes anything, looks for the row by its values
// and writes it where it did not get in: the planner reads nothing but success, and the held row
// never arrives as a second one.
TEST_F(ClientSilentNetworkTest, ALogRowHeldOnItsWayIsLookedForAndWrittenOnce) {
    std::unique_ptr<sqldrv::MariaDbConnection> direkt = Direkt();
    ASSERT_EQ(direkt->execute("ALTER TABLE PSR_ProjektStruktur ENGINE=MyISAM"), "");
    ASSERT_EQ(direkt->execute("ALTER TABLE SYL_Logging ENGINE=MyISAM"), "");
    ASSERT_EQ(direkt->execute("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES "
                              "(900,'1.99',100)"),
              "");
    client->dat->SQX1->Fini();
    ASSERT_EQ(client->dat->SQX1->Init(), "");
    ASSERT_TRUE(testsupport::ShortenTimeouts(*client->dat->SQX1, std::chrono::milliseconds(1500)));
    const std::string sitzung = client->ConnectionId();
    const std::string logVorher = Wert(*direkt, "SELECT COUNT(*) FROM SYL_Logging");
    relay->holdOnlyFrom("INSERT INTO SYL_Logging");
    const vq::TAenderungsErgebnis e =
        vq::PsrElementEntfernen(*client->dat->SQX1, vq::TPsrCode("1.99", 100, 0, "", 900));
    EXPECT_EQ(e.eArt, vq::TAenderungsErgebnis::Art::Gespeichert) << e.sText;
    EXPECT_EQ(
        Wert(*direkt, "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + sitzung),
        "0");
    relay->resume();
    EXPECT_EQ(Wert(*direkt, "SELECT COUNT(*) FROM PSR_ProjektStruktur WHERE PSR_ID=900"), "0");
    EXPECT_EQ(Wert(*direkt,
                   "SELECT COUNT(*) FROM SYL_Logging WHERE SYL_Aktion='DEL' AND "
                   "SYL_Record_ID=900"),
              "1");
    EXPECT_EQ(std::stoi(Wert(*direkt, "SELECT COUNT(*) FROM SYL_Logging")),
              std::stoi(logVorher) + 1);
}

// A planner's network goes silent in the middle of a change, after the change's locking read
// (on InnoDB tables its group, on MyISAM tables the tables themselves): the lost session holds
// nobody out once its planner is told, whether the network comes back for a new connection
// (the client ends the session at once) or stays silent (the server ends a session idle in the
// middle of a change within the client's answer time). Another planner then moves a rule of the
// same group without waiting.
TEST_F(ClientSilentNetworkTest, ALostSessionHoldsNobodyOutOnceItsPlannerIsTold) {
    std::unique_ptr<sqldrv::MariaDbConnection> direkt = Direkt();
    const struct {
        const char* name;
        const char* engine;
        bool stillBleibt;  // the network stays silent for the client
    } faelle[] = {
        {"InnoDB, network back", "InnoDB", false},
        {"InnoDB, network silent", "InnoDB", true},
        {"MyISAM, network back", "MyISAM", false},
        {"MyISAM, network silent", "MyISAM", true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        relay->resume();
        for (const char* t : {"MSR_MasterRegeln", "SYL_Logging"})
            ASSERT_EQ(direkt->execute(std::string("ALTER TABLE ") + t + " ENGINE=" + f.engine), "");
        client->dat->SQX1->Fini();
        ASSERT_EQ(client->dat->SQX1->Init(), "");
        ASSERT_TRUE(
            testsupport::ShortenTimeouts(*client->dat->SQX1, std::chrono::milliseconds(1500)));
        vq::TSQX* sqx = client->dat->SQX1;
        // Two neighbours of a group of the demo catalogue, as the planner loaded them.
        std::vector<vq::TRegelStand> gruppe;
        ASSERT_EQ(vq::LeseZeilen(*sqx,
                                 "SELECT * FROM MSR_MasterRegeln WHERE MSR_Ebene=2 AND "
                                 "MSR_MST_IX_Parent=1 ORDER BY MSR_Lfd, MSR_ID",
                                 [&] {
                                     vq::TRegelStand r;
                                     r.iId = sqx->gI("MSR_ID");
                                     r.iStruktur = sqx->gI("MSR_Nr_Struktur");
                                     r.iEbene = 2;
                                     r.iCode = sqx->gI("MSR_MST_IX");
                                     r.iParent = 1;
                                     r.iLfd = sqx->gI("MSR_Lfd");
                                     r.sText = sqx->gS("MSR_Text");
                                     gruppe.push_back(r);
                                 }),
                  "");
        ASSERT_GE(gruppe.size(), 3u);
        const std::string sitzung = client->ConnectionId();
        if (f.stillBleibt)
            relay->silenceAfter("MSR_MasterRegeln WHERE");
        else
            relay->holdOnlyFrom("UPDATE MSR_MasterRegeln");
        const vq::TAenderungsErgebnis e = vq::RegelVerschieben(*sqx, gruppe[1], gruppe[0]);
        EXPECT_FALSE(e.Ok()) << e.sText;
        // The planner is told: the lost session is gone from the server.
        EXPECT_EQ(Wert(*direkt,
                       "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + sitzung),
                  "0");
        // Another planner on a connection of its own moves in the same group at once.
        vq::TComponent owner2{nullptr};
        auto* login2 = new vq::TUserLogin(&owner2);
        login2->SetDbType("MYSQL");
        login2->SetDbServer(server->host);
        login2->SetDbPort(static_cast<int>(server->port));
        login2->SetDbDatabase(sqx->DbDatabase());
        login2->SetUser(server->user);
        login2->SetPassword(server->password);
        auto* sqx2 = new vq::TSQX(&owner2);
        sqx2->SetUserLogin(login2);
        ASSERT_EQ(sqx2->Init(), "");
        // Waiting for a lock the lost session held would end this move as "gesperrt".
        ASSERT_TRUE(testsupport::ShortenTimeouts(*sqx2, std::chrono::milliseconds(1500)));
        const vq::TAenderungsErgebnis anderer = vq::RegelVerschieben(*sqx2, gruppe[2], gruppe[1]);
        EXPECT_TRUE(anderer.Ok()) << anderer.sText;
        sqx2->Fini();
        owner2.DestroyComponents();
    }
}

// A page load on the silent network (the project page reads the project and the catalogue)
// waits for its first statement, with the busy cursor and its window painted meanwhile, and then
// says once that the server does not answer. Once the network is back the window answers and the
// pages show the data again.
TEST_F(ClientSilentNetworkTest, ALoadWaitsWithTheBusyCursorOnceAndTheClientWorksWhenTheNetIsBack) {
    const int nodes = client->MasterNodes();
    ASSERT_GT(nodes, 0);
    vq::InstallDbBusyWait();
    int paintsWhileWaiting = 0;
    struct PaintWatch : QObject {
        int* paints = nullptr;
        bool eventFilter(QObject*, QEvent* e) override {
            const QCursor* cursor = QApplication::overrideCursor();
            if (e->type() == QEvent::Paint && cursor && cursor->shape() == Qt::WaitCursor)
                ++*paints;
            return false;
        }
    } watch;
    watch.paints = &paintsWhileWaiting;

    relay->silence();
    const int before = relay->connections();
    qApp->installEventFilter(&watch);
    client->ClickTab(1);
    qApp->removeEventFilter(&watch);
    EXPECT_GT(paintsWhileWaiting, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The server that did not answer is asked once: no second wait for a connect.
    EXPECT_EQ(relay->connections(), before);
    EXPECT_EQ(Gelesen(boxes.lines),
              std::vector<std::string>{
                  "Der Datenbankserver antwortet nicht. Bitte versuchen Sie es in einem Augenblick "
                  "noch einmal; gelingt es weiterhin nicht, fragen Sie Ihren "
                  "System-Administrator."});
    ASSERT_NE(client->Projekt(), nullptr);
    EXPECT_EQ(client->Projekt()->Psr()->Count(), 0);

    relay->resume();
    boxes.lines.clear();
    client->ClickTab(0);
    EXPECT_EQ(client->MasterNodes(), nodes);
    client->ClickTab(1);
    EXPECT_GT(client->Projekt()->Psr()->Count(), 0);
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
}

// A move on tables of both kinds (the rules without transactions, the log with them) whose
// answer the network keeps: the planner is told that it is not known whether it was stored once
// the client has given up on the answer and on one connect to end the lost session; the page
// then loads again, as the box says, and tries the server once more.
TEST_F(ClientSilentNetworkTest, AnUncertainMoveIsToldBeforeThePageTriesTheServerAgain) {
    std::unique_ptr<sqldrv::MariaDbConnection> direkt = Direkt();
    ASSERT_EQ(direkt->execute("ALTER TABLE MSR_MasterRegeln ENGINE=MyISAM"), "");
    vq::TSQX* sqx = client->dat->SQX1;
    sqx->Fini();
    ASSERT_EQ(sqx->Init(), "");
    ASSERT_TRUE(testsupport::ShortenTimeouts(*sqx, std::chrono::milliseconds(1500)));
    vq::TfrmMasterStruktur* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(client->RegelWaehlen("1.1.1", "20", form));
    // The connects made by the time each box shows.
    struct Zaehler : testsupport::RecordingNotifier {
        testsupport::TcpRelay* relay = nullptr;
        std::vector<int> verbindungen;
        void warning(const std::string& t, const std::string& x) override {
            RecordingNotifier::warning(t, x);
            verbindungen.push_back(relay->connections());
        }
    } meldungen;
    meldungen.relay = relay.get();
    const int vorher = relay->connections();
    relay->silenceAfter("UPDATE MSR_MasterRegeln");
    QTest::mouseClick(form->ui()->btnRunter, Qt::LeftButton);
    os::setNotifier(&boxes);
    ASSERT_GE(meldungen.lines.size(), 2u);
    EXPECT_EQ(Gelesen(meldungen.lines).front(),
              "Die Verbindung zum Datenbankserver ist abgebrochen, während die Änderung lief; ob "
              "sie gespeichert wurde, ist nicht sicher. Bitte laden Sie die Anzeige neu und prüfen "
              "Sie die Änderung.");
    EXPECT_EQ(meldungen.verbindungen.front(), vorher + 1);
    EXPECT_EQ(relay->connections(), vorher + 2);
}

// The server of the test's own restarts while the client stays open: while it is down, each page
// says once that the server cannot be reached (not an empty page in silence, not the same
// sentence twice); once it is back, the pages show the data again.
class ClientServerRestartTest : public testsupport::PrivateServerSuite {
protected:
    static void SetUpTestSuite() {
        clienttest::EnsureApplication();
        Start();
    }
    void SetUp() override {
        ServerDa();
        if (!Weiter()) return;
        client = std::make_unique<ClientOnServer>(*eigener->server);
        ASSERT_EQ(client->Start(), "");
    }
    void TearDown() override {
        client.reset();
        if (eigener) eigener->resume();
    }

    testsupport::RecordingNotifier boxes;
    std::unique_ptr<ClientOnServer> client;
};

TEST_F(ClientServerRestartTest, PagesSayOnceThatTheServerIsDownAndShowTheDataWhenItIsBack) {
    const int nodes = client->MasterNodes();
    ASSERT_GT(nodes, 0);
    const std::string kNichtErreichbar =
        "Die Verbindung zum Datenbankserver ist abgebrochen und lässt sich zurzeit nicht wieder "
        "aufbauen. Bitte versuchen Sie es in einem Augenblick noch einmal; gelingt es weiterhin "
        "nicht, fragen Sie Ihren System-Administrator.";

    ASSERT_EQ(eigener->halt(), "");
    client->Aktualisieren();
    EXPECT_EQ(client->MasterNodes(), 0);
    EXPECT_EQ(Gelesen(boxes.lines), std::vector<std::string>{kNichtErreichbar});
    // The project page reads the project and the catalogue: one sentence for both.
    client->ClickTab(1);
    EXPECT_EQ(Gelesen(boxes.lines), (std::vector<std::string>{kNichtErreichbar, kNichtErreichbar}));
    EXPECT_EQ(client->Projekt()->Psr()->Count(), 0);

    ASSERT_EQ(eigener->resume(), "");
    boxes.lines.clear();
    client->ClickTab(0);
    EXPECT_EQ(client->MasterNodes(), nodes);
    client->ClickTab(1);
    EXPECT_GT(client->Projekt()->Psr()->Count(), 0);
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
}

// What a page shows after a load that failed, and that it comes back. The master page: a rule
// with rules below it is marked, "&Aktualisieren" while the server is down leaves its tree and
// both lists empty and no rule button enabled; once the server is back, "&Aktualisieren" shows
// the same rule with its rules, the buttons at hand. The project page, reached while the server
// is down: no tree rows, no amount and no sum ("0,00 €" would be a sum of nothing), no change
// button; once it is back, a page change shows the project with its sum.
TEST_F(ClientServerRestartTest, APageLoadedInVainShowsNothingAndActsOnNothingUntilTheServerIsBack) {
    // The element and the rule the planner marked last, kept in the pages' tree states.
    client->ClickTab(1);
    vq::TfrmProjektStruktur* projekt = client->Projekt();
    ASSERT_NE(projekt, nullptr);
    projekt->ui()->VTree1->setCurrentIndex(projekt->ViewIndexOfCode("1.2.4"));
    ASSERT_NE(projekt->AktNode(), nullptr);
    client->ClickTab(0);
    vq::TfrmMasterStruktur* master = client->Master();
    ASSERT_NE(master, nullptr);
    Ui::frmMasterStruktur* m = master->ui();
    m->VTree1->setCurrentIndex(master->TreeModel()->IndexOfCode("1.1"));
    ASSERT_GT(master->dxMemData1()->recordCount(), 1);
    const std::vector<QPushButton*> regelKnoepfe = {m->btnNeu, m->btnLoeschen, m->btnRunter};
    const auto frei = [](const std::vector<QPushButton*>& knoepfe) {
        std::vector<bool> out;
        for (QPushButton* b : knoepfe) out.push_back(b->isEnabled());
        return out;
    };
    ASSERT_EQ(frei(regelKnoepfe), std::vector<bool>(3, true));

    ASSERT_EQ(eigener->halt(), "");
    client->Aktualisieren();
    EXPECT_EQ(m->VTree1->model()->rowCount(), 0);
    EXPECT_EQ(m->cxGrid1->model()->rowCount(), 0);
    EXPECT_EQ(m->cxGrid2->model()->rowCount(), 0);
    EXPECT_EQ(frei(regelKnoepfe), std::vector<bool>(3, false));
    EXPECT_FALSE(m->btnHoch->isEnabled());
    EXPECT_EQ(m->vqm_EDT_MSE_Code1->VqmText(), "");
    EXPECT_EQ(boxes.lines.size(), 1u);
    clienttest::Picture(*client->window, "W260Client-masterstruktur-nicht-geladen.png");

    ASSERT_EQ(eigener->resume(), "");
    client->Aktualisieren();
    EXPECT_GT(m->VTree1->model()->rowCount(), 0);
    EXPECT_EQ(m->vqm_EDT_MSE_Code1->VqmText().trimmed(), "1.1");
    EXPECT_GT(m->cxGrid1->model()->rowCount(), 1);
    EXPECT_EQ(frei(regelKnoepfe), std::vector<bool>(3, true));

    ASSERT_EQ(eigener->halt(), "");
    client->ClickTab(1);
    projekt = client->Projekt();
    ASSERT_NE(projekt, nullptr);
    Ui::frmProjektStruktur* p = projekt->ui();
    EXPECT_EQ(p->VTree1->model()->rowCount(), 0);
    EXPECT_EQ(p->vqm_EDC_7->Editor()->text(), "");
    EXPECT_EQ(p->vqm_EDC_1->Editor()->text(), "");
    EXPECT_FALSE(p->btnAktivieren->isEnabled());
    EXPECT_FALSE(p->btnAendern->isEnabled());
    clienttest::Picture(*client->window, "W260Client-projektstruktur-nicht-geladen.png");

    ASSERT_EQ(eigener->resume(), "");
    client->ClickTab(0);
    client->ClickTab(1);
    projekt = client->Projekt();
    p = projekt->ui();
    EXPECT_GT(p->VTree1->model()->rowCount(), 0);
    ASSERT_NE(projekt->AktNode(), nullptr);
    EXPECT_EQ(projekt->AktNode()->Code(), "1.2.4");
    EXPECT_TRUE(p->vqm_EDC_7->Editor()->text().endsWith("€"))
        << p->vqm_EDC_7->Editor()->text().toStdString();
    EXPECT_NE(p->vqm_EDC_7->Editor()->text(), "0,00 €");
    EXPECT_TRUE(p->btnAktivieren->isEnabled());
    EXPECT_TRUE(p->btnAendern->isEnabled());
}

}  // namespace

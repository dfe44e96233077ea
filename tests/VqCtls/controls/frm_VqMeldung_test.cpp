#include "frm_VqMeldung.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "TIniFile.h"
#include "Tvqm_EDT_.h"
#include "cprg_FormSaver.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_Rpc_Client.h"
#include "pas_ParamRpc.h"
#include "qt_app.h"
#include "temp_dir.h"
#include "test_values.h"

namespace vq {
namespace {

TEST(VqMeldung, ShownAfterAnErrorOrAServerMessage) {
    struct Case {
        bool fehler;
        const char* text;
        bool shown;
    };
    for (const Case& c : {Case{false, "", false}, Case{false, "Report fehlt", true},
                          Case{true, "", true}, Case{true, "x", true}})
        EXPECT_EQ(VqMeldungZeigen(c.fehler, c.text), c.shown) << c.fehler << c.text;
}

TEST(VqMeldung, TextsOfTheDocumentEachAfterABlank) {
    TParamRpc doc;
    doc.Pr_Response()->SetRc_Text("Report QEB91 nicht gefunden.");
    doc.Pr_Response()->SetRc_Time(testsupport::dt(2026, 12, 13, 9, 5, 7));
    doc.Pr_Methode()->SetRm_Methode("QEB91");
    doc.Pr_Methode()->SetRm_ReportName("QEB91.fr3");
    doc.Pr_Methode()->SetRm_ViewerModus("VIEWER");
    doc.Pr_Filter()->SetRf_Filter("Ebene=2");
    doc.Pr_Filter()->SetRf_DatumAnf(testsupport::dt(2026, 1, 1));
    using Texts = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(VqMeldungTexte(&doc), (Texts{{"vqm_EDT_1", " Report QEB91 nicht gefunden."},
                                           {"vqm_EDT_2", " QEB91"},
                                           {"vqm_EDT_3", " QEB91.fr3"},
                                           {"vqm_EDT_4", " Ebene=2"},
                                           {"vqm_EDT_5", " 01.01.2026 00:00:00"},
                                           {"vqm_EDT_6", " "},  // no date set
                                           {"vqm_EDT_7", " "},
                                           {"vqm_EDT_8", " VIEWER"},
                                           {"vqm_EDT_9", " 13.12.2026 09:05:07"}}));
    for (const auto& [name, text] : VqMeldungTexte(nullptr)) EXPECT_EQ(text, " ") << name;
}

// The dialog as a user meets it: shown for a message, closed with Return or Escape, filled
// again at each showing; its geometry goes to the per-user input file.
// A login component whose per-user file lies in a folder of its own, and a report-server
// client whose last request the dialog shows.
struct MeldungFixture {
    MeldungFixture() {
        testsupport::qtApp();
        login = new TUserLogin(&owner);
        login->SetDirTemp(tmp.path());
        rpc = new TRpcClient(&owner);
    }
    testsupport::TempDir tmp;
    TComponent owner{nullptr};
    TUserLogin* login = nullptr;
    TRpcClient* rpc = nullptr;
};

TEST(TfrmVqMeldung, ShowsTheLastRequestAndClosesWithTheKeyboard) {
    MeldungFixture f;
    TUserLogin* login = f.login;
    TRpcClient* rpc = f.rpc;
    TParamRpc* doc = rpc->ParamRpc();

    auto dlg = std::make_unique<TfrmVqMeldung>(login);
    EXPECT_EQ(dlg->windowTitle(), "Programm-Rückmeldung");
    EXPECT_EQ(dlg->findChild<QGroupBox*>("GroupBox1")->title(), "Meldung");
    EXPECT_EQ(dlg->findChild<QGroupBox*>("GroupBox2")->title(), "Details");
    EXPECT_GE(dlg->minimumWidth(), 470);
    // Nine output fields of the field-control kit, in the output colour, managed by VQM_1.
    const std::vector<std::pair<const char*, const char*>> felder = {
        {"vqm_EDT_1", "Text : "},   {"vqm_EDT_2", "Methode : "},  {"vqm_EDT_3", "Bericht : "},
        {"vqm_EDT_4", "Filter : "}, {"vqm_EDT_5", "Beginn : "},   {"vqm_EDT_6", "Ende : "},
        {"vqm_EDT_7", "Stichtag : "}, {"vqm_EDT_8", "Modus : "},
        {"vqm_EDT_9", "Datum, Uhrzeit : "}};
    for (const auto& [name, caption] : felder) {
        auto* c = dlg->findChild<Tvqm_EDT_*>(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->CaptionLabel()->text().toStdString(), caption);
        EXPECT_EQ(c->VQM(), dlg->VQM_1());
        EXPECT_TRUE(c->Editor()->isReadOnly());
        EXPECT_EQ(c->StateColorVqm(), 13160660) << name;
    }

    // A request that succeeded without a message shows nothing (a modal dialog would block).
    dlg->ShowServerResponse(rpc, false);
    EXPECT_EQ(dlg->RpcClient(), nullptr);

    struct Step {
        std::string text;
        bool fehler;
        Qt::Key key;
    };
    const Step steps[] = {{"Report QEB94 nicht gefunden.", false, Qt::Key_Return},
                          {"", true, Qt::Key_Escape}};
    int inside = 0;  // where the dialog's inside was left: what its saver keeps
    for (const Step& s : steps) {
        doc->Pr_Response()->SetRc_Text(s.text);
        doc->Pr_Methode()->SetRm_Methode("QEB94");
        QString seen, date, button;
        bool visible = false;
        QTimer::singleShot(0, [&] {
            visible = dlg->isVisible();
            seen = dlg->FeldText("vqm_EDT_1");
            date = dlg->FeldText("vqm_EDT_5");
            button = dlg->findChild<QPushButton*>("Button1")->text();
            dlg->move(30, 40);
            inside = dlg->geometry().x();
            QTest::keyClick(dlg.get(), s.key);
        });
        dlg->ShowServerResponse(rpc, s.fehler);
        EXPECT_TRUE(visible);
        EXPECT_EQ(seen.toStdString(), " " + s.text);
        EXPECT_EQ(date, " ");
        EXPECT_EQ(button, "Schließen");
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->FeldText("vqm_EDT_2"), " QEB94");
    }
    dlg.reset();
    TIniFile ini(login->GetDirIniInpFile(""));
    EXPECT_EQ(ini.ReadString("frmVqMeldung", "Left", ""), std::to_string(inside));
    EXPECT_EQ(ini.ReadString("frmVqMeldung", "WindowState", ""), "0");
}

// The first time the dialog opens centred on its window, not where a never-shown dialog stood.
// A database error reads as the client's boxes say it: the German sentence whole, the
// database's own line closed below it until the planner opens it, from the mouse or the
// keyboard. That holds for the answer of a server that says it so (the line behind
// " Details: ") and for a bare line from one that passes it on as it is.
TEST(TfrmVqMeldung, OpensCentredTheFirstTimeAndShowsTheDetailsOnRequest) {
    MeldungFixture f;
    TUserLogin* login = f.login;
    TRpcClient* rpc = f.rpc;
    // Made at the start and freed without being opened: nothing is stored for it.
    std::make_unique<TfrmVqMeldung>(login).reset();
    EXPECT_EQ(TIniFile(login->GetDirIniInpFile("")).ReadString("frmVqMeldung", "Left", "-"), "-");

    QWidget main;
    main.setGeometry(60, 50, 700, 500);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    auto dlg = std::make_unique<TfrmVqMeldung>(login, &main);
    const std::string zeile =
        "APPLOG;20261214101010;/opt/w260/bin/W260Repo;1.0.0.0;14.12.2026 10:10:10;PC01;"
        "dede_VQ_SQX_ADOMDB;TSQY_ADOMDB.QueryOpen;no such table: MSR_MasterRegeln bei SQL:SELECT "
        "* FROM MSR_MasterRegeln WHERE MSR_Nr_Struktur=1 ORDER BY MSR_Ebene,MSR_MST_IX_Parent,"
        "MSR_Lfd;";
    const std::string satz =
        "Die Datenbank hat einen Fehler gemeldet. Ihre Meldung steht unter „Details“; bitte "
        "geben Sie sie bei einer Rückfrage an Ihren System-Administrator weiter.";
    struct Gesehen {
        QPoint mitte;
        QString text, details, knopf, knopfOffen;
        bool offen = true, sichtbar = false, offenNachKlick = false, perTab = false,
             zuNachTaste = false;
        int hoeher = 0;
    };
    for (const std::string& antwort : {satz + " Details: " + zeile, zeile}) {
        SCOPED_TRACE(antwort.substr(0, 40));
        rpc->ParamRpc()->Pr_Response()->SetRc_Text(antwort);
        Gesehen g;
        QTimer::singleShot(0, [&] {
            g.mitte = dlg->geometry().center();
            g.text = dlg->MeldungsText();
            g.details = dlg->DetailsText();
            g.offen = dlg->DetailsOffen();
            auto* knopf = dlg->findChild<QPushButton*>("btnDetails");
            g.sichtbar = knopf->isVisible();
            g.knopf = knopf->text();
            const int vorher = dlg->height();
            QTest::mouseClick(knopf, Qt::LeftButton);
            g.offenNachKlick =
                dlg->DetailsOffen() && dlg->findChild<QWidget*>("memDetails")->isVisible();
            g.hoeher = dlg->height() - vorher;
            g.knopfOffen = knopf->text();
            // Tab reaches the button from "Schließen", and Space closes the details again.
            dlg->findChild<QPushButton*>("Button1")->setFocus();
            for (int i = 0; i < 20 && dlg->focusWidget() && dlg->focusWidget() != knopf; ++i)
                QTest::keyClick(dlg->focusWidget(), Qt::Key_Tab);
            g.perTab = dlg->focusWidget() == knopf;
            QTest::keyClick(knopf, Qt::Key_Space);
            g.zuNachTaste = !dlg->DetailsOffen();
            dlg->close();
        });
        dlg->ShowServerResponse(rpc, true);
        EXPECT_LE((g.mitte - main.geometry().center()).manhattanLength(), 40)
            << g.mitte.x() << "," << g.mitte.y();
        EXPECT_EQ(g.text.toStdString(), satz);
        EXPECT_EQ(g.details.toStdString(), zeile);
        EXPECT_FALSE(g.offen);
        EXPECT_TRUE(g.sichtbar);
        EXPECT_EQ(g.knopf.remove('&'), "Details einblenden");
        EXPECT_TRUE(g.offenNachKlick);
        EXPECT_GT(g.hoeher, 0);
        EXPECT_EQ(g.knopfOffen.remove('&'), "Details ausblenden");
        EXPECT_TRUE(g.perTab);
        EXPECT_TRUE(g.zuNachTaste);
    }

    // A message without details has no button for them.
    rpc->ParamRpc()->Pr_Response()->SetRc_Text("Report QEB91 nicht gefunden.");
    bool knopf = true;
    QTimer::singleShot(0, [&] {
        knopf = dlg->findChild<QPushButton*>("btnDetails")->isVisible();
        dlg->close();
    });
    dlg->ShowServerResponse(rpc, true);
    EXPECT_FALSE(knopf);
    EXPECT_EQ(dlg->MeldungsText(), "Report QEB91 nicht gefunden.");
    EXPECT_EQ(dlg->DetailsText(), "");
}

}  // namespace
}  // namespace vq

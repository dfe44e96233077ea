// The workbook side of the report server: memory-table fields from descriptors, the template
// finder, the library names, and the workbook object on the real Qel103 loaded from a program
// folder, read back with openpyxl.
#include "pas_QEL_XLS_Call.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cmod_MemData.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "mem_table.h"
#include "pas_QEL_DLLType.h"
#include "recorders.h"
#include "repo_fixture.h"

namespace {

using repotest::FileThere;
using testsupport::TempDir;

TEST(KbmDefineFields, DescriptorLettersGiveTypesAndSizes) {
    report::MemTable t;
    vq::KbmDefineFields(&t, "A,B;B,C80;C,S12;D,D;E,F;F,R;G,I;H,M;K,X9;L;");
    struct Want {
        const char* name;
        vq::TFieldType type;
        int size;
    };
    const Want want[] = {{"A", vq::TFieldType::ftBoolean, 0}, {"B", vq::TFieldType::ftString, 80},
                         {"C", vq::TFieldType::ftString, 12}, {"D", vq::TFieldType::ftDateTime, 0},
                         {"E", vq::TFieldType::ftFloat, 0},   {"F", vq::TFieldType::ftFloat, 0},
                         {"G", vq::TFieldType::ftInteger, 0}, {"H", vq::TFieldType::ftMemo, 0},
                         {"K", vq::TFieldType::ftString, 0},  {"L", vq::TFieldType::ftString, 0}};
    ASSERT_EQ(t.fieldCount(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(t.fieldDef(i).name, want[i].name);
        EXPECT_EQ(t.fieldDef(i).type, want[i].type);
        EXPECT_EQ(t.fieldDef(i).size, want[i].size);
    }
    // A text field keeps its size in characters.
    t.open();
    t.append();
    t.setField("B", std::string(100, 'y'));
    t.setField("C", "Äußerst lange Kette");
    t.post();
    EXPECT_EQ(t.field("B").asText().size(), 80u);
    EXPECT_EQ(t.field("C").asText(), "Äußerst lang");

    // New definitions replace the old ones and leave the table closed and empty.
    vq::KbmDefineFields(&t, "X,I");
    EXPECT_EQ(t.fieldCount(), 1);
    EXPECT_FALSE(t.active());
    vq::KbmDefineFields(&t, "");
    EXPECT_EQ(t.fieldCount(), 0);
}

TEST(QelDll, LibraryNamesAndTemplateFinder) {
    EXPECT_EQ(vq::QelDllFileName(4), "Qel103.dll");
    EXPECT_EQ(vq::QelDllFileName(3), "Qel101.dll");
    EXPECT_EQ(vq::QelDllFileName(20001), "Qel102.dll");

    TempDir tmp;
    std::filesystem::create_directories(tmp.path() + "out");
    tmp.write("MAPPE.xlsx", "x");
    tmp.write("mappe.XLSM", "x");  // found without regard to case, and .xlsm first
    vq::TXlsFileMuster m(tmp.path(), tmp.path() + "out", "MAPPE");
    ASSERT_TRUE(m.Execute());
    EXPECT_EQ(m.FullPathMuster(), tmp.path() + "mappe.XLSM");
    EXPECT_EQ(m.FullPathFile(), tmp.path() + "out/MAPPE_0001.xlsm");

    // Younger outputs keep their numbers, older ones (5 seconds) are swept.
    std::string young = tmp.write("out/MAPPE_0001.xlsm", "y");
    std::string old = tmp.write("out/MAPPE_0002.xlsm", "o");
    testsupport::ageFile(old, 10);
    ASSERT_TRUE(m.Execute());
    EXPECT_EQ(m.FullPathFile(), tmp.path() + "out/MAPPE_0002.xlsm");
    EXPECT_EQ(testsupport::readFile(young), "y");
    EXPECT_EQ(testsupport::readFile(old), "");  // swept, and the name reserved anew (empty)

    vq::TXlsFileMuster none(tmp.path(), tmp.path(), "FEHLT");
    EXPECT_FALSE(none.Execute());
    EXPECT_EQ(none.FullPathMuster(), "");
    EXPECT_EQ(none.FullPathFile(), "");
}

// A program folder (with or without the library), the report folder of the source tree and an
// output folder, on a database component whose login names them.
class XlsCallTest : public ::testing::Test {
protected:
    void Setup(bool withLibrary, const std::string& reports) {
        if (withLibrary) repotest::CopyFile(QEL103_LIBRARY, tmp.path() + "Qel103.so");
        std::filesystem::create_directories(tmp.path() + "out");
        login = new vq::TUserLogin(&owner);
        login->SetProgramPath(tmp.path() + "W260Repo");
        login->SetDirRepo("$" + reports);
        login->SetDirTemp("$" + tmp.path() + "out/");
        sqx = new vq::TSQX(&owner);
        sqx->SetUserLogin(login);
    }
    std::string CellsOf(const std::string& book) {
        auto r = repotest::Python(
            "import openpyxl\n"
            "ws=openpyxl.load_workbook('" +
            book +
            "').worksheets[0]\n"
            "print('|'.join(str(c) for row in ws.iter_rows(values_only=True)"
            " for c in row if c is not None))\n");
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        return r.stdoutText;
    }

    TempDir tmp;
    vq::TComponent owner{nullptr};
    vq::TUserLogin* login = nullptr;
    vq::TSQX* sqx = nullptr;
    testsupport::RecordingNotifier notifier;
};

TEST_F(XlsCallTest, MissingLibraryIsReportedNotIgnored) {
    Setup(false, std::string(W260_REPORTS_DIR) + "/");
    ASSERT_TRUE(repotest::TemplatesIn(std::string(W260_REPORTS_DIR) + "/", {"QEB91.xlsx"}));
    auto xls = vq::TXlsCall::CreateEx(sqx, "QEB91");
    EXPECT_EQ(xls->ErrorText(), "Plugin \"QEL103.DLL\" nicht installiert.");
    ASSERT_EQ(notifier.lines.size(), 1u);
    EXPECT_EQ(notifier.lines[0], "W||Plugin \"QEL103.DLL\" nicht installiert.");
    xls->PokeSByName("CODE", "1");  // does nothing
    EXPECT_EQ(xls->IndexOf("CODE"), -1);
    EXPECT_EQ(xls->Close(), "Plugin \"QEL103.DLL\" nicht installiert.");
    EXPECT_TRUE(repotest::FilesIn(tmp.path() + "out").empty());
}

TEST_F(XlsCallTest, MissingTemplateIsReported) {
    Setup(true, tmp.path());
    auto xls = vq::TXlsCall::CreateEx(sqx, "QEB91");
    EXPECT_EQ(xls->ErrorText(),
              "Berichtsvorlage \"" + tmp.path() + "QEB91.xlsx\" ist nicht vorhanden.");
    EXPECT_EQ(xls->XlsDatei(), "");
    EXPECT_FALSE(xls->Close().empty());
}

TEST_F(XlsCallTest, WorkbookIsFilledSavedAndRemembered) {
    const std::string reports = std::string(W260_REPORTS_DIR) + "/";
    ASSERT_TRUE(repotest::TemplatesIn(reports, {"QEB91.xlsx", "QEB91.ini"}));
    Setup(true, reports);
    vq::TXlsCall::ForgetLastWrittenWorkbook();
    auto xls = vq::TXlsCall::CreateEx(sqx, "QEB91");
    ASSERT_EQ(xls->ErrorText(), "");
    EXPECT_EQ(xls->MusterDatei(), reports + "QEB91.xlsx");
    EXPECT_EQ(xls->XlsDatei(), tmp.path() + "out/QEB91_0001.xlsx");
    EXPECT_GE(xls->IndexOf("TEXT1"), 0);
    xls->CreateNeueZeile(4);
    xls->PokeSByName("CODE", "7.3");
    xls->PokeSByName("TEXT1", "Grüße aus dem Test");
    xls->PokeIByName("CODE1", 7);
    EXPECT_EQ(xls->Close(), "");
    EXPECT_EQ(vq::TXlsCall::LastWrittenWorkbook(), xls->XlsDatei());
    EXPECT_TRUE(repotest::InOrder(CellsOf(xls->XlsDatei()), {"7.3", "Grüße aus dem Test", "7"}));
}

// A template whose description names another form ("Formular"): the workbooks are named after
// the form, and each takes one number, the first free one.
TEST_F(XlsCallTest, FormNamesTheWorkbooksWithTheFirstFreeNumbers) {
    const std::string reports = tmp.path() + "vorlagen/";
    std::filesystem::create_directories(reports);
    const std::string muster = std::string(W260_REPORTS_DIR) + "/QEB91.xlsx";
    repotest::CopyFile(muster, reports + "Bericht.xlsx");
    repotest::CopyFile(muster, reports + "Angebot.xlsx");
    tmp.write("vorlagen/Bericht.ini", "[Datei]\r\nFormular=Angebot\r\n");
    Setup(true, reports);
    for (const char* expected : {"Angebot_0001.xlsx", "Angebot_0002.xlsx"}) {
        auto xls = vq::TXlsCall::CreateEx(sqx, "Bericht");
        ASSERT_EQ(xls->ErrorText(), "");
        EXPECT_EQ(xls->MusterDatei(), reports + "Bericht.xlsx");
        EXPECT_EQ(xls->Close(), "");
        EXPECT_EQ(xls->XlsDatei(), tmp.path() + "out/" + expected);
    }
    // Nothing else was left in the output folder: no reserved names, no report-named workbook.
    EXPECT_EQ(repotest::FilesIn(tmp.path() + "out"),
              (std::vector<std::string>{"Angebot_0001.xlsx", "Angebot_0002.xlsx"}));
}

}  // namespace

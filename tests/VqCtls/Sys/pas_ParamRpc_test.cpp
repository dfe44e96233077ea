/*
 * Tests TParamRpc, a document of six sections ([ParamRpc], Request, Response, Methode, Filter,
 * AutoImport) that is written as INI text with CRLF line ends, saved plain in Windows-1252 or
 * enciphered, and loaded back from files or text. Fill puts a distinct value into every field, and
 * Dump reads every field back through the getters, so two documents can be compared as one string
 * after any round trip. The tests cover the exact written text, what _Reset keeps, the reader's
 * rules, partial reads via SetAsIni, the plain and enciphered round trips, the accepted encodings,
 * line breaks inside values, failed loads and saves, replacing the exchange file in place, and the
 * Response section saved on its own.
 */
#include "pas_ParamRpc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <optional>

#include "cmod_Crypt.h"
#include "cmod_TypCodes.h"
#include "cmod_fil.h"
#include "system_info.h"
#include "temp_dir.h"

namespace vq {
namespace {

using testsupport::readFile;
using testsupport::TempDir;

// Turns date parts into a TDateTime and fails the calling test if the parts do not form a valid
// date.
TDateTime Dt(int y, int m, int d, int h, int n, int s) {
    TDateTime out = 0;
    // A failed encoding leaves out at 0, which Dump would show as the no-date value.
    EXPECT_TRUE(TryEncodeDateTime(DateParts{y, m, d, h, n, s, 0}, out));
    return out;
}

std::string DateText(TDateTime d) {
    char buf[40];
    // Eight decimals of a day resolve far below one second (a second is about 0.0000116 days), so
    // two dates that differ by a second never print alike.
    std::snprintf(buf, sizeof buf, "%.8f", d);
    return buf;
}

// Returns only the permission bits, such as 0600, or -1 when the path cannot be examined.
int FileMode(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 0777);
}

// Every value of the document through its getters, one per line, so that two documents can
// be compared field by field (the Crypted switches included).
std::string Dump(const TParamRpc& d) {
    std::string s;
    auto add = [&s](const char* name, const std::string& v) {
        s += std::string(name) + "=" + v + "\n";
    };
    // Switches are printed as "1" or "0".
    auto b = [](bool v) { return std::string(v ? "1" : "0"); };
    add("ClientComputer", d.Pr_ClientComputer());
    add("ClientProgram", d.Pr_ClientProgram());
    add("ClientVersion", d.Pr_ClientVersion());
    add("DebugRpc", b(d.Pr_DebugRpc()));
    add("Par1", d.Pr_Par1());
    add("Par2", d.Pr_Par2());
    add("Par3", d.Pr_Par3());
    add("Par4", d.Pr_Par4());
    add("Par5", d.Pr_Par5());
    add("Titel1", d.Pr_Titel1());
    add("Titel2", d.Pr_Titel2());
    add("Titel3", d.Pr_Titel3());
    add("UserName", d.Pr_UserName());
    // The section getters return pointers; Dump needs all sections to be present and would fail on
    // a document after _FreeAll.
    const TParamRpcRequest& rq = *d.Pr_Request();
    add("Database", rq.Rq_Database());
    add("DatabaseFile", rq.Rq_DatabaseFile());
    add("DataDir", rq.Rq_DataDir());
    add("DbPassword", rq.Rq_DbPassword());
    add("DbServer", rq.Rq_DbServer());
    add("DbType", rq.Rq_DbType());
    add("DbSid", rq.Rq_DbSid());
    add("DbPort", std::to_string(rq.Rq_DbPort()));
    add("DbDirekt", b(rq.Rq_DbDirekt()));
    add("DbUser", rq.Rq_DbUser());
    add("DbUserNr", rq.Rq_DbUserNr());
    add("GUID", rq.Rq_GUID());
    add("Modus", rq.Rq_Modus());
    add("ParFileName", rq.Rq_ParFileName());
    add("RqTime", DateText(rq.Rq_Time()));
    const TParamRpcResponse& rc = *d.Pr_Response();
    add("RcCrypted", b(rc.Rc_Crypted()));
    add("Code", std::to_string(rc.Rc_Code()));
    add("FileDate", DateText(rc.Rc_FileDate()));
    add("FileLength", std::to_string(rc.Rc_FileLength()));
    add("FileName", rc.Rc_FileName());
    add("RcGUID", rc.Rc_GUID());
    add("Text", rc.Rc_Text());
    add("RcTime", DateText(rc.Rc_Time()));
    add("Url", rc.Rc_Url());
    const TParamRpcMethode& rm = *d.Pr_Methode();
    add("LogFile", rm.Rm_LogFile());
    add("Logging", b(rm.Rm_Logging()));
    add("Methode", rm.Rm_Methode());
    add("MethodeCom", rm.Rm_MethodeCom());
    add("OutputClientDir", rm.Rm_OutputClientDir());
    add("OutputFilePattern", rm.Rm_OutputFilePattern());
    add("OutputFileLifetime", std::to_string(rm.Rm_OutputFileLifetime()));
    add("OutputFileType", rm.Rm_OutputFileType());
    add("ReportUser", rm.Rm_ReportUser());
    add("ReportKuerzel", rm.Rm_ReportKuerzel());
    add("ReportDir", rm.Rm_ReportDir());
    add("ReportName", rm.Rm_ReportName());
    add("ReportTyp", rm.Rm_ReportTyp());
    add("TransferTyp", rm.Rm_TransferTyp());
    add("ViewerModus", rm.Rm_ViewerModus());
    add("LogParameter", rm.Rm_LogParameter());
    const TParamRpcFilter& rf = *d.Pr_Filter();
    add("DatumAnf", DateText(rf.Rf_DatumAnf()));
    add("DatumEnd", DateText(rf.Rf_DatumEnd()));
    add("DatumStich", DateText(rf.Rf_DatumStich()));
    add("Filter", rf.Rf_Filter());
    add("FilterTyp", rf.Rf_FilterTyp());
    const TParamRpcAutoImport& ri = *d.Pr_AutoImport();
    add("ImportDir", ri.Ri_ImportDir());
    add("ImportDirDone", ri.Ri_ImportDirDone());
    add("ImportDirError", ri.Ri_ImportDirError());
    add("ImportFilePattern", ri.Ri_ImportFilePattern());
    add("ImportMethode", ri.Ri_ImportMethode());
    return s;
}

// A value in every field, each a different one, with characters outside ASCII.
void Fill(TParamRpc& d) {
    // Each field gets its own value so that a value read into the wrong field would show up in the
    // Dump comparison.
    d.SetPr_ClientComputer("PC01");
    d.SetPr_ClientProgram("/opt/w260/W260Client");
    d.SetPr_ClientVersion("1.4.2.17");
    d.SetPr_DebugRpc(true);
    d.SetPr_Par1("Projekt=42");
    d.SetPr_Par2("P2");
    d.SetPr_Par3("P3");
    d.SetPr_Par4("P4");
    // "€" has no place in Latin-1 but one byte in Windows-1252, which the plain-file test checks.
    d.SetPr_Par5("P5 € 5");
    d.SetPr_Titel1("Kostenübersicht");
    d.SetPr_Titel2("Titel zwei");
    d.SetPr_Titel3("Titel drei");
    d.SetPr_UserName("Müller");
    TParamRpcRequest& rq = *d.Pr_Request();
    rq.SetRq_Database("W260");
    rq.SetRq_DatabaseFile("/srv/w260/w260.mdb");
    rq.SetRq_DataDir("/srv/w260/");
    // The password holds ";" and "=" so the round trips show such characters survive inside a
    // value.
    rq.SetRq_DbPassword("gEh;eim=1");
    rq.SetRq_DbServer("dbhost");
    rq.SetRq_DbType("MYSQL");
    rq.SetRq_DbSid("ORCL");
    rq.SetRq_DbPort(3306);
    rq.SetRq_DbDirekt(true);
    rq.SetRq_DbUser("planer");
    rq.SetRq_DbUserNr("7");
    rq.SetRq_GUID("{0A1B2C3D-0000-4000-8000-00000000ABCD}");
    rq.SetRq_Modus("M1");
    rq.SetRq_ParFileName("/tmp/par.ini");
    rq.SetRq_Time(Dt(2024, 3, 5, 14, 7, 9));
    TParamRpcResponse& rc = *d.Pr_Response();
    rc.SetRc_Code(-3);
    rc.SetRc_FileDate(Dt(2024, 3, 5, 14, 8, 0));
    rc.SetRc_FileLength(123456);
    rc.SetRc_FileName("/tmp/QEB94_0001.pdf");
    rc.SetRc_GUID("{RC}");
    rc.SetRc_Text("Bericht fehlt");
    rc.SetRc_Time(Dt(2024, 3, 5, 14, 8, 1));
    rc.SetRc_Url("http://server/x");
    TParamRpcMethode& rm = *d.Pr_Methode();
    rm.SetRm_LogFile("/tmp/log.txt");
    rm.SetRm_Logging(true);
    rm.SetRm_Methode("Drucken");
    rm.SetRm_MethodeCom("Com");
    rm.SetRm_OutputClientDir("/tmp/out/");
    rm.SetRm_OutputFilePattern("QEB94_*.pdf");
    rm.SetRm_OutputFileLifetime(60);
    // Enumerated settings are stored as their texts, produced by the shared text helpers.
    rm.SetRm_OutputFileType(AusgabeTypText(atXLSX));
    rm.SetRm_ReportUser("RU");
    rm.SetRm_ReportKuerzel("QEB94");
    rm.SetRm_ReportDir("/srv/berichte/");
    rm.SetRm_ReportName("Regeln");
    rm.SetRm_ReportTyp(ReportTypText(rtRPI));
    rm.SetRm_TransferTyp(TransferTypText(ttSoapServer));
    rm.SetRm_ViewerModus(ReportModusText(rmDesigner));
    rm.SetRm_LogParameter("LP");
    TParamRpcFilter& rf = *d.Pr_Filter();
    rf.SetRf_DatumAnf(Dt(2024, 1, 1, 0, 0, 0));
    rf.SetRf_DatumEnd(Dt(2024, 12, 31, 23, 59, 59));
    rf.SetRf_DatumStich(Dt(2024, 6, 30, 12, 0, 0));
    rf.SetRf_Filter("KST=4711");
    rf.SetRf_FilterTyp("FT");
    TParamRpcAutoImport& ri = *d.Pr_AutoImport();
    ri.SetRi_ImportDir("/srv/import/");
    ri.SetRi_ImportDirDone("/srv/import/ok/");
    ri.SetRi_ImportDirError("/srv/import/err/");
    ri.SetRi_ImportFilePattern("*.csv");
    ri.SetRi_ImportMethode("IM");
}

class ParamRpcTest : public ::testing::Test {
protected:
    // Only the computer name override needs undoing; the temporary folder is its own per test.
    void TearDown() override { os::setComputerNameOverride(std::nullopt); }
    TempDir dir;
};

TEST_F(ParamRpcTest, WritesTheExactDocumentText) {
    TParamRpc d;
    d.SetPr_ClientComputer("PC01");
    d.SetPr_DebugRpc(true);
    // Blanks around a value are kept when writing: " a=b " is written as it stands.
    d.SetPr_Par1(" a=b ");
    // A value of blanks only counts as empty and is not written.
    d.SetPr_Par2("   ");
    d.SetPr_UserName("Müller");
    // Neither Crypted switch appears in the text.
    d.SetPr_Crypted(true);
    TParamRpcRequest& rq = *d.Pr_Request();
    // A new document carries a fresh GUID; emptying it keeps the expected text fixed.
    rq.SetRq_GUID("");
    rq.SetRq_Database("W260");
    // A user number of "0" is treated as empty and left out; "7" below is written.
    rq.SetRq_DbUserNr("0");
    rq.SetRq_DbPort(3306);
    rq.SetRq_Time(Dt(2024, 3, 5, 14, 7, 9));
    d.Pr_Response()->SetRc_Code(-5);
    d.Pr_Response()->SetRc_Crypted(true);
    TParamRpcMethode& rm = *d.Pr_Methode();
    rm.SetRm_OutputFileLifetime(120);
    rm.SetRm_OutputFileType(AusgabeTypText(atPDF));
    rm.SetRm_ReportTyp(ReportTypText(rtFR3));
    rm.SetRm_TransferTyp(TransferTypText(ttIniFile));
    rm.SetRm_ViewerModus(ReportModusText(rmViewer));
    // 5.0 lies before the no-date bound, so the key is written with an empty value instead of a
    // stamp.
    d.Pr_Filter()->SetRf_DatumAnf(5.0);  // before the no-date bound: key without a stamp

    // Every section header is written, each block ends with an empty line and only filled keys
    // appear, in the writing order rather than sorted (Rq_DbPort after Rq_Database, Rq_Time last).
    EXPECT_EQ(d.AsIni(),
              "[ParamRpc]\r\n"
              "Pr_ClientComputer=PC01\r\n"
              "Pr_DebugRpc=1\r\n"
              "Pr_Par1= a=b \r\n"
              "Pr_UserName=Müller\r\n"
              "\r\n"
              "[ParamRpcRequest]\r\n"
              "Rq_Database=W260\r\n"
              "Rq_DbPort=3306\r\n"
              "Rq_Time=20240305140709\r\n"
              "\r\n"
              "[ParamRpcResponse]\r\n"
              "Rc_Code=-5\r\n"
              "\r\n"
              "[ParamRpcMethode]\r\n"
              "Rm_OutputFileLifetime=120\r\n"
              "Rm_OutputFileType=PDF\r\n"
              "Rm_ReportTyp=FR3\r\n"
              "Rm_TransferTyp=INIFILE\r\n"
              "Rm_ViewerModus=VIEWER\r\n"
              "\r\n"
              "[ParamRpcFilter]\r\n"
              "Rf_DatumAnf=\r\n"
              "\r\n"
              "[ParamRpcAutoImport]\r\n"
              "\r\n");

    rq.SetRq_DbUserNr("7");
    // A section's own AsIni gives the same block it contributes to the whole text.
    EXPECT_EQ(rq.AsIni(),
              "[ParamRpcRequest]\r\nRq_Database=W260\r\nRq_DbUserNr=7\r\nRq_DbPort=3306\r\n"
              "Rq_Time=20240305140709\r\n\r\n");

    // Without bNurWerte every key is written, in the writing order.
    TStringList SL;
    // The closing "" entry is the empty line that ends the block.
    d.Pr_AutoImport()->GetIniSL(&SL, false);
    EXPECT_EQ(
        SL, (TStringList{"[ParamRpcAutoImport]", "Ri_ImportDir=", "Ri_ImportDirDone=",
                         "Ri_ImportDirError=", "Ri_ImportFilePattern=", "Ri_ImportMethode=", ""}));
    // Without a list to fill, the call returns an empty string even for a document with values.
    EXPECT_EQ(d.GetIniSL(nullptr, true), "");
}

TEST_F(ParamRpcTest, ResetFillsTheCallerAndKeepsOnlyTheUnchangedValues) {
    TParamRpc fresh;
    // A new document starts with a GUID of 38 characters.
    EXPECT_EQ(fresh.Pr_Request()->Rq_GUID().size(), 38u);  // "{" 36 characters "}"
    EXPECT_EQ(fresh.Pr_ClientComputer(), "");

    // The override makes the computer name that _Reset fills in predictable.
    os::setComputerNameOverride("RECHNER7");
    // _Reset empties the GUID and fills in the caller: computer, program path, program version,
    // plus a file lifetime of 120.
    fresh._Reset();
    EXPECT_EQ(fresh.Pr_Request()->Rq_GUID(), "");
    const std::string sVersion = FileVersionText(os::programPath());
    ASSERT_FALSE(sVersion.empty());  // the test program carries a version resource
    EXPECT_EQ(fresh.AsIni(), "[ParamRpc]\r\nPr_ClientComputer=RECHNER7\r\nPr_ClientProgram=" +
                                 os::programPath() + "\r\nPr_ClientVersion=" + sVersion +
                                 "\r\n\r\n"
                                 "[ParamRpcRequest]\r\n\r\n"
                                 "[ParamRpcResponse]\r\n\r\n"
                                 "[ParamRpcMethode]\r\nRm_OutputFileLifetime=120\r\n\r\n"
                                 "[ParamRpcFilter]\r\n\r\n"
                                 "[ParamRpcAutoImport]\r\n\r\n");

    TParamRpc d;
    Fill(d);
    // On a filled document _Reset clears some fields and keeps others; the checks below list
    // which.
    d._Reset();
    EXPECT_EQ(d.Pr_ClientComputer(), "RECHNER7");
    EXPECT_EQ(d.Pr_ClientProgram(), os::programPath());
    EXPECT_EQ(d.Pr_Titel1() + d.Pr_Titel2() + d.Pr_Titel3(), "");
    EXPECT_TRUE(d.Pr_DebugRpc());
    // The free parameters, the user name and the debug switch survive, the titles do not.
    EXPECT_EQ(d.Pr_Par1() + d.Pr_Par5() + d.Pr_UserName(), "Projekt=42P5 € 5Müller");

    const TParamRpcRequest& rq = *d.Pr_Request();
    EXPECT_EQ(rq.Rq_Database() + rq.Rq_DatabaseFile() + rq.Rq_DataDir() + rq.Rq_DbPassword() +
                  rq.Rq_DbServer() + rq.Rq_DbType() + rq.Rq_DbUser() + rq.Rq_DbUserNr() +
                  rq.Rq_GUID(),
              "");
    // The database names, server, user and password are cleared, while SID, port, direct switch,
    // mode, parameter file name and request time are kept.
    EXPECT_EQ(rq.Rq_DbSid(), "ORCL");
    EXPECT_EQ(rq.Rq_DbPort(), 3306);
    EXPECT_TRUE(rq.Rq_DbDirekt());
    EXPECT_EQ(rq.Rq_Modus(), "M1");
    EXPECT_EQ(rq.Rq_ParFileName(), "/tmp/par.ini");
    EXPECT_EQ(rq.Rq_Time(), Dt(2024, 3, 5, 14, 7, 9));

    const TParamRpcResponse& rc = *d.Pr_Response();
    // The code returns to 0 and the texts are cleared, but the file date, length and time stay.
    EXPECT_EQ(rc.Rc_Code(), 0);
    EXPECT_EQ(rc.Rc_FileName() + rc.Rc_GUID() + rc.Rc_Text() + rc.Rc_Url(), "");
    EXPECT_EQ(rc.Rc_FileDate(), Dt(2024, 3, 5, 14, 8, 0));
    EXPECT_EQ(rc.Rc_FileLength(), 123456);
    EXPECT_EQ(rc.Rc_Time(), Dt(2024, 3, 5, 14, 8, 1));

    // Methode keeps nothing but the lifetime 120 that _Reset sets; the report type and logging are
    // cleared.
    EXPECT_EQ(d.Pr_Methode()->AsIni(), "[ParamRpcMethode]\r\nRm_OutputFileLifetime=120\r\n\r\n");
    EXPECT_EQ(d.Pr_Methode()->Rm_ReportTyp(), "");
    EXPECT_FALSE(d.Pr_Methode()->Rm_Logging());

    // Of the filter only the filter type remains; the dates are back to no-date and are not
    // written.
    EXPECT_EQ(d.Pr_Filter()->AsIni(), "[ParamRpcFilter]\r\nRf_FilterTyp=FT\r\n\r\n");
    EXPECT_EQ(d.Pr_AutoImport()->AsIni(), "[ParamRpcAutoImport]\r\n\r\n");

    // Sections freed: _Reset leaves them alone and the text keeps its six blocks.
    d._FreeAll();
    d._Reset();
    EXPECT_EQ(d.Pr_Request(), nullptr);
    // With the sections gone AsIni still writes all six headers, each with an empty block.
    EXPECT_NE(d.AsIni().find("[ParamRpcRequest]\r\n\r\n[ParamRpcResponse]\r\n\r\n"
                             "[ParamRpcMethode]\r\n\r\n[ParamRpcFilter]\r\n\r\n"
                             "[ParamRpcAutoImport]\r\n\r\n"),
              std::string::npos);
}

TEST_F(ParamRpcTest, ReaderFollowsTheDocumentRules) {
    // Each line of this text probes one reader rule; the checks below pair with them.
    const std::string sText =
        "Pr_UserName=vor jedem Abschnitt\r\n"
        "[paramrpcmethode]\r\n"
        "  rm_reportname =  Erster  \r\n"
        "RM_REPORTNAME=Zweiter\r\n"
        "Rm_Methode\r\n"
        "=ohne Namen\r\n"
        "[ParamRpcFilter]\r\n"
        "Rm_ViewerModus=VIEWER\r\n"
        "[ ParamRpcMethode]\r\n"
        "Rm_MethodeCom=Blank im Kopf\r\n"
        "[ParamRpcMethode ]\r\n"
        "Rm_LogFile=Blank im Kopf\r\n"
        "[]\r\n"
        "Rm_LogParameter=leerer Abschnitt\r\n"
        "[ParamRpc]\n"
        "Pr_DebugRpc=2\r"
        "Pr_Par1=  x = y  \n"
        "Pr_Par2=\tTab\t\r\n"
        "[ParamRpcMethode]\r\n"
        "Rm_ReportDir=zweiter Block\r\n"
        "Rm_ReportName=zu spät\r\n"
        "[ParamRpcRequest]\r\n"
        "Rq_DbPort=abc\r\n"
        "Rq_Time=abc\r\n";

    TParamRpc d;
    // LoadInhalt succeeds although the text holds lines it cannot use.
    ASSERT_TRUE(d.LoadInhalt(sText));
    const TParamRpcMethode& rm = *d.Pr_Methode();
    // Section and key names match regardless of case, blanks around the name and the value are
    // trimmed, and of duplicate keys the first wins, also over one in a later block.
    EXPECT_EQ(rm.Rm_ReportName(), "Erster");
    // A later block of the same section is still read for keys not seen yet.
    EXPECT_EQ(rm.Rm_ReportDir(), "zweiter Block");
    // A line without "=" and a line with no key name set nothing.
    EXPECT_EQ(rm.Rm_Methode(), "");
    // Headers with a blank inside the brackets and the empty header "[]" match no section, so
    // their keys are dropped.
    EXPECT_EQ(rm.Rm_MethodeCom(), "");
    EXPECT_EQ(rm.Rm_LogFile(), "");
    EXPECT_EQ(rm.Rm_LogParameter(), "");
    // A Methode key placed under [ParamRpcFilter] does not reach Methode.
    EXPECT_EQ(rm.Rm_ViewerModus(), "");
    // Keys missing from the text take these values, not the ones the writer would produce.
    EXPECT_EQ(rm.Rm_ReportTyp(), "FR3");
    EXPECT_EQ(rm.Rm_TransferTyp(), "INI");
    EXPECT_EQ(rm.Rm_OutputFileLifetime(), 0);  // not the reset value 120
    // "2" reads as true.
    EXPECT_TRUE(d.Pr_DebugRpc());
    // A lone CR and a lone LF also end a line, so Pr_Par1 is read separately and its surrounding
    // blanks are trimmed.
    EXPECT_EQ(d.Pr_Par1(), "x = y");
    // Tabs around the value are trimmed like blanks.
    EXPECT_EQ(d.Pr_Par2(), "Tab");
    // A key before the first header belongs to no section and is ignored.
    EXPECT_EQ(d.Pr_UserName(), "");
    // Texts that are not numbers read as 0 for numbers and dates.
    EXPECT_EQ(d.Pr_Request()->Rq_DbPort(), 0);
    EXPECT_EQ(d.Pr_Request()->Rq_Time(), 0);

    struct Case {
        std::string value;
        bool expected;
    } cases[] = {{"2", true}, {"-1", true}, {"1", true}, {"true", false}, {"", false}};
    for (const auto& c : cases) {
        d.SetAsIni("[PARAMRPC]\r\nPR_DEBUGRPC=" + c.value + "\r\n");
        EXPECT_EQ(d.Pr_DebugRpc(), c.expected) << c.value;
    }

    // A date before the no-date bound is written without a stamp and reads back as 0.
    TParamRpcFilter f;
    f.SetRf_DatumAnf(5.0);
    // The empty key written for the early date reads back as 0, not as 5.0.
    f.SetAsIni(f.AsIni());
    EXPECT_EQ(f.Rf_DatumAnf(), 0);
}

TEST_F(ParamRpcTest, DocumentAsIniWriteReadsOnlyItsOwnKeys) {
    TParamRpc d;
    Fill(d);
    TParamRpcMethode* rm = d.Pr_Methode();
    // SetAsIni on the document reads only its own [ParamRpc] section.
    d.SetAsIni("[ParamRpc]\r\nPr_Par3=neu\r\n[ParamRpcMethode]\r\nRm_ReportName=neu\r\n");
    EXPECT_EQ(d.Pr_Par3(), "neu");
    // Every key of that section is assigned, so keys absent from the text become empty.
    EXPECT_EQ(d.Pr_Par1(), "");  // every [ParamRpc] key is assigned
    // The Methode section is neither replaced nor read: same object, old report name.
    EXPECT_EQ(d.Pr_Methode(), rm);
    EXPECT_EQ(rm->Rm_ReportName(), "Regeln");
    // The other sections keep their values.
    EXPECT_EQ(d.Pr_Request()->Rq_DbServer(), "dbhost");
}

TEST_F(ParamRpcTest, PlainFileRoundTrip) {
    TParamRpc a;
    Fill(a);
    // The target already holds a longer text, which must not remain at the end.
    const std::string sFile = dir.write("REPO0001.REP", "alter, längerer Inhalt\r\n");
    ASSERT_TRUE(a.SaveIni(sFile));
    // The saved file is readable and writable by its owner only.
    EXPECT_EQ(FileMode(sFile), 0600);

    // 8-bit Windows-1252, no byte-order mark, the document text and nothing else.
    const std::string bytes = readFile(sFile);
    EXPECT_EQ(bytes.rfind("[ParamRpc]\r\nPr_ClientComputer=PC01\r\n", 0), 0u);
    EXPECT_NE(bytes.find("Pr_UserName=M\xFCller\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Pr_Par5=P5 \x80 5\r\n"), std::string::npos);
    // UTF-8 needs two bytes per "ü" and three for "€", Windows-1252 one each, so the file is 1 + 1
    // + 2 = 4 bytes shorter than the text.
    EXPECT_EQ(bytes.size(), a.AsIni().size() - 4);  // two "ü" and one "€" take one byte each

    TParamRpc b;
    ASSERT_TRUE(b.LoadIni(sFile));
    // Every field, dates to eight decimals included, survives the round trip.
    EXPECT_EQ(Dump(b), Dump(a));
    EXPECT_EQ(b.AsIni(), a.AsIni());
}

TEST_F(ParamRpcTest, EncipheredFileRoundTrip) {
    TParamRpc a;
    Fill(a);
    a.SetPr_Crypted(true);
    const std::string sFile = dir.path() + "REPO0002.REP";
    ASSERT_TRUE(a.SaveIni(sFile));
    EXPECT_EQ(FileMode(sFile), 0600);

    const std::string bytes = readFile(sFile);
    ASSERT_GE(bytes.size(), 14u);
    // An enciphered file starts with this fixed 10-byte header, compared byte for byte.
    EXPECT_EQ(bytes.substr(0, 10), std::string("VQCRYPT\0\x03\0", 10));
    // Neither the server name nor the password appears in clear.
    EXPECT_EQ(bytes.find("dbhost"), std::string::npos);
    EXPECT_EQ(bytes.find("gEh;eim"), std::string::npos);

    // The enciphered INI class sorts: [ParamRpc] first, then the sections by name.
    TVqCrypt crypt;
    std::string sPlain;
    // GetFileText deciphers the file into its plain INI text.
    ASSERT_TRUE(crypt.GetFileText(sFile, sPlain));
    std::vector<std::size_t> at;
    for (const char* h : {"[ParamRpc]", "[ParamRpcAutoImport]", "[ParamRpcFilter]",
                          "[ParamRpcMethode]", "[ParamRpcRequest]", "[ParamRpcResponse]"}) {
        at.push_back(sPlain.find(std::string(h) + "\r\n"));
        ASSERT_NE(at.back(), std::string::npos) << h;
    }
    // Each header is found and their positions rise in the listed order.
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << sPlain;

    TParamRpc b;
    b.SetPr_Crypted(true);
    // LoadIni reads the enciphered file back into every field.
    ASSERT_TRUE(b.LoadIni(sFile));
    EXPECT_EQ(Dump(b), Dump(a));

    // SaveCryIni enciphers whatever Pr_Crypted says.
    a.SetPr_Crypted(false);
    // Saved again with Pr_Crypted off, the file is still enciphered.
    ASSERT_TRUE(a.SaveCryIni(sFile));
    EXPECT_EQ(readFile(sFile).substr(0, 7), "VQCRYPT");
}

TEST_F(ParamRpcTest, EncipheredTextRoundTrip) {
    TParamRpc a;
    Fill(a);
    // SaveCryInhalt returns the enciphered text instead of writing a file.
    const std::string sCry = a.SaveCryInhalt();
    ASSERT_FALSE(sCry.empty());
    EXPECT_EQ(sCry.find("Pr_"), std::string::npos);
    // The result uses only the Base64 letters, so it can travel as plain text.
    EXPECT_EQ(
        sCry.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);
    // DeCryptText gives back exactly the plain AsIni text.
    EXPECT_EQ(DeCryptText(sCry), a.AsIni());

    TParamRpc b;
    ASSERT_TRUE(b.LoadInhalt(DeCryptText(sCry)));
    EXPECT_EQ(Dump(b), Dump(a));
}

TEST_F(ParamRpcTest, ReadsEveryTextEncoding) {
    // The same content in four encodings must read to the same UTF-8 values.
    const std::u16string utf16 =
        u"[ParamRpc]\r\nPr_UserName=Müller\r\n[ParamRpcMethode]\r\nRm_ReportName=Größe €\r\n";
    std::string utf16le = "\xFF\xFE";
    // Each 16-bit unit becomes its low byte then its high byte; every character here fits in one
    // unit.
    for (char16_t c : utf16) {
        utf16le += static_cast<char>(c & 0xFF);
        utf16le += static_cast<char>(c >> 8);
    }
    const std::string body =
        "[ParamRpc]\r\nPr_UserName=Müller\r\n[ParamRpcMethode]\r\nRm_ReportName=Größe €\r\n";
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf8-bom.rep", "\xEF\xBB\xBF" + body},
        {"utf16le-bom.rep", utf16le},
        {"utf8.rep", body},
        {"cp1252.rep",
         "[ParamRpc]\nPr_UserName=M\xFCller\n[ParamRpcMethode]\nRm_ReportName=Gr\xF6\xDF"
         "e \x80\n"},
    };
    for (const auto& c : cases) {
        TParamRpc d;
        ASSERT_TRUE(d.LoadIni(dir.write(c.name, c.bytes))) << c.name;
        EXPECT_EQ(d.Pr_UserName(), "Müller") << c.name;
        EXPECT_EQ(d.Pr_Methode()->Rm_ReportName(), "Größe €") << c.name;

        // The Response section alone reads a file that has no Response block.
        TParamRpcResponse r;
        r.SetRc_Code(9);
        ASSERT_TRUE(r.LoadIni(dir.path() + c.name)) << c.name;
        // Its code goes from 9 to 0, so keys absent from the file are reset rather than kept.
        EXPECT_EQ(r.Rc_Code(), 0) << c.name;
    }
}

// A value with a line break must not reach any other key or section, whatever way the document
// travels; the value keeps its first line.
TEST_F(ParamRpcTest, LineBreakInValueCannotInjectKeys) {
    using Setter = std::function<void(TParamRpc&)>;
    struct Case {
        const char* name;
        Setter inject;
        std::function<void(const TParamRpc&)> check;
    } cases[] = {
        {"new section via Pr_Par1",
         [](TParamRpc& d) { d.SetPr_Par1("x\r\n[ParamRpcRequest]\r\nRq_DbServer=evil"); },
         [](const TParamRpc& d) {
             // Only the first line of the value survives; the injected header and key are gone.
             EXPECT_EQ(d.Pr_Par1(), "x");
             EXPECT_EQ(d.Pr_Request()->Rq_DbServer(), "");
         }},
        {"earlier line wins over the real key",
         [](TParamRpc& d) {
             // The tail of this value would come before the real Rq_DbServer line, where
             // first-wins would let it win.
             d.Pr_Request()->SetRq_Database("db\nRq_DbServer=evil");
             d.Pr_Request()->SetRq_DbServer("srv");
         },
         [](const TParamRpc& d) {
             EXPECT_EQ(d.Pr_Request()->Rq_Database(), "db");
             EXPECT_EQ(d.Pr_Request()->Rq_DbServer(), "srv");
         }},
        {"lone CR into a key left empty",
         [](TParamRpc& d) { d.Pr_Methode()->SetRm_ReportName("r\rRm_ViewerModus=DESIGNER"); },
         [](const TParamRpc& d) {
             EXPECT_EQ(d.Pr_Methode()->Rm_ReportName(), "r");
             EXPECT_EQ(d.Pr_Methode()->Rm_ViewerModus(), "");
         }},
        {"blank first line", [](TParamRpc& d) { d.SetPr_Titel1("  \r\nPr_UserName=root"); },
         [](const TParamRpc& d) {
             // A first line of blanks counts as empty, so Pr_Titel1 is left out altogether.
             EXPECT_EQ(d.Pr_Titel1(), "");
             EXPECT_EQ(d.Pr_UserName(), "");
         }},
        {"user number 0 with a tail",
         [](TParamRpc& d) { d.Pr_Request()->SetRq_DbUserNr("0\r\nRq_DbUser=admin"); },
         [](const TParamRpc& d) {
             // After the cut the value is "0", which is written as empty.
             EXPECT_EQ(d.Pr_Request()->Rq_DbUserNr(), "");
             EXPECT_EQ(d.Pr_Request()->Rq_DbUser(), "");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TParamRpc a;
        // Emptying the GUID keeps the generated text free of a fresh GUID.
        a.Pr_Request()->SetRq_GUID("");
        c.inject(a);
        const std::string sText = a.AsIni();
        // None of the injected words may reach the text in any case.
        EXPECT_EQ(sText.find("evil"), std::string::npos);
        EXPECT_EQ(sText.find("DESIGNER"), std::string::npos);
        EXPECT_EQ(sText.find("root"), std::string::npos);
        EXPECT_EQ(sText.find("admin"), std::string::npos);

        // The same check is run for the text, a plain file, an enciphered file and the enciphered
        // text.
        TParamRpc fromText;
        fromText.LoadInhalt(sText);
        c.check(fromText);

        TParamRpc fromPlain;
        ASSERT_TRUE(a.SaveIni(dir.path() + "plain.rep"));
        ASSERT_TRUE(fromPlain.LoadIni(dir.path() + "plain.rep"));
        c.check(fromPlain);

        TParamRpc fromCry;
        ASSERT_TRUE(a.SaveCryIni(dir.path() + "cry.rep"));
        ASSERT_TRUE(fromCry.LoadIni(dir.path() + "cry.rep"));
        c.check(fromCry);

        TParamRpc fromCryText;
        fromCryText.LoadInhalt(DeCryptText(a.SaveCryInhalt()));
        c.check(fromCryText);
    }
}

TEST_F(ParamRpcTest, FailedLoadKeepsTheDocument) {
    TParamRpc d;
    Fill(d);
    const std::string before = Dump(d);
    TParamRpcRequest* rq = d.Pr_Request();

    // A missing file yields false.
    EXPECT_FALSE(d.LoadIni(dir.path() + "fehlt.rep"));
    // A crypt file of an unknown method cannot be deciphered: no success, nothing changed.
    EXPECT_FALSE(d.LoadIni(dir.write("kaputt.rep", std::string("VQCRYPT\0\x09\0xxxxxx", 16))));
    // After both failures every field is unchanged.
    EXPECT_EQ(Dump(d), before);
    // The same Request object remains, so the sections were not rebuilt.
    EXPECT_EQ(d.Pr_Request(), rq);

    TParamRpcResponse r;
    // The Response section alone also reports a missing file.
    EXPECT_FALSE(r.LoadIni(dir.path() + "fehlt.rep"));
}

TEST_F(ParamRpcTest, SaveFailsWhenTheTargetCannotBePrepared) {
    TParamRpc d;
    Fill(d);
    const std::string sNoFolder = dir.path() + "fehlt/REPO0001.REP";
    EXPECT_FALSE(d.SaveIni(sNoFolder));
    EXPECT_FALSE(d.SaveCryIni(sNoFolder));
    // A path that names a folder cannot be saved to.
    EXPECT_FALSE(d.SaveIni(dir.path()));  // a folder, not a file
    EXPECT_FALSE(d.Pr_Response()->SaveIni(sNoFolder));
    EXPECT_FALSE(d.Pr_Response()->SaveCryIni(sNoFolder));
    // No failed attempt left a file behind.
    EXPECT_FALSE(FileExists(sNoFolder));
}

// The server answers into the file the client waits on: while the answer is enciphered and
// written, the exchange file must stay there (the old request, then the whole answer).
TEST_F(ParamRpcTest, SavingOverTheExchangeFileNeverLeavesItMissing) {
    const std::string sFile = dir.path() + "REPO0001.REP";
    TParamRpc d;
    Fill(d);
    // A 4 MiB filter value makes writing take long enough for the watcher to look many times.
    d.Pr_Filter()->SetRf_Filter(std::string(4 * 1024 * 1024, 'f'));
    for (bool bCrypted : {true, false}) {
        SCOPED_TRACE(bCrypted);
        d.SetPr_Crypted(bCrypted);
        // The exchange file exists before the save under watch.
        ASSERT_TRUE(d.SaveIni(sFile));
        std::atomic<bool> bDone{false};
        std::atomic<int> iMissing{0}, iLooks{0};
        // Polls the path until the save ends and counts each moment it is missing.
        std::thread watcher([&] {
            struct stat st {};
            while (!bDone) {
                if (stat(sFile.c_str(), &st) != 0) ++iMissing;
                ++iLooks;
            }
        });
        d.Pr_Response()->SetRc_Text(bCrypted ? "verschlüsselt" : "klar");
        const bool bSaved = d.SaveIni(sFile);
        bDone = true;
        watcher.join();
        ASSERT_TRUE(bSaved);
        // The watcher has to have looked at least once for the zero below to mean anything.
        EXPECT_GT(iLooks.load(), 0);
        // The file was there at every look: the save replaces it without a gap.
        EXPECT_EQ(iMissing.load(), 0);
        // Replacing the file keeps it limited to its owner.
        EXPECT_EQ(FileMode(sFile), 0600);
        TParamRpc back;
        // The file now holds the whole new answer.
        ASSERT_TRUE(back.LoadIni(sFile));
        EXPECT_EQ(back.Pr_Response()->Rc_Text(), bCrypted ? "verschlüsselt" : "klar");
    }
}

TEST_F(ParamRpcTest, ResponseSectionSavesAndLoadsAlone) {
    TParamRpc d;
    Fill(d);
    TParamRpcResponse& rc = *d.Pr_Response();
    const std::string sPlain = dir.path() + "antwort.rep";
    ASSERT_TRUE(rc.SaveIni(sPlain));
    // The block holds only Response keys, with Rc_Time last and no Crypted switch.
    EXPECT_EQ(readFile(sPlain),
              "[ParamRpcResponse]\r\nRc_Code=-3\r\nRc_FileDate=20240305140800\r\n"
              "Rc_FileLength=123456\r\nRc_FileName=/tmp/QEB94_0001.pdf\r\nRc_GUID={RC}\r\n"
              "Rc_Text=Bericht fehlt\r\nRc_Url=http://server/x\r\nRc_Time=20240305140801\r\n\r\n");
    EXPECT_EQ(FileMode(sPlain), 0600);

    rc.SetRc_Crypted(true);
    const std::string sCry = dir.path() + "antwort-cry.rep";
    // With Rc_Crypted set, SaveIni writes the enciphered form.
    ASSERT_TRUE(rc.SaveIni(sCry));
    EXPECT_EQ(readFile(sCry).substr(0, 7), "VQCRYPT");

    for (const std::string& sFile : {sPlain, sCry}) {
        TParamRpcResponse r;
        ASSERT_TRUE(r.LoadIni(sFile)) << sFile;
        EXPECT_EQ(r.AsIni(), rc.AsIni()) << sFile;
        // The switch is not stored, so the loaded section reads false.
        EXPECT_FALSE(r.Rc_Crypted());
    }

    // The server answers into the client's exchange file; the client reads the whole document.
    TParamRpc client;
    // A whole document reads the answer file: the Response is filled and the sections absent from
    // the file stay empty.
    ASSERT_TRUE(client.LoadIni(sCry));
    EXPECT_EQ(client.Pr_Response()->Rc_Text(), "Bericht fehlt");
    EXPECT_EQ(client.Pr_Request()->Rq_Database(), "");
}

}  // namespace
}  // namespace vq

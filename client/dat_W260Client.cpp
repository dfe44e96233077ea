#include "dat_W260Client.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QColor>
#include <QPalette>
#include <QTableView>
#include <QWidget>

#include <cstring>
#include <iostream>
#include <utility>

#include "CxTabModel.h"
#include "DateTime.h"
#include "TWiederverbindenEinmal.h"
#include "cmod_Meldung.h"
#include "cmod_SYL.h"
#include "cmod_TypCodes.h"
#include "cmod_date.h"
#include "cmod_fil.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_Rpc_Client.h"
#include "cprg_VQ_SQX.h"
#include "dab_W260_MSR.h"
#include "dab_W260_MST.h"
#include "mem_table.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Konvert.h"
#include "system_info.h"

namespace vq {

TDatW260Client* DatW260Client = nullptr;

namespace {

TServerResponseView g_ServerResponseView;

const char* const kOptionen = "FRMQELOPTIONEN";
const char* const kFragen = "Bitte fragen Sie Ihren System-Administrator.";

template <typename T>
T* Make(TComponent* owner, const char* sName) {
    T* c = new T(owner);
    c->SetName(sName);
    return c;
}

// Per-user files that are there but cannot be read (a device, a named pipe, a huge file, no
// permission): the program goes on with the standard values and never writes them.
std::string BenutzerDateienPruefen(TUserLogin& login) {
    const std::string inp = login.GetDirIniInpFile("");
    std::string lines;
    for (const auto& [file, limit] :
         {std::pair{inp, kMaxConfigFileBytes},
          std::pair{ChangeExt(inp, "im1"), TW260::kMaxTreeStateBytes},
          std::pair{ChangeExt(inp, "ip1"), TW260::kMaxTreeStateBytes}}) {
        const std::string problem = ConfigFileProblem(file, limit);
        if (!problem.empty()) lines += problem + "\r\n";
    }
    if (lines.empty()) return {};
    return "Benutzerdateien können nicht gelesen werden:\r\n" + lines +
           "\r\nDas Programm beginnt mit den Standardeinstellungen und lässt diese Dateien "
           "unverändert.";
}

// A login file that cannot name the database: missing, unreadable, without a database type
// (empty, damaged, or enciphered with another installation's key) or with an unknown one.
std::string AnmeldeDateiPruefen(TUserLogin& login) {
    const std::string file = login.UliFile();
    const std::string name = "Die Anmeldedatei \"" + file + "\"";
    const std::string problem = ConfigFileProblem(file);
    if (!problem.empty()) return problem;
    if (!FileExists(file)) return name + " gibt es nicht.";
    const std::string typ = Trim(login.DbType());
    if (typ.empty())
        return name +
               " nennt keine Datenbank (kein Datenbanktyp DBTYPE): sie ist leer, "
               "beschädigt oder mit dem Schlüssel einer anderen Installation "
               "verschlüsselt.";
    if (DbTypeCode(typ) == 0) return name + " nennt den unbekannten Datenbanktyp \"" + typ + "\".";
    return {};
}

// The folder of the per-user input file, the exchange files and the reports.
std::string TempOrdnerPruefen(TUserLogin& login) {
    const std::string dir = login.DirTemp();
    struct stat st {};
    if (dir.empty() || (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return {};
    return "Den Ordner \"" + dir +
           "\" für die Benutzereinstellungen und Berichte (DIRTEMP der Anmeldedatei) gibt es "
           "nicht.\r\nEinstellungen werden nicht gespeichert, und Berichte können nicht "
           "erstellt werden. Bitte fragen Sie Ihren System-Administrator.";
}

// The database is a file (the file-database types).
bool IstDateiDatenbank(int iTyp) {
    return iTyp == kDbAdoMdb || iTyp == kDbSqlite;
}

// A database file the user cannot write (nor its folder, where the engine keeps its journal):
// the planner may look, but no change would be stored, which is said at once.
std::string SchreibschutzPruefen(TSQX& sqx) {
    if (!IstDateiDatenbank(DbTypeCode(sqx.DbType()))) return {};
    const std::string file = sqx.DbDatabaseFile();
    std::string dir = FilePathOf(file);
    if (dir.empty()) dir = ".";
    if (::access(file.c_str(), W_OK) == 0 && ::access(dir.c_str(), W_OK) == 0) return {};
    return "Die Datenbankdatei \"" + file +
           "\" kann nicht geschrieben werden: die Datei oder ihr Ordner ist schreibgeschützt "
           "oder gehört einem anderen Benutzer.\r\nSie können die Daten ansehen, aber keine "
           "Änderung speichern. Bitte fragen Sie Ihren System-Administrator.";
}

void ShowResponse(TRpcClient* oRpcClient, bool bFehler) {
    if (g_ServerResponseView) g_ServerResponseView(oRpcClient, bFehler);
}

std::string Report(const std::string& sReport, TAusgabeTyp at, const std::string& sFilter,
                   const std::string& sDatumAnf, const std::string& sDatumEnd,
                   const std::string& sDatumStich) {
    if (!DatW260Client) return "Das Datenmodul fehlt.";
    TRpcClient* rpc = DatW260Client->RpcClient1;
    // The response dialog would show the answer of the request that is still running.
    if (rpc->Laeuft()) {
        ShowWarningText(TRpcClient::kLaeuft, "Warnung");
        return TRpcClient::kLaeuft;
    }
    std::string sError = rpc->ZeigeBericht(sReport, rmViewer, at, sFilter, sDatumAnf, sDatumEnd,
                                           sDatumStich, false, true, sReport, false, ttIniFile, "");
    ShowResponse(rpc, !sError.empty());
    return sError;
}

void SetHighlight(QWidget* tree, TColor c) {
    if (!tree) return;
    // TColor is $00BBGGRR.
    const QColor color(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    QPalette pal = tree->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::Highlight, color);
    tree->setPalette(pal);
}

}  // namespace

TDatW260Client::TDatW260Client(TComponent* AOwner, const std::string& sUliFile)
    : TComponent(AOwner) {
    UserLogin1 = Make<TUserLogin>(this, "UserLogin1");
    UserLogin1->SetDbAuth(false);
    UserLogin1->SetDbAuthKombi(false);
    UserLogin1->SetAnmeldungErforderlich(false);
    // The start checks the login file and says what is wrong with it, once.
    UserLogin1->SetLeseFehlerZeigen(false);
    if (!sUliFile.empty()) UserLogin1->SetUliFileName(sUliFile);
    SQX1 = Make<TSQX>(this, "SQX1");
    SQX1->SetUserLogin(UserLogin1);
    RpcClient1 = Make<TRpcClient>(this, "RpcClient1");
    RpcClient1->SetUserLogin(UserLogin1);
    RpcClient1->SetReportModus(rmViewer);
    RpcClient1->SetReportTyp(rtFR3);
    RpcClient1->SetReportTypAusgabe(atPDF);
    RpcClient1->Rm_OutputFileLifetime = 0;
    RpcClient1->SetTransferTyp(ttIniFile);
    RpcClient1->Soap_Interface = "IZunfReport";
    RpcClient1->Soap_Port = 1024;
    RpcClient1->Soap_Server = os::computerName();
    // The module's resource is loaded: the login component reads the login file.
    LoadedAll();
    DatW260Client = this;
    DataModuleCreate();
}

TDatW260Client::~TDatW260Client() {
    DataModuleDestroy();
    DestroyComponents();
    if (DatW260Client == this) DatW260Client = nullptr;
}

void TDatW260Client::DataModuleCreate() {
    m_oMasterTree.reset();
    m_cAktiv = UserLogin1->GetInpValueI(kOptionen, "MENUFARBE", kStandardMenuFarbe);
    m_cAktivStruktur = UserLogin1->GetInpValueI(kOptionen, "MENUFARBESTRUKTUR", kStandardMenuFarbe);
    m_cInAktiv = m_cAktiv;

    // Without a usable login file there is no database to name. What reading the chain met
    // (a key file that cannot be used, a central file that cannot be read) stands before it,
    // unless it is the same fault; without such a fault the program goes on after it.
    const std::string sAnmeldung = AnmeldeDateiPruefen(*UserLogin1);
    const std::string& sGelesen = UserLogin1->LeseFehler();
    if (!sAnmeldung.empty()) {
        ShowWarningText((sGelesen.empty() || sGelesen == sAnmeldung ? "" : sGelesen + "\r\n") +
                            sAnmeldung + "\r\nBitte fragen Sie Ihren System-Administrator.",
                        "Warnung");
        m_bAbbruch = true;
        return;
    }
    ShowWarningText(sGelesen, "Warnung");
    ShowWarningText(TempOrdnerPruefen(*UserLogin1), "Warnung");

    // The start-up loads wait once for a server that cannot be reached again.
    TWiederverbindenEinmal verbinden;
    // The first database access opens the connection. A database that cannot be reached is not
    // "unsuitable": it is named as unreachable, with the reason. Opening only reads (a file
    // another program holds locked, an unfinished change the engine cannot undo in a file it
    // may not write): nothing was being stored.
    const std::string sVerbindung = SQX1->Init();
    if (!sVerbindung.empty()) {
        // The engine's own words go under "Details", to which the reason may point.
        const TBenutzerMeldung grund = MeldungFuerBenutzer(sVerbindung, TMeldungsAnlass::Lesen);
        ShowWarningText(MeldungMitDetails(TextDatenbankNichtErreichbar(
                                              DatenbankBezeichnung(SQX1), grund.sText,
                                              IstDateiDatenbank(DbTypeCode(SQX1->DbType()))),
                                          grund.sDetails),
                        "Warnung");
        m_bAbbruch = true;
        return;
    }
    // The schema upgrade is a change: its failures say what became of it.
    if (!DbCheckVersion(SQX1)) {
        ShowWarningText(TextDatenbankUngeeignet(DatenbankBezeichnung(SQX1)), "Warnung");
        m_bAbbruch = true;
        return;
    }
    // From here on the start only reads.
    TMeldungBeimLesen lesen;
    // Columns that are not there would read as empty or 0 and be written nowhere.
    const std::string sSchema = DbCheckSchema(SQX1);
    if (!sSchema.empty()) {
        ShowWarningText("Die Datenbank \"" + DatenbankBezeichnung(SQX1) +
                            "\" kann nicht verwendet werden. " + sSchema +
                            "\r\nBitte fragen Sie Ihren System-Administrator.",
                        "Warnung");
        m_bAbbruch = true;
        return;
    }
    ShowWarningText(SchreibschutzPruefen(*SQX1), "Warnung");
    // Said once per start in the program's log, not in a box: older installations keep their
    // tables so for years, and a planner meets it only where a text is refused.
    if (const std::string hinweis = DbZeichensatzHinweis(SQX1); !hinweis.empty())
        std::cerr << "W260Client: " << hinweis << "\n";
    m_oW260Filter = std::make_unique<TW260Filter>(SQX1);
    m_oW260Filter->Execute();
    ShowWarningText(BenutzerDateienPruefen(*UserLogin1), "Warnung");
}

void TDatW260Client::DataModuleDestroy() {
    m_oMasterTree.reset();
    m_oW260Filter.reset();
}

void SetServerResponseView(TServerResponseView view) {
    g_ServerResponseView = std::move(view);
}

std::string ReportAsPdf(const std::string& sReport, const std::string& sFilter,
                        const std::string& sDatumAnf, const std::string& sDatumEnd,
                        const std::string& sDatumStich) {
    return Report(sReport, atPDF, sFilter, sDatumAnf, sDatumEnd, sDatumStich);
}

std::string ReportAsXlsx(const std::string& sReport, const std::string& sFilter,
                         const std::string& sDatumAnf, const std::string& sDatumEnd,
                         const std::string& sDatumStich) {
    return Report(sReport, atXLSX, sFilter, sDatumAnf, sDatumEnd, sDatumStich);
}

std::string ReportPopup(const std::string& sReport, int x, int y, const std::string& sFilter,
                        const std::string& sDatumAnf, const std::string& sDatumEnd,
                        const std::string& sDatumStich) {
    if (!DatW260Client) return "Das Datenmodul fehlt.";
    return DatW260Client->RpcClient1->ZeigePopup(sReport, x, y, sFilter, sDatumAnf, sDatumEnd,
                                                 sDatumStich, false, true, sReport, true, ttIniFile,
                                                 "");
}

void SetGridStyleVqGrau(QTableView* grid) {
    if (!grid) return;
    grid->setAlternatingRowColors(true);
    QPalette pal = grid->palette();
    pal.setColor(QPalette::AlternateBase, QColor(0xF0, 0xF0, 0xF0));
    // TColor is $00BBGGRR.
    const TColor inaktiv = 15521994;
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 QColor(inaktiv & 0xFF, (inaktiv >> 8) & 0xFF, (inaktiv >> 16) & 0xFF));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    grid->setPalette(pal);
}

void SetTreeColors(QWidget* tree) {
    if (DatW260Client) SetHighlight(tree, DatW260Client->m_cAktiv);
}

void SetTreeColorsStruktur(QWidget* tree) {
    if (DatW260Client) SetHighlight(tree, DatW260Client->m_cAktivStruktur);
}

std::string LogStructureAction(const std::string& sAktion, const std::string& sTabelle, int iRecord,
                               const std::string& sWertAlt, const std::string& sWertNeu) {
    if (!DatW260Client) return "Das Datenmodul fehlt.";
    return SylLogAction(DatW260Client->SQX1, sAktion, sTabelle, iRecord, sWertAlt, sWertNeu);
}

std::string LogNew(const std::string& sTabelle, int iRecord, const std::string& sWert) {
    return LogStructureAction("NEW", sTabelle, iRecord, "", sWert);
}

std::string LogDelete(const std::string& sTabelle, int iRecord, const std::string& sWert) {
    return LogStructureAction("DEL", sTabelle, iRecord, sWert, "");
}

std::string LogChange(const std::string& sTabelle, int iRecord, const std::string& sWertAlt,
                      const std::string& sWertNeu) {
    return LogStructureAction("CHA", sTabelle, iRecord, sWertAlt, sWertNeu);
}

std::string LogMove(const std::string& sTabelle, int iRecord, const std::string& sWertAlt,
                    const std::string& sWertNeu) {
    return LogStructureAction("MOV", sTabelle, iRecord, sWertAlt, sWertNeu);
}

int StandardTextMaxLaenge() {
    const TVQListClass& cls = TVQList_TABLE_MST_MasterTexte::Class();
    return StrToIntSafe(cls.ClassGetSizByNr(cls.ClassGetVarIndex("MST_Text")));
}

std::string StandardTextZuLang(const std::string& sText) {
    const int iMax = StandardTextMaxLaenge();
    const int iLaenge = StrLength(sText);
    if (iMax <= 0 || iLaenge <= iMax) return {};
    return "Der Text ist zu lang: Ein Standardtext darf höchstens " + std::to_string(iMax) +
           " Zeichen haben, dieser hat " + std::to_string(iLaenge) +
           ".$$Bitte kürzen Sie den Text.";
}

void FillGridRows(report::MemTable& oMemData, TCxTabModel& oModel, int iAnzahl,
                  const std::function<void(int, report::MemTable&)>& fRow) {
    oModel.DisableControls();
    oMemData.close();
    oMemData.open();
    for (int i = 0; i < iAnzahl; ++i) {
        oMemData.append();
        fRow(i, oMemData);
        oMemData.post();
    }
    oMemData.first();
    oModel.EnableControls();
}

std::string DatenbankBezeichnung(TSQX* oSQX) {
    if (!oSQX) return {};
    const int iTyp = DbTypeCode(oSQX->DbType());
    if (IstDateiDatenbank(iTyp) || iTyp == 0) return oSQX->DbDatabaseFile();
    const std::string sServer = oSQX->DbServer();
    return oSQX->DbDatabase() + (sServer.empty() ? "" : " auf " + sServer);
}

std::string TextDatenbankUngeeignet(const std::string& sDatenbank) {
    return "Die Datenbank \"" + sDatenbank +
           "\" ist nicht für die Verarbeitung mit der aktuellen Programmversion geeignet.\r\n" +
           kFragen;
}

std::string TextDatenbankNichtErreichbar(const std::string& sDatenbank, const std::string& sGrund,
                                         bool bDatei) {
    // The reason may end with the same advice (a damaged file, say), or give it in its own
    // words (a server that does not answer: try again, then ask): it is given once.
    std::string grund = sGrund;
    for (std::size_t at; (at = grund.find(kFragen)) != std::string::npos;)
        grund.erase(at, std::strlen(kFragen));
    grund = Trim(grund);
    const bool gefragt = grund.find("System-Administrator") != std::string::npos;
    return "Die Datenbank \"" + sDatenbank + "\" kann nicht " + (bDatei ? "geöffnet" : "erreicht") +
           " werden:\r\n" + grund + (gefragt ? "" : std::string("\r\n") + kFragen);
}

TColor KopLevelStandard(int n) {
    static const TColor kStandard[] = {16760704, 16769734, 14803425, 15658734, 16316664};
    return n >= 1 && n <= 5 ? kStandard[n - 1] : 0;
}

TColor KopLevelFarbe(int n) {
    TUserLogin* login = DatW260Client ? DatW260Client->UserLogin1 : nullptr;
    return login ? login->GetInpValueI("QEL", "KOPLEVEL" + std::to_string(n), KopLevelStandard(n))
                 : KopLevelStandard(n);
}

}  // namespace vq

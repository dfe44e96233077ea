#pragma once

#include <functional>
#include <memory>
#include <string>

#include "DateTime.h"
#include "TComponent.h"

class QTableView;
class QWidget;

namespace report {
class MemTable;
}

namespace vq {

class TCxTabModel;

class TRpcClient;
class TSQX;
class TUserLogin;
class TW260;
class TW260Filter;

using TColor = int;

// The one data module of W260Client: the login component, the database component and the
// report-server client every work form uses, the planning tables in memory with the visibility
// filter, the current master-rule tree and the user's highlight colours.
//
// Creating it reads the login file and the colours, checks the database's schema version (the
// first database access; an older database is upgraded step by step) and loads the planning
// tables. A database that cannot be reached or is not suitable is reported in a warning box and
// leaves Abbruch() set: the program then ends without a main window. Nothing throws.
class TDatW260Client : public TComponent {
public:
    // sUliFile: the login file to read (empty: "W260Client.uli" beside the program).
    explicit TDatW260Client(TComponent* AOwner, const std::string& sUliFile = "");
    ~TDatW260Client() override;

    void DataModuleCreate();
    void DataModuleDestroy();
    // True when the database was refused: the program must end now.
    bool Abbruch() const { return m_bAbbruch; }

    TUserLogin* UserLogin1 = nullptr;
    TSQX* SQX1 = nullptr;
    TRpcClient* RpcClient1 = nullptr;

    std::unique_ptr<TW260> m_oMasterTree;
    std::unique_ptr<TW260Filter> m_oW260Filter;
    int m_iAktEbene = 0;
    TColor m_clAktColor = 0;
    TColor m_cAktiv = 0;
    TColor m_cAktivStruktur = 0;
    TColor m_cInAktiv = 0;

private:
    bool m_bAbbruch = false;
};

// The global instance, set while a data module lives.
extern TDatW260Client* DatW260Client;

inline constexpr TColor kStandardMenuFarbe = 5884802;  // $59CB82

// Shows the outcome of the report-server client's last request (the response dialog); the
// program with a window installs it. bFehler: the request returned an error text.
using TServerResponseView = std::function<void(TRpcClient* oRpcClient, bool bFehler)>;
void SetServerResponseView(TServerResponseView view);

// Report requests of the work forms; filter and dates are passed on as given. Each returns the
// report-server client's error text.
std::string ReportAsPdf(const std::string& sReport, const std::string& sFilter = "",
                        const std::string& sDatumAnf = "", const std::string& sDatumEnd = "",
                        const std::string& sDatumStich = "");
std::string ReportAsXlsx(const std::string& sReport, const std::string& sFilter = "",
                         const std::string& sDatumAnf = "", const std::string& sDatumEnd = "",
                         const std::string& sDatumStich = "");
// Opens the report menu at the screen position (x, y); shows no response dialog itself.
std::string ReportPopup(const std::string& sReport, int x, int y, const std::string& sFilter = "",
                        const std::string& sDatumAnf = "", const std::string& sDatumEnd = "",
                        const std::string& sDatumStich = "");

// The grey style sheet of the work forms' grids (cxGridTableViewStyleVqGrau): every other row
// in 15790320 ($F0F0F0), the selection of an inactive grid in 15521994.
void SetGridStyleVqGrau(QTableView* grid);

// The six selection colours of a tree (here: its highlight in every state) in m_cAktiv, or in
// m_cAktivStruktur for the project-structure tree.
void SetTreeColors(QWidget* tree);
void SetTreeColorsStruktur(QWidget* tree);

// Action-log rows of structural changes; each returns the writer's error text (already shown).
std::string LogStructureAction(const std::string& sAktion, const std::string& sTabelle,
                               int iRecord, const std::string& sWertAlt,
                               const std::string& sWertNeu);
std::string LogNew(const std::string& sTabelle, int iRecord, const std::string& sWert);
std::string LogDelete(const std::string& sTabelle, int iRecord, const std::string& sWert);
std::string LogChange(const std::string& sTabelle, int iRecord, const std::string& sWertAlt,
                      const std::string& sWertNeu);
std::string LogMove(const std::string& sTabelle, int iRecord, const std::string& sWertAlt,
                    const std::string& sWertNeu);

// The number of characters a standard text may have (the size of MST_Text; rules keep a copy
// in MSR_Text of the same size).
int StandardTextMaxLaenge();
// Empty when sText fits into a standard text; else the message that says it is too long.
std::string StandardTextZuLang(const std::string& sText);

// Fills a form's grid table anew with iAnzahl rows: fRow copies row i into the table's appended
// record; the table is put on its first row, the grid reset once.
void FillGridRows(report::MemTable& oMemData, TCxTabModel& oModel, int iAnzahl,
                  const std::function<void(int, report::MemTable&)>& fRow);

// The database named in the refusal and unreachability boxes: the database file, for a server
// database its name and server.
std::string DatenbankBezeichnung(TSQX* oSQX);
// The text of the box for a database of an unsuitable schema version.
std::string TextDatenbankUngeeignet(const std::string& sDatenbank);
// The text of the box for a database that cannot be reached (bDatei: a database file that cannot
// be opened), with the reason; the advice to ask the administrator comes once.
std::string TextDatenbankNichtErreichbar(const std::string& sDatenbank, const std::string& sGrund,
                                         bool bDatei = false);

// The colours of the levels 1 to 5 in the per-user input file (section "QEL", "KOPLEVEL1" ...):
// the user's choice, else the standard colour of the level (0 outside 1 to 5).
TColor KopLevelStandard(int n);
TColor KopLevelFarbe(int n);

}  // namespace vq

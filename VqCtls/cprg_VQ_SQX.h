#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DateTime.h"
#include "TAppLog.h"
#include "TComponent.h"
#include "dede_VQ_SQX.h"

namespace vq {

class TUserLogin;

// One cached row of the settings table syi_systemini.
struct TSYI {
    int m_iSYI_ID = 0;
    int m_iSYI_MA_ID = 0;
    std::string m_sSYI_Group;
    std::string m_sSYI_Code;
    std::string m_sSYI_Value;
    std::string m_sSYI_Memo;
};

// The database component every part of the system talks to the planning database through. It
// takes its connection data from the linked login component, creates the provider for the
// database type on the first operation that needs it (and connects then), forwards statements,
// cursor moves, field reads and literals to it, and adds the settings cache of syi_systemini,
// the action-log rows, the project-valuation switch, GetMaxValue and a connection test.
//
// A server connection that the server dropped (an idle time-out, a KILL, a restart) is made anew
// by the provider at the next statement: outside a transaction the statement runs again where
// that is safe, inside one the change fails and the call after it connects anew
// (TSQY_Common::MitVerbindung).
//
// Errors come back as "APPLOG;" lines (empty = success) and stay in ErrorText; reads give the
// caller's default when there is no provider or no row. Nothing throws.
class TSQX : public TComponent {
public:
    explicit TSQX(TComponent* AOwner);
    ~TSQX() override;

    TUserLogin* UserLogin() const { return m_oUserLogin; }
    void SetUserLogin(TUserLogin* login) { m_oUserLogin = login; }
    TSQY* SQY() const { return m_oSQY.get(); }
    int DLLHandle() const { return m_iDLLHandle; }
    const std::string& ErrorText() const { return m_sErrorText; }

    // Values of the linked login component.
    std::string DbType();
    void SetDbType(const std::string& v);
    int DbTypeCode();
    std::string User();
    void SetUser(const std::string& v);
    std::string Password();
    void SetPassword(const std::string& v);
    std::string DbServer();
    void SetDbServer(const std::string& v);
    std::string DbDatabase();
    void SetDbDatabase(const std::string& v);
    std::string DbDatabaseFile();
    void SetDbDatabaseFile(const std::string& v);

    // Values of the provider (set up first).
    std::string Provider();
    std::string ConnectionString();
    bool Connected();
    sqldrv::ResultSet* DataSet();
    int RecordCount();
    bool Eof();  // "EOF"
    bool BOF();
    bool Empty();
    bool Modified();
    std::string SQL();
    sqldrv::Connection* Connection();
    sqldrv::ResultSet* Query();

    std::string CheckUserLogin();
    std::string ReportError(const std::string& sText, const std::string& sFunction);

    std::string ConnectionLink(sqldrv::Connection* oConnection);
    std::string ConnectionUnLink();
    std::string QueryLink(sqldrv::ResultSet* oQuery);
    std::string QueryUnLink();
    std::string Execute(const std::string& SQL);
    std::string ExecuteScript(const std::string& SQL);
    std::string Truncate(const std::string& Tablename);
    std::string QueryOpen(const std::string& SQL);
    std::string QueryClose();
    std::string QueryActivate(const std::string& SQL);
    std::string QueryDeActivate();

    // A transaction around the row changes that follow, ended by TransactionCommit or
    // TransactionRollback. Where the engine has none, TransactionStart succeeds without one
    // (InTransaction stays false) and each statement stands on its own. Error texts as Execute.
    std::string TransactionStart();
    std::string TransactionCommit();
    std::string TransactionRollback();
    bool InTransaction() const;
    // The rows the last Execute inserted, deleted or matched; -1 when the engine cannot tell.
    long long RowsAffected();
    // Whether a rollback undoes the row changes of the table (bJa): false for a server's table
    // of an engine without transactions (MariaDB's MyISAM). The error text of the question.
    std::string TableTransactional(const std::string& sTable, bool& bJa);
    // The longest statement the database takes in one call, in bytes (0: no limit that a
    // statement of this system reaches; a server's is asked once per session). The error text.
    std::string StatementLimit(std::size_t& iBytes);
    // A change over tables of which some have no transactions: locks them for this connection
    // (sqldrv::Connection::beginLocked) and opens a transaction for the others, ended by
    // TransactionCommit or TransactionRollback; TransactionUnlock lets the tables go. A back
    // end whose tables all have transactions answers an error.
    std::string TransactionStartLocked(const std::vector<sqldrv::Connection::TableLock>& tables);
    std::string TransactionUnlock();
    // What became of the last call (Execute, a query, a commit): the kind of its failure, which
    // chooses the sentence a planner reads (MeldungFuerFehler), and whether the server may have
    // run it after the connection went. Nothing after a call that succeeded.
    TDbFehlschlag Fehlschlag() const;

    // Row loop: QueryBegin, then QueryGetRecord delivers row 1, 2, ... and false at the end.
    bool QueryBegin(const std::string& SQL, bool bMeldung);
    bool QueryGetRecord();
    bool QueryEnd();

    std::string EnableControls();
    std::string DisableControls();
    std::string First();
    std::string Last();
    std::string Next();
    std::string Prev();
    std::string Append();
    std::string Edit();
    std::string Post();
    std::string Delete();
    std::string ApplyUpdates();
    bool LocateI(const std::string& sFeld, int iWert);
    bool LocateS(const std::string& sFeld, const std::string& sWert);
    bool LocateX(const std::string& sFeld, const std::string& sWert);

    std::string Init();
    std::string Fini();

    std::string tS_Length(int iLen);
    std::string tS();
    std::string tI();
    std::string tR();
    std::string tD();
    std::string tB();
    std::string tM();

    std::string gS(const std::string& Variable);
    std::string gX(const std::string& Variable, int MaxLen);
    int gI(const std::string& Variable);
    bool gB(const std::string& Variable);
    double gR(const std::string& Variable);
    TDateTime gD(const std::string& Variable);
    std::string gZ(const std::string& Variable);
    std::string sS(const std::string& Variable, const std::string& Value);
    std::string sI(const std::string& Variable, int Value);
    std::string sB(const std::string& Variable, bool Value);
    std::string sR(const std::string& Variable, double Value);
    std::string sD(const std::string& Variable, TDateTime Value);
    std::string sZ(const std::string& Variable, const std::string& Value);
    bool FieldExists(const std::string& sFieldName);

    std::string vS(const std::string& sWert);
    std::string vX(const std::string& sWert, int MaxLen);
    std::string vI(long long iWert);
    std::string vB(bool bWert);
    std::string vR(double rWert);
    std::string vD(TDateTime dWert);
    std::string vZ(const std::string& zWert);

    std::string fWhereIn(const std::string& sFilter, int iMax, const std::string& sVar);
    std::string fUpperWithParam(const std::string& VarName);
    std::string fUpper();
    std::string fIsNullWithParam(const std::string& VarName);
    std::string fTextGleich(const std::string& VarName, const std::string& sWert);
    // Rows of literals as a table of their own, named sAlias, for a join (TSQY::fZeilen); at
    // most fZeilenHoechstens() of them in one statement (0: as many as its length allows).
    std::string fZeilen(const std::string& sAlias, const std::vector<std::string>& sSpalten,
                        const std::vector<std::vector<std::string>>& zeilen);
    std::size_t fZeilenHoechstens();
    // The UPDATE of sTable joined with sMit on sOn: sSet where sWhere holds (TSQY::fUpdateMit).
    std::string fUpdateMit(const std::string& sTable, const std::string& sMit,
                           const std::string& sOn, const std::string& sSet,
                           const std::string& sWhere);
    std::string fCreateTableEnd() { return ")"; }
    // What follows a query that must read the rows as committed now and hold them until the
    // transaction ends (empty where the transaction holds every other writer off anyway).
    std::string fLockingRead();
    // The tables among sTables whose texts are stored in another character set than utf8mb4,
    // as (table, character set); the error text of the catalogue read.
    std::string TableCharsets(const std::vector<std::string>& sTables,
                              std::vector<std::pair<std::string, std::string>>& out);
    std::string fCreateTableStatement(const std::string& sParams);
    std::string fBooleanQuery(const std::string& VarName);
    std::string fConCat(const std::string& s1, const std::string& s2, const std::string& s3 = "",
                        const std::string& s4 = "", const std::string& s5 = "",
                        const std::string& s6 = "");
    std::string fMemoUpdateVariable(const std::string& sVarName, const std::string& sMemo);
    std::string fMemoUpdateStatement(const std::string& sVarName, const std::string& sMemo,
                                     const std::string& sTableName, const std::string& sIdVarName,
                                     long long iId);

    // Settings of syi_systemini, cached per group, code and user number.
    void SyiSetS(const std::string& sGroup, const std::string& sCode, const std::string& sWert,
                 int iUserFilter = 0);
    void SyiSetI(const std::string& sGroup, const std::string& sCode, int iWert,
                 int iUserFilter = 0);
    void SyiSetR(const std::string& sGroup, const std::string& sCode, double rWert,
                 int iUserFilter = 0);
    void SyiSetB(const std::string& sGroup, const std::string& sCode, bool bWert,
                 int iUserFilter = 0);
    void SyiSetD(const std::string& sGroup, const std::string& sCode, TDateTime dWert,
                 int iUserFilter = 0);
    void SyiSetM(const std::string& sGroup, const std::string& sCode, const std::string& sWert,
                 int iUserFilter = 0);
    std::string SyiGetS(const std::string& sGroup, const std::string& sCode,
                        const std::string& sDefault, int iUserFilter = 0);
    int SyiGetI(const std::string& sGroup, const std::string& sCode, int iDefault,
                int iUserFilter = 0);
    double SyiGetR(const std::string& sGroup, const std::string& sCode, double rDefault,
                   int iUserFilter = 0);
    bool SyiGetB(const std::string& sGroup, const std::string& sCode, bool bDefault,
                 int iUserFilter = 0);
    TDateTime SyiGetD(const std::string& sGroup, const std::string& sCode, TDateTime dDefault,
                      int iUserFilter = 0);
    std::string SyiGetM(const std::string& sGroup, const std::string& sCode,
                        const std::string& sDefault, int iUserFilter = 0);
    void SyiClearCache();

    void SylLog(const std::string& sAktion, const std::string& sMemo, const std::string& sTabelle,
                int iId, bool bImmer);
    void SylLogWert(const std::string& sAktion, const std::string& sTabelle, int iId,
                    const std::string& sVariable, const std::string& sWertAlt,
                    const std::string& sWertNeu, const std::string& sMemo);

    bool PrwIstAktuell(int iPrjId, int iSeitWievielTagen);
    std::string PrwSetInaktuell(int iPrjId, const std::string& sBereich);
    int GetMaxValue(const std::string& sTable, const std::string& sVar);
    // The same, but tells a failed query apart from an empty table: false on failure.
    bool TryGetMaxValue(const std::string& sTable, const std::string& sVar, int& iMax);
    bool TryConnection();
    void CloneSQX(TSQX* p_oSQX);
    void SetAppConnection(TAppLog* p_oApp);
    TAppLog* AppConnection() const { return m_oApp; }

    std::string LogFormat(const std::string& sText, const std::string& sUnit,
                          const std::string& sFunction);
    void LogError(const std::string& sText);
    void LogDebugInfo(const std::string& sText);
    void LogInfo(const std::string& sText);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    static std::string cacheKey(const std::string& sGroup, const std::string& sCode,
                                int iUserFilter);
    // The SELECT of one setting row; empty when there is no provider to build literals.
    std::string settingSelect(const std::string& sColumns, const std::string& sGroup,
                              const std::string& sCode, int iUserFilter);
    // Reads a setting row into the cache; nullptr when there is none.
    TSYI* fetchSetting(const std::string& sGroup, const std::string& sCode, int iUserFilter);
    // Writes value or memo of a setting (the shared path of SyiSetS and SyiSetM).
    void writeSetting(const std::string& sGroup, const std::string& sCode, const std::string& sWert,
                      int iUserFilter, bool bMemo);
    std::string userNameForDb();
    // Runs Init; true when a provider is ready for the operation.
    bool ready();
    std::string noProvider(const std::string& sFunction);

    bool m_bFirst = false;
    bool m_bHatSchonMalGelesen = false;
    int m_iRegTyp = 0;
    TUserLogin* m_oUserLogin = nullptr;
    std::unique_ptr<TSQY> m_oSQY;
    TAppLog* m_oApp = nullptr;
    int m_iDLLHandle = 0;
    std::string m_sErrorText;
    std::unordered_map<std::string, std::unique_ptr<TSYI>> m_SL_SYI;
};

}  // namespace vq

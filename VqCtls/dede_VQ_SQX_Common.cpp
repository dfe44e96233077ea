/*
 * Shared work of the database providers: one connection (built by a factory or CreateConnection in
 * DatabaseInit, or borrowed through UseConnection), an owned query or a linked one as the only
 * cursor, the catalogue of one table, and edits cached against the rows as they were read.
 * Statements, queries, catalogue reads and transaction starts go through MitVerbindung. It tells
 * the database's refusal from a dropped connection, reconnects, and runs a call again only when
 * the call cannot have run. TWiederverbindenEinmal keeps a failed reconnect or a lock timeout for
 * the rest of a load or change. Cursor edits are written by ApplyCachedUpdates as DELETE, INSERT
 * and UPDATE statements on the query's table. DatabaseInit must come before any query, and
 * DatabaseFini drops everything again.
 */
#include "dede_VQ_SQX_Common.h"

#include <cctype>

#include "TWiederverbindenEinmal.h"
#include "cmod_TypCodes.h"
#include "cmod_date.h"
#include "cmod_string.h"

namespace vq {

namespace {

// Returned when a cursor move or field access finds neither the own nor the linked query open.
const char* const kNotOpen = "Die Abfrage ist nicht geöffnet.";
// Returned when the cursor stands on no row, or past the last one.
const char* const kNoRow = "Kein aktueller Datensatz.";
// Returned when no connection is set; MitVerbindung then records the failure as Refused.
const char* const kNoConnection = "Keine Verbindung.";

// Closing remarks of a failure at a connection the server dropped, in the engine's words (the
// message box says them in German).
const char* const kImTransaktion =
    " (the connection was lost inside a transaction; the server has discarded the transaction)";
// Tables without transactions (MyISAM) keep what was written to them before the drop.
const char* const kImTransaktionNachSchreiben =
    " (the connection was lost inside a transaction that had written; what the server could "
    "not undo may stand)";
// Added to the message when a write or a commit went out and no answer came, so it may be stored.
const char* const kVielleichtGelaufen =
    " (the connection was lost while the statement ran; it may have been carried out)";

// sGrund is the reconnect's own error.
std::string NichtWiederverbunden(const std::string& sGrund) {
    return " (the connection was lost and could not be made again: " + sGrund + ")";
}

bool isNameChar(char c) {
    // Bytes from 0x80 up count as name characters, so names written in UTF-8 letters stay whole,
    // and "." keeps "dbo.t" one name.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The first table after FROM, outside literals, quoted names and comments; empty when there is
// none. Quotes around the name are dropped.
std::string tableOfQuery(const std::string& sql) {
    // Returns the first word FROM found outside quotes and comments, so a FROM in a subquery of
    // the select list wins over the main one.
    const std::size_t n = sql.size();
    for (std::size_t i = 0; i < n;) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            std::size_t j = i + 1;
            while (j < n && sql[j] != close) j += (sql[j] == '\\' && c == '\'') ? 2 : 1;
            i = j + 1;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            std::size_t j = sql.find('\n', i);
            i = j == std::string::npos ? n : j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            std::size_t j = sql.find("*/", i + 2);
            i = j == std::string::npos ? n : j + 2;
        } else if (isNameChar(c)) {
            std::size_t j = i;
            while (j < n && isNameChar(sql[j])) ++j;
            // Words are compared upper-cased, so "from" and "From" both count.
            if (UpperCase(sql.substr(i, j - i)) == "FROM") {
                while (j < n && std::isspace(static_cast<unsigned char>(sql[j]))) ++j;
                if (j < n && (sql[j] == '`' || sql[j] == '[' || sql[j] == '"')) {
                    const char close = sql[j] == '[' ? ']' : sql[j];
                    std::size_t e = sql.find(close, j + 1);
                    // A quoted name that is not closed gives no table: "FROM [Kunden" returns an
                    // empty text.
                    return e == std::string::npos ? std::string() : sql.substr(j + 1, e - j - 1);
                }
                std::size_t e = j;
                while (e < n && isNameChar(sql[e])) ++e;
                // For "SELECT a FROM t1, t2" this gives t1; a FROM followed by no name gives an
                // empty text.
                return sql.substr(j, e - j);
            }
            i = j;
        } else {
            ++i;
        }
    }
    return {};
}

}  // namespace

TSQY_Common::TSQY_Common(TAppLog* oApp, std::string sClassName)
    : TSQY(oApp), m_sClassName(std::move(sClassName)) {}

TSQY_Common::~TSQY_Common() {
    TSQY_Common::DatabaseFini();
}

sqldrv::ResultSet* TSQY_Common::Cursor() const {
    // The linked query is the cursor only while it is active and set; in every other case it is
    // the own query, which may be null after FreeQuery.
    return m_bLinkedActive && m_LinkedQuery ? m_LinkedQuery : m_Query.get();
}

bool TSQY_Common::QueryIsOpen() const {
    // An active linked query counts as open even when its read failed.
    return m_bLinkedActive || m_bQueryOpen;
}

sqldrv::ResultSet* TSQY_Common::Query() {
    return Cursor();
}

std::string TSQY_Common::ConnectionString() {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";User ID=" + std::string() +
           ";Data Source=" + DbDatabaseFile() +
           ";Mode=Share Deny None;Extended Properties=\"\";Locale Identifier=1033;"
           "Jet OLEDB:System database=" +
           ";Jet OLEDB:Registry Path=\"\";Jet OLEDB:Database Password=\"\";Jet OLEDB:"
           "Engine Type=4;Jet OLEDB:Database Locking Mode=0;"
           "Jet OLEDB:Global Partial Bulk Ops=2;"
           "Jet OLEDB:Global Bulk Transactions=1;"
           "Jet OLEDB:New Database Password=\"\";"
           "Jet OLEDB:Create System Database=False;"
           "Jet OLEDB:Encrypt Database=False;"
           "Jet OLEDB:Don't Copy Locale on Compact=False;"
           "Jet OLEDB:Compact Without Replica Repair=False;"
           "Jet OLEDB:SFP=False";
}

bool TSQY_Common::Connected() {
    return m_Connection && m_Connection->connected();
}

std::string TSQY_Common::StatementError(const std::string& sMessage, const std::string& sSQL) {
    return sMessage + " bei SQL:" + sSQL;
}

std::string TSQY_Common::Guard(const std::string& sOperation) {
    // Only the own query is tested, so after FreeQuery every guarded call fails even while a
    // linked query is the cursor.
    if (m_Query) return {};
    return ReportError(LogFormat("Pointer nicht gesetzt.", UnitName(), Fn(sOperation)), "");
}

int TSQY_Common::RecordCount() {
    if (!Guard("RecordCount").empty()) return 0;
    // A query that is not open counts no rows, rather than asking the result set.
    return QueryIsOpen() ? Cursor()->recordCount() : 0;
}

bool TSQY_Common::Eof() {
    if (!Guard("EOF").empty()) return true;
    // A missing or closed query reads as being at the end, so read loops end at once.
    return !QueryIsOpen() || Cursor()->eof();
}

bool TSQY_Common::BOF() {
    if (!Guard("BOF").empty()) return true;
    return !QueryIsOpen() || Cursor()->bof();
}

bool TSQY_Common::Empty() {
    if (!Guard("Empty").empty()) return true;
    // Goes through RecordCount, so a closed query is empty as well.
    return RecordCount() == 0;
}

std::string TSQY_Common::SQL() {
    if (!Guard("SQL").empty()) return {};
    return m_sQuerySQL;
}

// --- connection -------------------------------------------------------------------------------

std::string TSQY_Common::DatabaseInit() {
    // The flag is set before the check, so after a failed init further calls return empty without
    // trying again, until DatabaseFini or UseConnection resets it.
    if (m_bConnectionCreated) return {};
    SetErrorText("");
    m_bConnectionCreated = true;
    std::string error = CheckConnectionData();
    if (!error.empty()) return ReportError(error, Fn("DatabaseInit"));
    // A factory, when set, takes precedence over the provider's CreateConnection.
    m_ownConnection = m_Factory ? m_Factory() : CreateConnection();
    m_Connection = m_ownConnection.get();
    error = m_Connection ? m_Connection->open() : std::string("Fehler beim Aufbau der Verbindung");
    m_Fehlschlag = {};
    // The kind of an open failure is kept in m_Fehlschlag, where callers can tell a refused login
    // from an unreachable server.
    if (!error.empty() && m_Connection) m_Fehlschlag.eArt = m_Connection->lastFailure();
    if (error.empty()) {
        error = SessionSetUp();
        // A session without its settings would misread what the dialect writes.
        if (!error.empty()) m_Connection->close();
    }
    if (!error.empty()) return ReportError(error, Fn("DatabaseInit"));
    // A fresh empty query follows every successful init, so the guarded calls work afterwards.
    NewQuery();
    return ErrorText();
}

std::string TSQY_Common::DatabaseFini() {
    // The transaction flag is cleared without a rollback; closing the connection ends it on the
    // server side.
    SetInTransaction(false);
    FieldFini();
    m_Query.reset();
    m_bQueryOpen = false;
    m_bLinkedActive = false;
    ResetCache();
    if (m_Connection) {
        // A borrowed connection is closed but not destroyed, since only m_ownConnection owns one.
        m_Connection->close();
        m_Connection = nullptr;
    }
    m_ownConnection.reset();
    m_bConnectionCreated = false;
    m_bVerbindungVerloren = m_bSitzungVerloren = false;
    m_bGesperrt = false;
    m_sVerlust.clear();
    return {};
}

void TSQY_Common::UseConnection(sqldrv::Connection* oConnection) {
    // An owned connection is destroyed only when it is not the one being adopted; linking the same
    // connection again keeps it alive.
    if (m_ownConnection && m_ownConnection.get() != oConnection) m_ownConnection.reset();
    m_Connection = oConnection;
    // Marks the connection as created, so DatabaseInit will not build one of its own over it.
    m_bConnectionCreated = oConnection != nullptr;
    m_bVerbindungVerloren = m_bSitzungVerloren = false;
    m_bGesperrt = false;
    m_sVerlust.clear();
}

// --- a connection the server dropped ------------------------------------------------------------

std::string TSQY_Common::ImTransaktion() const {
    // The message depends on whether the transaction wrote rows, which MitVerbindung records in
    // m_bGeschrieben.
    return m_bGeschrieben ? kImTransaktionNachSchreiben : kImTransaktion;
}

TDbFailure TSQY_Common::ImTransaktionArt() const {
    return m_bGeschrieben ? TDbFailure::LostAfterWrites : TDbFailure::LostTransaction;
}

// Needs m_Connection set. The connection is closed and opened again with its session settings; on
// failure it stays closed and the error is remembered.
std::string TSQY_Common::Wiederverbinden() {
    // A load or change that could not connect again fails at once for the rest of its calls: a
    // server that cannot be reached would make each of them wait for a connect of its own.
    const std::string sFehlgeschlagen = TWiederverbindenEinmal::Fehlgeschlagen();
    if (!sFehlgeschlagen.empty()) return sFehlgeschlagen;
    m_Connection->close();
    std::string error = m_Connection->open();
    if (error.empty()) {
        error = SessionSetUp();
        if (!error.empty()) m_Connection->close();
    }
    if (error.empty()) {
        m_bVerbindungVerloren = false;
        // The calls of the lost transaction keep failing with its message.
        if (!m_bSitzungVerloren) m_sVerlust.clear();
    } else {
        TWiederverbindenEinmal::Merken(error);
    }
    return error;
}

void TSQY_Common::MerkeAbbruch() {
    // Fills the failure record from the connection's last call; it is always cleared first, so
    // nothing of an earlier failure is kept.
    m_Fehlschlag = {};
    if (m_Connection) {
        m_Fehlschlag.eVerlust = m_Connection->lastLoss();
        m_Fehlschlag.eArt = m_Connection->lastFailure();
    }
    // A failure the connection gives no kind is the database's own refusal.
    if (m_Fehlschlag.eArt == TDbFailure::None) m_Fehlschlag.eArt = TDbFailure::Refused;
}

// Needs m_Connection set. bHaelt says the lost call was a write or a control that may have run, so
// the server may still be working on it.
void TSQY_Common::Verloren(const std::string& sError, bool bHaelt) {
    m_bVerbindungVerloren = true;
    m_sVerlust = sError;
    // A drop inside a transaction or under table locks loses the whole session, not only this
    // call.
    if (AnSitzungGebunden()) m_bSitzungVerloren = true;
    const bool keineAntwort = m_Connection->lastTimedOut();
    // A read, or a call that cannot have run, outside a session needs no reconnect now;
    // MitVerbindung or the next call reconnects.
    if (!bHaelt && !m_bSitzungVerloren) {
        // A server that did not answer in time is not asked again in the same load: each try
        // would make the planner wait as long again.
        if (keineAntwort) TWiederverbindenEinmal::Merken(sError);
        return;
    }
    // The server may still hold the session: its transaction, its locks, a statement arriving
    // late. Connecting anew ends it there (the connection kills it and waits until it is gone),
    // before anything is concluded from what the database holds.
    if (TWiederverbindenEinmal::Fehlgeschlagen().empty()) Wiederverbinden();
}

std::string TSQY_Common::MitVerbindung(Zugriff eZugriff,
                                       const std::function<std::string()>& fCall) {
    using Loss = sqldrv::Connection::Loss;
    // Each call starts with an empty failure record, so m_Fehlschlag always describes the latest
    // call.
    m_Fehlschlag = {};
    if (!m_Connection) {
        m_Fehlschlag.eArt = TDbFailure::Refused;
        return kNoConnection;
    }
    // A lock that kept an earlier call of the load or change waiting as long as the server lets
    // it is not waited for again. A change that holds its tables locked meets no other session's
    // lock on them: what it sends under them (the undo of its writes, the looks into what a
    // failed write left) is sent.
    if (const std::string gesperrt = TWiederverbindenEinmal::Gesperrt();
        !gesperrt.empty() && !m_bGesperrt) {
        m_Fehlschlag.eArt = TDbFailure::LockTimeout;
        return gesperrt;
    }
    // The rest of a transaction (or of a change under table locks) must not run on a new
    // connection without its beginning.
    if (m_bSitzungVerloren) {
        m_Fehlschlag = {ImTransaktionArt(), Loss::NotRun};
        return m_sVerlust + ImTransaktion();
    }
    if (m_bVerbindungVerloren) {
        // A connection found dropped by an earlier call is reopened before this call is sent; if
        // that fails, the call is not run.
        const std::string error = Wiederverbinden();
        if (!error.empty()) {
            m_Fehlschlag = {TDbFailure::NotReconnected, Loss::NotRun};
            return m_sVerlust + NichtWiederverbunden(error);
        }
    }
    std::string error;
    Loss loss = Loss::None;
    // Only writes outside a transaction or table locks ping first; inside one, a drop already
    // loses the session, and the ping would gain nothing.
    if (eZugriff == Zugriff::Schreiben && !AnSitzungGebunden()) {
        // A write that met a dropped connection could not always be run again; one dropped
        // while idle is found here, before the write is sent.
        error = m_Connection->ping();
        loss = error.empty() ? Loss::None : m_Connection->lastLoss();
        // A ping that failed without a drop is the database's refusal and is returned as it is.
        if (!error.empty() && loss == Loss::None) {
            MerkeAbbruch();
            return error;
        }
    }
    if (loss == Loss::None) {
        error = fCall();
        if (error.empty()) {
            // A statement that wrote no row (a SET, an UPDATE that found none) leaves nothing.
            if (eZugriff == Zugriff::Schreiben && InTransaction() &&
                m_Connection->rowsAffected() != 0)
                m_bGeschrieben = true;
            return {};
        }
        MerkeAbbruch();
        // A lock timeout is remembered for the load, so the following calls fail at once instead
        // of waiting again.
        if (m_Fehlschlag.Gesperrt()) TWiederverbindenEinmal::MerkenGesperrt(error);
        loss = m_Connection->lastLoss();
        if (loss == Loss::None) return error;
    } else {
        // The ping found the connection dropped: the call itself was not sent.
        m_Fehlschlag = {TDbFailure::Lost, Loss::NotRun};
    }
    // Read before Verloren, whose reconnect opens the connection anew.
    const bool gebunden = AnSitzungGebunden();
    const bool keineAntwort = m_Connection->lastTimedOut();
    // Only writes and controls that may have run count as holding the server's session; a lost
    // read never does.
    Verloren(error, eZugriff != Zugriff::Lesen && loss == Loss::MayHaveRun);
    if (gebunden) {
        m_Fehlschlag.eArt = ImTransaktionArt();
        return error + ImTransaktion();
    }
    // A write that may have run is not run again, and the planner must hear that it may be
    // stored even when the connection cannot be made again now (the next call tries).
    if (eZugriff == Zugriff::Schreiben && loss == Loss::MayHaveRun) {
        m_Fehlschlag.eArt = TDbFailure::LostMayHaveRun;
        return error + kVielleichtGelaufen;
    }
    // A server that gave no answer in time is not asked again, because a retry would wait as long
    // again.
    if (keineAntwort) return error;
    // Verloren may already have reconnected; only a connection still lost is reopened here.
    if (m_bVerbindungVerloren) {
        const std::string neu = Wiederverbinden();
        if (!neu.empty()) {
            m_Fehlschlag.eArt = TDbFailure::NotReconnected;
            return error + NichtWiederverbunden(neu);
        }
    }
    // The one retry is reached only by reads, by controls that cannot have run, and by writes that
    // were not sent. For example, a read dropped with NotRun outside a transaction reconnects,
    // runs again, and on success returns empty with the failure cleared.
    error = fCall();
    if (error.empty()) {
        m_Fehlschlag = {};
        return {};
    }
    MerkeAbbruch();
    // A retry that meets a drop again is not tried once more; the drop is left for the next call
    // to reconnect.
    if (m_Connection->lastLoss() != Loss::None) {
        m_bVerbindungVerloren = true;
        m_sVerlust = error;
    }
    return error;
}

std::string TSQY_Common::ConnectionLink(sqldrv::Connection* oConnection) {
    SetErrorText("");
    UseConnection(oConnection);
    // Linking null only unlinks; an owned connection is already destroyed by UseConnection.
    if (!m_Connection) return {};
    std::string error;
    if (!m_Connection->connected()) error = m_Connection->open();
    // The session set-up runs even when the connection was already open, so an adopted connection
    // gets this provider's settings.
    if (error.empty()) error = SessionSetUp();
    if (!error.empty()) ReportError(error, Fn("ConnectionLink"));
    return ErrorText();
}

std::string TSQY_Common::ConnectionUnLink() {
    // The pointer is kept, so a later call finds a closed connection rather than none.
    if (m_Connection) m_Connection->close();
    return {};
}

// --- statements and query ---------------------------------------------------------------------

std::string TSQY_Common::Execute(const std::string& p_sSQL) {
    SetErrorText("");
    // Every Execute counts as a write, so it may ping first and marks the transaction as written
    // when rows were touched.
    const std::string error =
        MitVerbindung(Zugriff::Schreiben, [&] { return m_Connection->execute(p_sSQL); });
    // The statement is added to the message; the return value is the reported error text.
    if (!error.empty()) ReportError(StatementError(error, p_sSQL), Fn("Execute"));
    return ErrorText();
}

std::string TSQY_Common::ExecuteScript(const std::string& p_sSQL) {
    return Execute(p_sSQL);
}

std::string TSQY_Common::ReadCatalogue(const std::string& sSQL, sqldrv::ResultSet& out) {
    // Runs as a read, so a dropped connection gets one retry after reconnecting.
    return MitVerbindung(Zugriff::Lesen, [&] { return m_Connection->query(sSQL, out); });
}

void TSQY_Common::NewQuery() {
    m_Query = std::make_unique<sqldrv::ResultSet>();
    m_bQueryOpen = false;
    m_bLinkedActive = false;
    // A new query discards cached edits, since their row origins belong to the old result.
    ResetCache();
}

void TSQY_Common::FreeQuery() {
    // Unlike NewQuery, this leaves no query, so Guard fails until NewQuery or DatabaseInit makes
    // one.
    m_Query.reset();
    m_bQueryOpen = false;
    m_bLinkedActive = false;
    ResetCache();
}

// Needs m_Query set; QueryOpen guards for it.
std::string TSQY_Common::RunQuery(const std::string& p_sSQL) {
    m_bLinkedActive = false;
    // The statement is kept even when the read fails, so SQL() and ApplyCachedUpdates see the
    // statement last tried.
    m_sQuerySQL = p_sSQL;
    *m_Query = sqldrv::ResultSet();
    m_bQueryOpen = false;
    std::string error = ReadCatalogue(p_sSQL, *m_Query);
    m_bQueryOpen = error.empty();
    ResetCache();
    return error;
}

std::string TSQY_Common::QueryOpen(const std::string& p_sSQL) {
    std::string g = Guard("QueryOpen");
    if (!g.empty()) return g;
    SetErrorText("");
    std::string error = RunQuery(p_sSQL);
    if (!error.empty()) ReportError(StatementError(error, p_sSQL), Fn("QueryOpen"));
    return ErrorText();
}

std::string TSQY_Common::QueryClose() {
    // The linked result is emptied only while it is active; an inactive one keeps what it holds.
    if (m_bLinkedActive && m_LinkedQuery) *m_LinkedQuery = sqldrv::ResultSet();
    m_bLinkedActive = false;
    if (m_Query) *m_Query = sqldrv::ResultSet();
    m_bQueryOpen = false;
    ResetCache();
    return {};
}

std::string TSQY_Common::QueryActivate(const std::string& p_sSQL) {
    SetErrorText("");
    if (!m_LinkedQuery)
        return ReportError(StatementError("Keine Abfrage verknüpft.", p_sSQL), Fn("QueryActivate"));
    m_sQuerySQL = p_sSQL;
    *m_LinkedQuery = sqldrv::ResultSet();
    // The linked query becomes the cursor before the read and stays so after a failure, with an
    // empty result.
    m_bLinkedActive = true;
    std::string error = ReadCatalogue(p_sSQL, *m_LinkedQuery);
    ResetCache();
    if (!error.empty()) ReportError(StatementError(error, p_sSQL), Fn("QueryActivate"));
    return ErrorText();
}

std::string TSQY_Common::QueryDeActivate() {
    return QueryClose();
}

std::string TSQY_Common::EnableControls() {
    return Guard("EnableControls");
}
std::string TSQY_Common::DisableControls() {
    return Guard("DisableControls");
}

// --- transactions ----------------------------------------------------------------------------

std::string TSQY_Common::TransactionStart(bool& bStarted) {
    // bStarted is false on every early return, so a caller commits only what it started.
    bStarted = false;
    SetErrorText("");
    if (!m_Connection) return ReportError(kNoConnection, Fn("TransactionStart"));
    if (InTransaction())
        return ReportError("Es läuft bereits eine Transaktion.", Fn("TransactionStart"));
    const std::string error =
        MitVerbindung(Zugriff::Steuerung, [&] { return m_Connection->beginWrite(); });
    // A connection without transactions is no failure: the work then runs with no transaction, and
    // bStarted stays false.
    if (error == sqldrv::Connection::kNoTransactions) return {};
    if (!error.empty()) return ReportError(error, Fn("TransactionStart"));
    SetInTransaction(true);
    // A fresh transaction has written nothing yet, so a drop before its first write gets the
    // milder message.
    m_bGeschrieben = false;
    bStarted = true;
    return {};
}

std::string TSQY_Common::TransactionCommit() {
    return EndTransaction(true);
}

std::string TSQY_Common::TransactionRollback() {
    return EndTransaction(false);
}

std::string TSQY_Common::EndTransaction(bool bCommit) {
    SetErrorText("");
    // Cleared first, so a commit that had nothing to do leaves no failure from an earlier call.
    m_Fehlschlag = {};
    if (!InTransaction()) return {};
    // The transaction counts as ended even when the commit or rollback fails below.
    SetInTransaction(false);
    if (!m_Connection) return ReportError(kNoConnection, Fn("EndTransaction"));
    const std::string sFunction = Fn(bCommit ? "TransactionCommit" : "TransactionRollback");
    // The server discarded the transaction with the connection: nothing is left to undo, and
    // nothing to write. The next call connects anew.
    if (m_bSitzungVerloren) {
        // The lost mark stays while the session is still bound, which holds under table locks
        // until TransactionUnlock.
        if (!AnSitzungGebunden()) m_bSitzungVerloren = false;
        // A rollback of a discarded transaction has nothing left to undo and succeeds.
        if (!bCommit) return {};
        m_Fehlschlag = {ImTransaktionArt(), sqldrv::Connection::Loss::NotRun};
        return ReportError(m_sVerlust + ImTransaktion(), sFunction);
    }
    // Commit and rollback do not go through MitVerbindung, since neither may be run again on a new
    // connection.
    const std::string error = bCommit ? m_Connection->commit() : m_Connection->rollback();
    if (error.empty()) return {};
    MerkeAbbruch();
    const sqldrv::Connection::Loss loss = m_Connection->lastLoss();
    if (loss != sqldrv::Connection::Loss::None) {
        // The commit went out: the session may still hold the transaction, and a commit that
        // arrives late would change what is read afterwards.
        Verloren(error, true);
        if (!AnSitzungGebunden()) m_bSitzungVerloren = false;
        if (!bCommit) return {};
        // A commit that went out without an answer may have been carried out.
        return ReportError(error + (loss == sqldrv::Connection::Loss::NotRun ? ImTransaktion()
                                                                             : kVielleichtGelaufen),
                           sFunction);
    }
    // What a commit could not write must not stay pending for later statements.
    if (bCommit) m_Connection->rollback();
    return ReportError(error, sFunction);
}

std::string TSQY_Common::TransactionStartLocked(
    const std::vector<sqldrv::Connection::TableLock>& tables) {
    SetErrorText("");
    if (!m_Connection) return ReportError(kNoConnection, Fn("TransactionStartLocked"));
    // Refused while a transaction or table locks are held, not only while a transaction runs.
    if (AnSitzungGebunden())
        return ReportError("Es läuft bereits eine Transaktion.", Fn("TransactionStartLocked"));
    const std::string error =
        MitVerbindung(Zugriff::Steuerung, [&] { return m_Connection->beginLocked(tables); });
    if (!error.empty()) return ReportError(error, Fn("TransactionStartLocked"));
    SetInTransaction(true);
    // From here on, MitVerbindung sends this change's calls even while a lock timeout is
    // remembered for the load.
    m_bGesperrt = true;
    m_bGeschrieben = false;
    return {};
}

std::string TSQY_Common::TransactionUnlock() {
    SetErrorText("");
    // Without table locks there is nothing to release, and it succeeds.
    if (!m_bGesperrt) return {};
    // The locks went with a dropped connection.
    if (!m_Connection || m_bSitzungVerloren) {
        m_bGesperrt = false;
        // When no transaction is left, the session loss ends with the locks, and the next call may
        // reconnect.
        if (!InTransaction()) m_bSitzungVerloren = false;
        return {};
    }
    const std::string error = m_Connection->unlock();
    if (error.empty()) {
        m_bGesperrt = false;
        return {};
    }
    MerkeAbbruch();
    if (m_Connection->lastLoss() != sqldrv::Connection::Loss::None) {
        // The session may still hold the locks until it is ended.
        Verloren(error, true);
        m_bGesperrt = false;
        if (!InTransaction()) m_bSitzungVerloren = false;
        // A dropped connection releases nothing the caller must handle, so this succeeds; Verloren
        // has ended the old session by reconnecting.
        return {};
    }
    // The lock mark is cleared even when the release fails, so later calls no longer bypass
    // remembered lock timeouts.
    m_bGesperrt = false;
    return ReportError(error, Fn("TransactionUnlock"));
}

std::string TSQY_Common::TableTransactional(const std::string& sTable, bool& bJa) {
    // bJa stays false on every failure, so a failed check reads as not transactional.
    bJa = false;
    SetErrorText("");
    if (!m_Connection) return ReportError(kNoConnection, Fn("TableTransactional"));
    const std::string error =
        MitVerbindung(Zugriff::Lesen, [&] { return m_Connection->transactional(sTable, bJa); });
    if (!error.empty()) return ReportError(error, Fn("TableTransactional"));
    return {};
}

std::string TSQY_Common::StatementLimit(std::size_t& iBytes) {
    // iBytes stays 0 on every failure.
    iBytes = 0;
    SetErrorText("");
    if (!m_Connection) return ReportError(kNoConnection, Fn("StatementLimit"));
    const std::string error =
        MitVerbindung(Zugriff::Lesen, [&] { return m_Connection->statementLimit(iBytes); });
    if (!error.empty()) return ReportError(error, Fn("StatementLimit"));
    return {};
}

long long TSQY_Common::RowsAffected() {
    // -1 stands for no connection, apart from any count the connection reports.
    return m_Connection ? m_Connection->rowsAffected() : -1;
}

// --- cursor -----------------------------------------------------------------------------------

std::string TSQY_Common::CursorStep(const std::string& sOperation,
                                    void (sqldrv::ResultSet::*step)()) {
    std::string g = Guard(sOperation);
    if (!g.empty()) return g;
    // A query that exists but is not open is reported here; Guard only checks that a query exists.
    if (!QueryIsOpen()) return ReportError(kNotOpen, Fn(sOperation));
    sqldrv::ResultSet* rs = Cursor();
    // Only an error that arises with this move is reported, so after a failed read further moves
    // do not report it again.
    const bool hadError = !rs->error().empty();
    (rs->*step)();
    // Rows that could not be read end the result early: the caller must not take the rows read
    // so far for all of them. The failure is reported at the move that met it.
    if (!hadError && !rs->error().empty())
        return ReportError(StatementError(rs->error(), m_sQuerySQL), Fn(sOperation));
    return {};
}

std::string TSQY_Common::First() {
    return CursorStep("First", &sqldrv::ResultSet::first);
}
std::string TSQY_Common::Last() {
    return CursorStep("Last", &sqldrv::ResultSet::last);
}
std::string TSQY_Common::Next() {
    return CursorStep("Next", &sqldrv::ResultSet::next);
}
std::string TSQY_Common::Prev() {
    return CursorStep("Prev", &sqldrv::ResultSet::prior);
}

std::string TSQY_Common::Append() {
    // The origins are built before the append, from the count of rows read, so the new row is not
    // taken for a row read.
    RowOrigins();
    std::string error = CursorStep("Append", &sqldrv::ResultSet::append);
    // -1 marks a row that is not in the table yet; ApplyCachedUpdates inserts it.
    if (error.empty()) m_RowOrigin.push_back(-1);
    return error;
}

std::string TSQY_Common::Delete() {
    std::string g = Guard("Delete");
    if (!g.empty()) return g;
    if (!QueryIsOpen()) return ReportError(kNotOpen, Fn("Delete"));
    sqldrv::ResultSet* rs = Cursor();
    const int pos = rs->recNo();
    if (pos < 0) return ReportError(kNoRow, Fn("Delete"));
    // The values are saved before the row goes, since the DELETE finds the row by them.
    RememberOriginal();
    RowOrigins();
    if (pos < static_cast<int>(m_RowOrigin.size())) {
        // An appended row that is deleted again was never stored, so it is dropped without a
        // DELETE.
        if (m_RowOrigin[pos] >= 0) m_Deleted.push_back(m_RowOrigin[pos]);
        m_RowOrigin.erase(m_RowOrigin.begin() + pos);
    }
    rs->deleteRow();
    return {};
}

// Rows are edited in place in the query; there is no separate edit state to enter or leave.
std::string TSQY_Common::Edit() {
    return Guard("Edit");
}
std::string TSQY_Common::Post() {
    return Guard("Post");
}
std::string TSQY_Common::ApplyUpdates() {
    return Guard("ApplyUpdates");
}

// --- locate -----------------------------------------------------------------------------------

bool TSQY_Common::LocateI(const std::string& sFeld, int iWert) {
    SetLocated(false);
    if (!Cursor() || !QueryIsOpen()) return false;
    int col = Cursor()->findColumn(sFeld);
    // A missing column gives false without a search.
    SetLocated(col >= 0 && Cursor()->locate({col}, {Variant(iWert)}));
    return Located();
}

bool TSQY_Common::LocateS(const std::string& sFeld, const std::string& sWert) {
    SetLocated(false);
    if (!Cursor() || !QueryIsOpen()) return false;
    int col = Cursor()->findColumn(sFeld);
    SetLocated(col >= 0 && Cursor()->locate({col}, {Variant(sWert)}));
    return Located();
}

bool TSQY_Common::LocateX(const std::string& sFeld, const std::string& sWert) {
    SetLocated(false);
    int count = 0;
    while (count < 1000 && !GetTokenLeadSep(sWert, count + 1).empty()) ++count;
    std::vector<Variant> values;
    switch (count) {
        case 1:
            // A single token passes the whole text, not the token: for one value, sWert is
            // compared as given.
            values = {Variant(sWert)};
            break;
        case 2:
            values = {Variant(GetTokenLeadSep(sWert, 1)), Variant(GetTokenLeadSep(sWert, 2))};
            break;
        case 3:
            // Three tokens are taken as number, text, number; a token that is not a number becomes
            // 0: "x" gives 0.
            values = {Variant(TextToInt(GetTokenLeadSep(sWert, 1), 0)),
                      Variant(GetTokenLeadSep(sWert, 2)),
                      Variant(TextToInt(GetTokenLeadSep(sWert, 3), 0))};
            break;
        default:
            return false;
    }
    if (!Cursor() || !QueryIsOpen()) return false;
    std::vector<int> cols;
    // The field names are split at ";" and trimmed; their count must match the tokens, and each
    // must be a column.
    for (const auto& name : SplitToList(";", sFeld, 0))
        cols.push_back(Cursor()->findColumn(Trim(name)));
    if (cols.size() != values.size()) return false;
    for (int c : cols)
        if (c < 0) return false;
    SetLocated(Cursor()->locate(cols, values));
    return Located();
}

// --- catalogue --------------------------------------------------------------------------------

void TSQY_Common::TableInit() {
    // The list exists, empty, even without a connection or after a failure, so TableCount gives 0
    // and does not fail.
    if (!m_SLTables) m_SLTables = std::make_unique<std::vector<std::string>>();
    m_SLTables->clear();
    if (!m_Connection) return;
    std::string error =
        MitVerbindung(Zugriff::Lesen, [&] { return m_Connection->tableNames(*m_SLTables); });
    if (!error.empty()) ReportError(error, Fn("TableInit"));
}

void TSQY_Common::TableFini() {
    m_SLTables.reset();
}

int TSQY_Common::TableCount() {
    return m_SLTables ? static_cast<int>(m_SLTables->size()) : 0;
}

std::string TSQY_Common::TableName(int Index) {
    // Indexes count from 1; 0 or past the end gives an empty name.
    if (!m_SLTables || Index < 1 || Index > TableCount()) return {};
    return (*m_SLTables)[static_cast<std::size_t>(Index - 1)];
}

int TSQY_Common::FieldCount() {
    return m_SLFields ? static_cast<int>(m_SLFields->size()) : 0;
}

std::string TSQY_Common::FieldName(int Index) {
    if (!m_SLFields || Index < 1 || Index > FieldCount()) return {};
    return (*m_SLFields)[static_cast<std::size_t>(Index - 1)];
}

// A missing table leaves the catalogue closed; the failure is reported as the call's error.
void TSQY_Common::FieldInit(const std::string& sName) {
    // The earlier catalogue is dropped first, so a failure leaves none open.
    FieldFini();
    auto table = std::make_unique<CatalogueTable>();
    table->name = sName;
    std::string error =
        MitVerbindung(Zugriff::Lesen, [&] { return m_Connection->columns(sName, table->columns); });
    if (!error.empty()) {
        ReportError(error, Fn("FieldInit"));
        return;
    }
    m_SLFields = std::make_unique<std::vector<std::string>>();
    for (const auto& c : table->columns) m_SLFields->push_back(c.name);
    m_Catalogue = std::move(table);
    // An index failure is reported, but the fields stay open.
    LoadCatalogueIndexes();
}

void TSQY_Common::LoadCatalogueIndexes() {
    if (!m_Catalogue || !m_Connection) return;
    m_Catalogue->indexes.clear();
    std::string error = MitVerbindung(Zugriff::Lesen, [&] {
        return m_Connection->indexes(m_Catalogue->name, m_Catalogue->indexes);
    });
    if (!error.empty()) ReportError(error, Fn("IndexInit"));
}

void TSQY_Common::FieldFini() {
    // Fields and catalogue are set together in FieldInit, so the fields list tells whether the
    // catalogue is open.
    if (!m_SLFields) return;
    m_SLFields.reset();
    m_Catalogue.reset();
}

std::string TSQY_Common::FieldDef(int Index) {
    const sqldrv::Column* c = Field(FieldName(Index));
    if (!c) return {};
    int dataType = FieldTypeToDataType(c->type);
    // Only text columns give their size: a text column Name of 40 characters gives ~Name~, the
    // letter of its data type, ~40~; all other types give 0.
    std::string size = dataType == kDtStr ? std::to_string(c->size) : "0";
    return "~" + c->name + "~" + DataTypeLetter(dataType) + "~" + size + "~";
}

const sqldrv::Column* TSQY_Common::Field(const std::string& sName) {
    if (!m_Catalogue || sName.empty()) return nullptr;
    for (const auto& c : m_Catalogue->columns)
        if (SameText(c.name, sName)) return &c;
    return nullptr;
}

void TSQY_Common::IndexInit(const std::string& sName) {
    // An open catalogue is kept as it is, even when it is of another table.
    if (!m_Catalogue) FieldInit(sName);
}

void TSQY_Common::IndexFini() {
    if (m_Catalogue) FieldFini();
}

int TSQY_Common::IndexCount() {
    return m_Catalogue ? static_cast<int>(m_Catalogue->indexes.size()) : 0;
}

std::string TSQY_Common::IndexInfo(int Index) {
    if (!m_Catalogue || Index < 1 || Index > IndexCount()) return {};
    const auto& ix = m_Catalogue->indexes[static_cast<std::size_t>(Index - 1)];
    // A primary key is marked P even when it is also unique.
    std::string kind = ix.primary ? "P" : ix.unique ? "U" : "I";
    return "~" + kind + "~" + m_Catalogue->name + "~" + ix.name + "~" + ix.columns + "~";
}

std::string TSQY_Common::IndexText(int Index) {
    if (!m_Catalogue || Index < 1 || Index > IndexCount()) return {};
    const auto& ix = m_Catalogue->indexes[static_cast<std::size_t>(Index - 1)];
    // The names are put in brackets, as the file database writes them.
    return std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX [" + ix.name + "] ON [" +
           m_Catalogue->name + "] (" + ix.columns + ")";
}

std::string TSQY_Common::DropIndexStatement(const std::string& sIndex, const std::string& sTable) {
    return "DROP INDEX " + sIndex + " ON " + sTable;
}

std::string TSQY_Common::IndexCreate(const std::string& sIndexDef) {
    // Needs an open catalogue, since whether an index exists is checked against the indexes read
    // there.
    if (!CatalogueOpen()) return {};
    // The definition has the form IndexInfo writes: kind, table, index name and columns as tokens
    // 1 to 4.
    const std::string kind = GetTokenLeadSep(sIndexDef, 1);
    std::string error;
    if (kind == "P") {
        for (int i = 1; i <= IndexCount(); ++i)
            if (GetTokenLeadSep(IndexInfo(i), 1) == "P") return {};
        error = Execute("ALTER TABLE " + GetTokenLeadSep(sIndexDef, 2) + " ADD Primary Key (" +
                        GetTokenLeadSep(sIndexDef, 4) + ")");
    } else if (kind == "I" || kind == "U") {
        const std::string create = kind == "U" ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
        const std::string name = GetTokenLeadSep(sIndexDef, 3);
        std::string found;
        for (int i = 1; i <= IndexCount() && found.empty(); ++i)
            if (GetTokenLeadSep(IndexInfo(i), 3) == name) found = IndexInfo(i);
        if (!found.empty()) {
            // An index of the same name and kind is left as it is.
            if (GetTokenLeadSep(found, 1) == kind) return {};
            // An index of the same name but another kind is rebuilt on the table and columns it
            // has, not on those of the definition.
            const std::string table = GetTokenLeadSep(found, 2);
            Execute(DropIndexStatement(name, table));
            error = Execute(create + name + " ON " + table + " (" + GetTokenLeadSep(found, 4) +
                            " ASC)");
        } else {
            error = Execute(create + name + " ON " + GetTokenLeadSep(sIndexDef, 2) + " (" +
                            GetTokenLeadSep(sIndexDef, 4) + " ASC)");
        }
    } else {
        return {};
    }
    // The catalogue is told the indexes changed before the result is reported, even when the
    // statement failed.
    CatalogueIndexesChanged();
    return ReportError(error, Fn("IndexCreate"));
}

// --- fields -----------------------------------------------------------------------------------

std::string TSQY_Common::ReadValue(const std::string& Variable, Variant& out) {
    // Returns the error without reporting it; the callers add field name and function.
    if (!QueryIsOpen()) return kNotOpen;
    sqldrv::ResultSet* rs = Cursor();
    int col = rs->findColumn(Variable);
    if (col < 0) return "Feld \"" + Variable + "\" nicht gefunden.";
    // recNo below 0, or a cursor past the last row, is no current row.
    if (rs->recNo() < 0 || rs->eof()) return kNoRow;
    out = rs->value(col);
    return {};
}

std::string TSQY_Common::ReadText(const std::string& Variable, const std::string& sWert,
                                  bool bWithField, const std::string& sOperation) {
    // On every failure the caller's default comes back.
    if (!Guard(sOperation).empty()) return sWert;
    Variant v;
    std::string error = ReadValue(Variable, v);
    if (!error.empty()) {
        ReportError(bWithField ? error + " bei Feld:" + Variable : error, Fn(sOperation));
        return sWert;
    }
    return VarToTextDef(v, sWert);
}

std::string TSQY_Common::gS(const std::string& Variable, const std::string& sWert) {
    return ReadText(Variable, sWert, false, "gS");
}

int TSQY_Common::gI(const std::string& Variable, int iWert) {
    std::string text = gS(Variable, "");
    // ErrorText is not cleared here, so error text still standing from an earlier call also gives
    // iWert; a text that is no number gives 0, not iWert.
    if (ErrorText().empty() && !text.empty()) return TextToInt(text, 0);
    return iWert;
}

double TSQY_Common::gR(const std::string& Variable, double rWert) {
    std::string text = gS(Variable, "");
    double r = 0;
    // Unlike gI, a text that is no number gives rWert.
    if (ErrorText().empty() && !text.empty() && TryTextToFloat(text, r)) return r;
    return rWert;
}

TDateTime TSQY_Common::gD(const std::string& Variable, TDateTime dWert) {
    std::string text = gS(Variable, "");
    if (ErrorText().empty() && !text.empty()) return TextToDateTimeMasked(text);
    return dWert;
}

std::string TSQY_Common::gZ(const std::string& Variable, const std::string& zWert) {
    std::string text = gS(Variable, zWert);
    // A failed read gives zWert back unconverted.
    if (ErrorText().empty()) return DateToStamp(TextToDateTimeMasked(text));
    return text;
}

bool TSQY_Common::gB(const std::string& Variable, bool bWert) {
    if (!Guard("gB").empty()) return bWert;
    Variant v;
    if (!ReadValue(Variable, v).empty()) return bWert;
    // NULL reads as false, not as bWert; only a failed read gives bWert.
    return v.isNull() ? false : v.asBoolean();
}

std::string TSQY_Common::WriteValue(const std::string& Variable, const Variant& v,
                                    const std::string& sOperation, bool bWithField) {
    std::string g = Guard(sOperation);
    if (!g.empty()) return g;
    std::string error;
    sqldrv::ResultSet* rs = Cursor();
    // The column is searched only in an open query, so a closed one reports kNotOpen rather than a
    // missing field.
    int col = QueryIsOpen() ? rs->findColumn(Variable) : -1;
    if (!QueryIsOpen())
        error = kNotOpen;
    else if (col < 0)
        error = "Feld nicht gefunden.";
    else if (rs->recNo() < 0)
        error = kNoRow;
    if (error.empty()) {
        // The row's values are kept before its first change, so ApplyCachedUpdates can find it by
        // them and write only what changed.
        RememberOriginal();
        rs->setValue(col, v);
        return {};
    }
    return ReportError(bWithField ? error + " bei Feld:" + Variable : error, Fn(sOperation));
}

std::string TSQY_Common::sS(const std::string& Variable, const std::string& sWert) {
    // An empty text is stored as NULL.
    return WriteValue(Variable, sWert.empty() ? Variant::null() : Variant(sWert), "sS");
}
std::string TSQY_Common::sI(const std::string& Variable, int iWert) {
    return WriteValue(Variable, Variant(iWert), "sI");
}
std::string TSQY_Common::sB(const std::string& Variable, bool bWert) {
    return WriteValue(Variable, Variant(bWert), "sB");
}
std::string TSQY_Common::sR(const std::string& Variable, double rWert) {
    return WriteValue(Variable, Variant(rWert), "sR");
}
std::string TSQY_Common::sD(const std::string& Variable, TDateTime dWert) {
    // An unset date is stored as NULL.
    return WriteValue(Variable, IsDateSet(dWert) ? Variant::fromDateTime(dWert) : Variant::null(),
                      "sD");
}
std::string TSQY_Common::sZ(const std::string& Variable, const std::string& zWert) {
    return WriteValue(Variable, Variant(zWert), "sZ");
}

bool TSQY_Common::bGetFieldValue(const std::string& Field) {
    return gB(Field, false);
}
std::string TSQY_Common::bSetFieldValue(const std::string& Field, bool bValue) {
    return sB(Field, bValue);
}

// --- cached changes ---------------------------------------------------------------------------

void TSQY_Common::ResetCache() {
    // Pending edits are dropped without being written.
    m_Originals.clear();
    m_Deleted.clear();
    m_RowOrigin.clear();
    m_bRowOrigins = false;
    m_iNextOrigin = 0;
}

// The origins are set up at the first change only: until then every row is the one read at its
// position, and a query that is only read never needs its record count.
std::vector<int>& TSQY_Common::RowOrigins() {
    if (!m_bRowOrigins) {
        m_bRowOrigins = true;
        const sqldrv::ResultSet* rs = Cursor();
        const int n = rs && QueryIsOpen() ? rs->recordCount() : 0;
        m_RowOrigin.clear();
        for (int i = 0; i < n; ++i) m_RowOrigin.push_back(i);
        // New rows receive origin numbers from n up once they are inserted, so they never clash
        // with rows read.
        m_iNextOrigin = n;
    }
    return m_RowOrigin;
}

// Keeps the values the current row was read with, before its first change.
void TSQY_Common::RememberOriginal() {
    sqldrv::ResultSet* rs = Cursor();
    const int pos = rs ? rs->recNo() : -1;
    // A cursor outside the origins, as on an empty query, keeps nothing.
    if (pos < 0 || pos >= static_cast<int>(RowOrigins().size())) return;
    const int origin = m_RowOrigin[pos];
    // Appended rows (-1) have no original, and a row already saved keeps its first values.
    if (origin < 0 || m_Originals.count(origin)) return;
    std::vector<Variant> values;
    for (int c = 0; c < static_cast<int>(rs->columns().size()); ++c) values.push_back(rs->value(c));
    m_Originals[origin] = std::move(values);
}

std::string TSQY_Common::Literal(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Integer:
            return vI(v.asInteger());
        case Variant::Kind::Real:
        case Variant::Kind::Money:
            // Money is written as a real number.
            return vR(v.asReal());
        case Variant::Kind::Boolean:
            return vB(v.asBoolean());
        case Variant::Kind::Text:
            return vS(v.asText());
        case Variant::Kind::DateTime:
            return vD(v.asDateTime());
        default:
            // Every other kind, NULL among them, is written as NULL.
            return "NULL";
    }
}

std::string TSQY_Common::ApplyCachedUpdates(const std::string& sOperation) {
    std::string g = Guard(sOperation);
    if (!g.empty()) return g;
    SetErrorText("");
    bool appended = false;
    for (int o : m_RowOrigin) appended = appended || o < 0;
    // With nothing deleted, changed or appended, nothing is sent, and the query's table is not
    // even looked up.
    if (!QueryIsOpen() || (m_Deleted.empty() && m_Originals.empty() && !appended)) return {};

    const std::string table = tableOfQuery(m_sQuerySQL);
    // The table is the first name after FROM in the query's statement; a query without one cannot
    // be written back.
    if (table.empty() || !m_Connection)
        return ReportError(
            StatementError("Die Tabelle der Abfrage ist nicht bekannt.", m_sQuerySQL),
            Fn(sOperation));
    std::vector<sqldrv::Column> tableColumns;
    std::vector<sqldrv::IndexDef> indexes;
    // These reads go straight to the connection, without the reconnect of MitVerbindung.
    std::string error = m_Connection->columns(table, tableColumns);
    if (error.empty()) error = m_Connection->indexes(table, indexes);
    if (!error.empty()) return ReportError(error, Fn(sOperation));

    // The query's columns that are columns of the table, and among them the primary key.
    sqldrv::ResultSet* rs = Cursor();
    std::vector<int> writable;
    for (int c = 0; c < static_cast<int>(rs->columns().size()); ++c)
        for (const auto& tc : tableColumns)
            if (SameText(tc.name, rs->columns()[c].name)) writable.push_back(c);
    std::vector<int> key;
    for (const auto& ix : indexes) {
        if (!ix.primary) continue;
        for (const auto& name : SplitToList(";", ix.columns, 0)) {
            int c = rs->findColumn(Trim(name));
            // A primary key with a column missing from the query is dropped whole, since a part of
            // the key could match several rows.
            if (c < 0) {
                key.clear();
                break;
            }
            key.push_back(c);
        }
    }
    // Without the whole key in the query a row is found by all the values it was read with.
    if (key.empty()) key = writable;
    const auto& cols = rs->columns();
    auto where = [&](const std::vector<Variant>& row) {
        std::string out;
        for (int c : key) {
            out += out.empty() ? " WHERE " : " AND ";
            const Variant& v = row[static_cast<std::size_t>(c)];
            // NULL and empty values are matched with IS NULL, since "=NULL" would match no row.
            out += cols[c].name + (v.isNull() || v.isEmpty() ? " IS NULL" : "=" + Literal(v));
        }
        return out;
    };
    auto run = [&](const std::string& sql) {
        std::string e = m_Connection->execute(sql);
        if (!e.empty()) ReportError(StatementError(e, sql), Fn(sOperation));
        return e.empty();
    };

    // Deletions go first and in order; a failure stops with that row and the rest still pending,
    // so a later call sends them again.
    while (!m_Deleted.empty()) {
        const int origin = m_Deleted.front();
        if (!run("DELETE FROM " + table + where(m_Originals[origin]))) return ErrorText();
        m_Originals.erase(origin);
        m_Deleted.erase(m_Deleted.begin());
    }

    // The rows are visited with the cursor, which then goes back to where it stood.
    const int pos = rs->recNo();
    const bool atEof = rs->eof(), atBof = rs->bof();
    rs->first();
    // The walk stops at the first failed statement; the rows not reached keep their pending
    // changes.
    for (int r = 0; r < rs->recordCount() && error.empty(); ++r, rs->next()) {
        if (r >= static_cast<int>(m_RowOrigin.size())) break;
        const int origin = m_RowOrigin[static_cast<std::size_t>(r)];
        if (origin < 0) {
            std::string names, values;
            for (int c : writable) {
                names += (names.empty() ? "" : ",") + cols[c].name;
                values += (values.empty() ? "" : ",") + Literal(rs->value(c));
            }
            if (!run("INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")"))
                error = ErrorText();
            else
                m_RowOrigin[static_cast<std::size_t>(r)] = m_iNextOrigin++;
            continue;
        }
        auto original = m_Originals.find(origin);
        if (original == m_Originals.end()) continue;
        std::string set;
        for (int c : writable)
            if (!(rs->value(c) == original->second[static_cast<std::size_t>(c)]))
                set += (set.empty() ? "" : ",") + cols[c].name + "=" + Literal(rs->value(c));
        if (!set.empty() && !run("UPDATE " + table + " SET " + set + where(original->second)))
            error = ErrorText();
        else
            m_Originals.erase(original);
    }
    rs->first();
    // The cursor is moved back by stepping from the first row: a position of 2 means first, next,
    // next.
    for (int r = 0; r < pos; ++r) rs->next();
    // A cursor that stood past the last row is stepped once more to stand there again.
    if (atEof && !atBof && pos >= 0) rs->next();
    return error;
}

// --- catalogue from the data dictionary -------------------------------------------------------

namespace {
std::string lineAt(const std::unique_ptr<std::vector<std::string>>& lines, int index) {
    // Lines count from 1; a missing list or an index outside it gives an empty text.
    if (!lines || index < 1 || index > static_cast<int>(lines->size())) return {};
    return (*lines)[static_cast<std::size_t>(index - 1)];
}
}  // namespace

void TSQY_Dictionary::FieldFini() {
    // Both lists are dropped together, so FieldDef and FieldName end together.
    m_SLFields.reset();
    m_SLFieldx.reset();
}

std::string TSQY_Dictionary::FieldDef(int Index) {
    // The definition lines are kept apart from the names, in m_SLFieldx, and returned as stored.
    return lineAt(m_SLFieldx, Index);
}

void TSQY_Dictionary::IndexFini() {
    m_SLIndex.reset();
}

int TSQY_Dictionary::IndexCount() {
    return m_SLIndex ? static_cast<int>(m_SLIndex->size()) : 0;
}

std::string TSQY_Dictionary::IndexInfo(int Index) {
    // The index lines are returned as stored, in the form IndexCreate reads.
    return lineAt(m_SLIndex, Index);
}

}  // namespace vq

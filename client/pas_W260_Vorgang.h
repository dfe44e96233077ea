#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DateTime.h"
#include "TWiederverbindenEinmal.h"
#include "pas_W260_Aenderung.h"

namespace vq {

class TSQX;

// What a change reads and writes of the planning tables, and whether it writes a log row.
struct TVorgangTabellen {
    std::vector<std::string> lesen;      // read only
    std::vector<std::string> schreiben;  // written (and read)
    bool bProtokoll = true;
};

// One row change of a change: the statement, what its row count must be, and what tells this
// write's own effect apart from anything another planner can do.
struct TSchreibschritt {
    std::string sTabelle;
    // The statement. Where it checks other rows in conditions of its own (an INSERT ... SELECT
    // whose subqueries name its own table), sGesperrt is the plain form that runs where the
    // tables are locked (the reads before it hold there, and a locked table may not be named
    // twice in one statement).
    std::string sql;
    std::string sGesperrt;
    // The rows it must find (an INSERT: 1); -1: at least one.
    long long iZeilen = 1;
    // What another count means: another planner's change got in the way (the German sentence).
    std::string sKonflikt;
    // An INSERT ... SELECT whose own conditions found nothing to write: the change runs again
    // from its reads, which then see what stands in the way (or take the next free key).
    bool bEinfuegen = false;
    // A Zaehlung query of the rows that carry this write's own effect: its own key, values,
    // change time and user. Empty where the write leaves nothing of its own (a delete, an amount,
    // a running number), so that what it did can be known only from its row count.
    std::string sEigen;
    long long iEigen = 1;
    // Where the engine does not tell row counts: the Zaehlung query that shows the write done
    // within the change's own transaction (sEigen where there is one), and its count.
    std::string sPruefung;
    long long iPruefung = 1;
    // For an insert: the Zaehlung query of rows under its new key, which another planner may
    // have taken meanwhile.
    std::string sSchluessel;
    // Undoes the write where its table has no transactions: statements whose conditions name
    // this write's own rows, each run where its check (a Zaehlung query) finds none (empty: run
    // always). Only ever run while the change holds the tables locked.
    struct Rueck {
        std::string sPruefeLeer;
        std::string sql;
    };
    std::vector<Rueck> rueck;
};

// Rows read before a change writes them, to undo the write where the table has no
// transactions (TVorgang::Sichern).
class TGesicherteZeilen {
public:
    bool Leer() const { return m_Zeilen.empty(); }
    // Writes each row back under its key where no row has that key (the undoing of a delete).
    std::vector<TSchreibschritt::Rueck> Zurueckschreiben() const;
    // Sets each row's columns back where the row still carries sEigen (the undoing of an
    // update; sEigen names the update's own effect).
    std::vector<TSchreibschritt::Rueck> Zuruecksetzen(const std::string& sEigen) const;

private:
    friend class TVorgang;
    std::string m_sTabelle;
    std::string m_sSchluessel;  // the key column
    // Per row: the column names and their values as literals.
    std::vector<std::vector<std::pair<std::string, std::string>>> m_Zeilen;
};

// One change as a whole, from its reads to the commit and its log row.
//
// Where every table the change reads or writes (its log table included) has transactions, the
// change is one transaction, its log row with it: its writes check at the write what they rely
// on, and a failure rolls it back, which is the whole undo; nothing is read or written after it
// to repair anything. Where a table has none (a MyISAM table of a MariaDB server), the change
// locks its tables for the session while it runs, so that no other session writes them between
// its reads and its writes; what it read then still holds when it writes, a failure undoes its
// own writes under the same locks, each by a statement whose condition names that write's own
// rows, and the log row follows the commit while the tables are still locked, so that the log
// names the changes in their order and never one that did not happen.
//
// A change first reads (Lesen, Zaehlen, Nummer, Sichern), then gives its writes in their order
// (Schreiben) and the log row (Protokollieren); Abschliessen runs them and commits. A deadlock,
// a new key another planner took meanwhile, or an insert whose own conditions found nothing make
// the change run again from its reads (NochEinmal; TVorgang::Ausfuehren). A statement whose
// answer never came is told as not known unless this change's own effect is found (own key,
// values, change time and user, or the log row in the same transaction); no log row is written
// for a change that may not be this one's.
//
// Nothing here shows a message or throws; MeldeAenderung shows the result.
class TVorgang {
public:
    TVorgang(TSQX& sqx, TVorgangTabellen tabellen);
    ~TVorgang();
    TVorgang(const TVorgang&) = delete;
    TVorgang& operator=(const TVorgang&) = delete;

    // Runs a change, and again (from new reads) while it asks for that, a few times at most.
    // The change gets its try's number (1 for the first).
    static TAenderungsErgebnis Ausfuehren(
        TSQX& sqx, const TVorgangTabellen& tabellen,
        const std::function<TAenderungsErgebnis(TVorgang&, int iVersuch)>& fAenderung);

    TSQX& SQX() { return m_SQX; }

    // The transaction, or the table locks with their transaction where a table has none.
    bool Beginnen();
    // The tables are locked for the change: what it reads holds until it ends.
    bool Gesperrt() const { return m_bGesperrt; }
    // What follows a query whose rows the writes rely on: read as committed now and held until
    // the end (a server transaction's plain reads keep the state of its start, and do not keep
    // another session from writing). Empty where the change holds the tables anyway.
    std::string Sperrend();

    // Reads the rows of a query: fRow is called on each current row. A failure fails the change.
    bool Lesen(const std::string& sql, const std::function<void()>& fRow);
    // The count of a Zaehlung query.
    bool Zaehlen(const std::string& sql, long long& n);
    // The next number of a column: the largest stored + 1.
    bool Nummer(const std::string& sTable, const std::string& sVar, int& iNummer);
    // Reads the rows of sTable that sWhere finds, to undo a write of them where the table has
    // no transactions (nothing is read elsewhere).
    bool Sichern(const std::string& sTable, const std::string& sWhere, TGesicherteZeilen& out);
    // The table has transactions (or the engine has them for all tables).
    bool Transaktional(const std::string& sTable) const;

    // The next write of the change; it runs in Abschliessen.
    void Schreiben(TSchreibschritt oSchritt);
    // The change's log row, written with the change: in its transaction where the log table has
    // one, else after the commit.
    void Protokollieren(const std::string& sAktion, const std::string& sTabelle, int iRecord,
                        const std::string& sWertAlt, const std::string& sWertNeu);
    // Runs the writes, writes the log row and commits; the result of the whole change.
    TAenderungsErgebnis Abschliessen(int iId = 0);

    // The change ends before its writes: another planner's change is in the way, the change is
    // not allowed as the data stand, or the database failed a read. False, for a return.
    bool Konflikt(const std::string& sWas);
    bool Abgelehnt(const std::string& sWarum);
    bool Fehler(const std::string& sError);
    // True for an empty error text; else the change fails with it.
    bool Ok(const std::string& sError) { return sError.empty() || Fehler(sError); }

    const TAenderungsErgebnis& Ergebnis() const { return m_Ergebnis; }
    // The change asks to be run again from its reads.
    bool NochEinmal() const { return m_bNochEinmal; }

    // The change time of every row the change writes: one reading of the clock.
    TDateTime Jetzt() const { return m_dJetzt; }
    // The user name of the change columns.
    std::string Benutzer();
    // The change columns as this change writes them: "X_Standkorr=...,X_KrzKorr=..." for SET,
    // and the same joined by AND for a condition.
    std::string Korrektur(const std::string& sPrefix, const std::string& sTrenner);

private:
    enum class Steht { Ja, Nein, Unbekannt };
    // What an undo achieved: every kept write undone; a write that was answered still stands;
    // only the failed one's outcome is not known.
    enum class Rueckgang { Ganz, Teil, Unbekannt };

    // The statement of a write as this change runs it.
    const std::string& Anweisung(const TSchreibschritt& s) const;
    // Runs one write and checks its count. False when the change ends there.
    bool SchrittAusfuehren(const TSchreibschritt& s);
    // The log row, in the transaction or after it.
    std::string LogSchreiben();
    // Commits; after a lost answer to the commit, what the proofs tell.
    bool Festschreiben();
    // The log row after the commit, under the locks; where the connection went meanwhile, once
    // more without them (TSYL finds the row that got in by its own values). The error text.
    std::string LogNachDemCommit();

    // Ends the change that failed before its commit was sent: rolls back and, where tables
    // without transactions kept writes, undoes them under the locks; then says what stands.
    bool Scheitern(TAenderungsErgebnis::Art eArt, const std::string& sText);
    // Undoes, in reverse order, the writes kept by tables without transactions (the one whose
    // statement failed included).
    Rueckgang Zuruecknehmen();
    // Whether a write stands, from its own effect, read once the connection that lost the
    // answer is gone (the read connects anew; the server has ended the lost session first).
    Steht Nachweisen(const TSchreibschritt& s);
    // The writes kept by tables without transactions stand whole after the connection went:
    // the last one's answer was lost (bOffen) or all were answered.
    void NachVerlust(const std::string& sError, bool bOffen);

    void Zurueckrollen();
    void Entsperren();
    // The change is stored: with its log row, or without (sLogFehler).
    void Gespeichert(const std::string& sLogFehler);
    void Ergebnis(TAenderungsErgebnis::Art eArt, const std::string& sText);

    // A server that cannot be reached is tried once for the whole change.
    TWiederverbindenEinmal m_Verbinden;
    TSQX& m_SQX;
    const TVorgangTabellen m_Tabellen;
    const TDateTime m_dJetzt;
    std::map<std::string, bool> m_Transaktional;
    bool m_bTransaktion = false;   // a transaction is open
    bool m_bGesperrt = false;      // the tables are locked
    bool m_bLogImVorgang = false;  // the log row goes into the transaction
    std::vector<TSchreibschritt> m_Schritte;
    // The writes that ran (their statements answered), and the rows each found (-1: the
    // engine did not tell).
    std::size_t m_nGelaufen = 0;
    std::vector<long long> m_Gefunden;
    // The write whose statement failed: a table without transactions may have kept it.
    std::optional<std::size_t> m_iFehlgeschlagen;
    struct LogZeile {
        std::string sAktion, sTabelle;
        int iRecord = 0;
        std::string sWertAlt, sWertNeu;
    };
    std::optional<LogZeile> m_Log;
    int m_iId = 0;
    bool m_bNochEinmal = false;
    TAenderungsErgebnis m_Ergebnis;
};

// "SELECT COUNT(*) AS anzy FROM sTable WHERE sWhere": what TVorgang counts.
std::string Zaehlung(const std::string& sTable, const std::string& sWhere);

}  // namespace vq

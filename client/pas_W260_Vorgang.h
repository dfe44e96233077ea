#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DateTime.h"
#include "TWiederverbindenEinmal.h"
#include "dede_VQ_SQX.h"
#include "pas_W260_Aenderung.h"
#include "pas_W260_Gespeichert.h"
#include "sql_driver.h"

namespace vq {

class TSQX;

// What a change reads and writes of the planning tables, and whether it writes a log row.
struct TVorgangTabellen {
    std::vector<std::string> lesen;      // read only
    std::vector<std::string> schreiben;  // written (and read)
    bool bProtokoll = true;
};

// Columns and the literals a write gives them: the values of a new row, for its INSERT
// statement in both forms, or what an UPDATE sets (whose undo sets back these columns alone).
class TWerte {
public:
    TWerte& operator()(const std::string& sName, const std::string& sLiteral);
    TWerte& operator()(const TWerte& weitere);
    // The plain INSERT, for a change whose reads hold (its tables locked).
    std::string Werte(const std::string& sTable) const;
    // The INSERT that writes the row only where sFromWhere ("<source> WHERE <conditions>")
    // finds its one source row: it checks at the write what the change relies on.
    std::string Bedingt(const std::string& sTable, const std::string& sFromWhere) const;
    // "col=literal" for each, joined by sTrenner: an UPDATE's SET, or with " AND " a condition.
    std::string Zuweisungen(const char* sTrenner = ",") const;
    const std::vector<std::pair<std::string, std::string>>& Spalten() const { return m_Spalten; }

private:
    // The INSERT with its values, or where sQuelle is given, selected from it.
    std::string Einfuegen(const std::string& sTable, const std::string& sQuelle) const;
    std::vector<std::pair<std::string, std::string>> m_Spalten;
};

// One write of a change: the statement, what its row count must be, what tells this write's
// own effect apart from anything another planner can do, and what undoes it. Built by the
// change's write operations (TVorgang::Einfuegen, Loeschen, Aendern, Nummerieren), each kind in
// one place with its proof and its undo.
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
    // within the change's own transaction, and its count.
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

// A row's new running number: the row by its key, the number as read (the stored literal,
// "NULL" for none) and the one it gets.
struct TNummer {
    int iId = 0;
    std::string sAlt;
    int iNeu = 0;
};

// One change as a whole, from its reads to the commit and its log row.
//
// Where every table the change writes has transactions, the change is one transaction, its log
// row with it wherever the log table has transactions: its writes check at the write what they
// rely on, and a failure rolls it back, which is the whole undo; nothing is read or written after
// it to repair anything. Where a table has none (a MyISAM table of a MariaDB server), the change
// locks its tables for the session while it runs, so that no other session writes them between
// its reads and its writes; what it read then still holds when it writes, a failure undoes its
// own writes under the same locks, each by a statement whose condition names that write's own
// rows and that writes back what the write changed as it was stored (a write the database
// refused before it touched a row needs none), and a log row of a table without transactions
// follows the commit while the tables are still locked, so that the log names the changes in their
// order and never one that did not happen. On InnoDB tables a change reads what it relies on with
// locking reads: its sibling group, the rule it deletes; the project is read as committed once
// those are held, since every new project row holds the rules of its path while it is written.
//
// A change first reads (Lesen, Zaehlen, Nummer), then gives its writes in their order
// (Einfuegen, Loeschen, Aendern, Nummerieren) and the log row (Protokollieren); Abschliessen runs
// them and commits. A deadlock, a new key another planner took meanwhile, or an insert whose own
// conditions found nothing make the change run again from its reads (NochEinmal;
// TVorgang::Ausfuehren).
//
// What became of the change is decided in one place (Ende), from what each write and the commit
// met: the transaction committed, rolled back, or its answer lost; each write of a table without
// transactions answered, undone, failed or lost. A session lost in the middle is ended on the
// server before anything is concluded (the database component connects anew at once). Where an
// answer never came, this change's own effect tells: its log row where it wrote one in the same
// transaction, else its own rows (key, values, change time and user); what is not found that way
// is told as not known. A change that stands gets its log row; one that may not stand has none.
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
    // the end (a server transaction's plain reads keep the state of its first read, and do not
    // keep another session from writing). Empty where the change holds the tables anyway, or
    // where the engine reads no rows with a lock.
    std::string Sperrend();
    // Reads with Sperrend() hold their rows until the change ends (InnoDB); elsewhere the change
    // holds whole tables, or nothing, and the writes' own conditions guard it.
    bool SperrtZeilen();

    // Reads the rows of a query: fRow is called on each current row, whose date columns come
    // with their stored forms (TZeileWieGespeichert::Aus). A failure fails the change.
    bool Lesen(const std::string& sql, const std::function<void()>& fRow);
    // The count of a Zaehlung query.
    bool Zaehlen(const std::string& sql, long long& n);
    // The next number of a column: the largest stored + 1.
    bool Nummer(const std::string& sTable, const std::string& sVar, int& iNummer);
    // The table has transactions (or the engine has them for all tables).
    bool Transaktional(const std::string& sTable) const;

    // The writes of the change, in their order; they run in Abschliessen.
    //
    // A new row under the key iId of sKeyColumn: the INSERT that checks sFromWhere itself, its
    // plain form where the tables are locked; sEigen (a condition) finds the row by this change's
    // own values, which proves it and undoes it.
    void Einfuegen(const char* sTable, const TWerte& oNeu, const std::string& sFromWhere,
                   const std::string& sEigen, const char* sKeyColumn, int iId);
    // Deletes the rows sWhere finds (iZeilen of them); another count is sKonflikt. A delete
    // leaves nothing of its own; its undo writes the rows back whole, as they are stored: read
    // here where the table has no transactions, or the one row the change read already
    // (vorher). sZeilen, where the statement's condition asks more than which rows they are
    // (that nothing else uses them), finds the rows themselves, for that read and for the look
    // whether they are gone. False when that read failed.
    bool Loeschen(const char* sTable, const std::string& sWhere, const std::string& sKonflikt,
                  long long iZeilen = 1, const TZeileWieGespeichert* vorher = nullptr,
                  const std::string& sZeilen = {});
    // Sets oSetzen on the rows sWhere finds (iZeilen of them); sDanach finds them as the change
    // leaves them. Where that is the change's own mark (its change time and user: bEigen), it
    // proves the write. Its undo sets back the columns of oSetzen alone, as they are stored:
    // read here where the table has no transactions, or the one row the change read already
    // (vorher). False when that read failed.
    bool Aendern(const char* sTable, const TWerte& oSetzen, const std::string& sWhere,
                 const std::string& sDanach, const std::string& sKonflikt, bool bEigen,
                 long long iZeilen = 1, const TZeileWieGespeichert* vorher = nullptr);
    // Gives the rows of the group sGruppe (a condition) new running numbers, each only where it
    // still has the number read; only the number. One statement for the whole group, its cost
    // growing with the group's length; where that would pass what the database takes in one
    // statement, several, each within it. Each statement's count must be its number of rows,
    // else another planner numbered the group meanwhile (sKonflikt). Nothing for no rows. False
    // when the database's limit could not be asked.
    bool Nummerieren(const char* sTable, const std::string& sGruppe,
                     const std::vector<TNummer>& zeilen, const char* sLfdColumn,
                     const std::string& sKonflikt);
    // The change's log row, written with the change: in its transaction where the log table has
    // one, else after the commit.
    void Protokollieren(const std::string& sAktion, const std::string& sTabelle, int iRecord,
                        const std::string& sWertAlt, const std::string& sWertNeu);
    // Runs the writes, writes the log row and commits; the result of the whole change.
    TAenderungsErgebnis Abschliessen(int iId = 0);

    // The change ends before its writes: another planner's change is in the way, or the change
    // is not allowed as the data stand. The result, for a return.
    TAenderungsErgebnis Konflikt(const std::string& sWas);
    TAenderungsErgebnis Abgelehnt(const std::string& sWarum);
    // True for an empty error text; else the change fails with it (Ergebnis() then tells).
    bool Ok(const std::string& sError);

    const TAenderungsErgebnis& Ergebnis() const { return m_Ergebnis; }
    // The change asks to be run again from its reads.
    bool NochEinmal() const { return m_bNochEinmal; }

    // The change time of every row the change writes: one reading of the clock, to the whole
    // second, as every engine stores it, so that the time the change tells is the one its rows
    // are read back with.
    TDateTime Jetzt() const { return m_dJetzt; }
    // The user name of the change columns.
    std::string Benutzer();
    // The change columns as this change writes them (X_Standkorr, X_KrzKorr): for a SET, and
    // joined by AND (TWerte::Zuweisungen) for a condition.
    TWerte Korrektur(const std::string& sPrefix);

private:
    // What a write met.
    enum class Lauf {
        Offen,        // not sent
        Beantwortet,  // answered with its row count (m_Gefunden)
        Fehler,       // the database refused it, on a connection that stands
        Verloren,     // the connection went while it ran (m_Ursache.eVerlust)
    };
    // What stands of a write, of the transaction, of the log row.
    enum class Steht { Nein, Ja, Anders, Unbekannt };
    // What ended the change before it was whole.
    struct Ursache {
        enum class Art { Keine, Konflikt, Abgelehnt, Fehler } eArt = Art::Keine;
        std::string sText;  // the conflict's or refusal's words, or the database's error
        TDbFehlschlag db;   // what the database component knew of that error
    };

    // The rows sWhere finds as they are stored before a write of them, for its undo, where the
    // table has no transactions and the change holds its tables: vorher where the change has
    // read the row already, else read here. False when that read failed.
    bool Vorher(const char* sTable, const std::string& sWhere, const TZeileWieGespeichert* vorher,
                std::vector<TZeileWieGespeichert>& zeilen);
    // Records what ended the change: the database's error, with what the database component
    // knew of it.
    void Fehlschlag(const std::string& sError, const TDbFehlschlag& db);
    void Fehlschlag(const std::string& sError);
    // The statement of a write as this change runs it.
    const std::string& Anweisung(const TSchreibschritt& s) const;
    // Runs one write and checks its count. False when the change ends there.
    bool SchrittAusfuehren(std::size_t i);
    // Writes the log row; what became of a statement that failed goes to db where given.
    std::string LogSchreiben(TDbFehlschlag* db = nullptr);
    // The condition that finds this change's log row by its values.
    std::string LogZaehlung() const;
    // Commits; false when the change ends there (m_eCommit says how).
    bool Festschreiben();
    // The log row after the commit, under the locks.
    void LogNachDemCommit();

    // The one place that decides what became of the change, from what its writes, its commit
    // and its log row met: undoes what the session can still undo, proves what an answer that
    // never came may have left, writes the log row a change that stands lacks, and says it.
    TAenderungsErgebnis Ende();
    // Undoes, in reverse order, the writes kept by tables without transactions; per write
    // whether it is undone (or left nothing to undo).
    std::vector<bool> Zuruecknehmen();
    // A write the database refused left none of its effect (it was refused before it touched a
    // row: a missing right, a server that only reads): read under the change's locks.
    bool NichtsHinterlassen(const TSchreibschritt& s);
    // The change's own rows of a write are found (read after the lost session was ended).
    bool Gefunden(const TSchreibschritt& s);
    // What stands of the transaction after its commit's answer was lost.
    Steht TransaktionNachVerlust();
    // What stands of the log row written after the commit, when its answer was lost; writes it
    // where it did not get in.
    Steht LogNachVerlust();
    // The result for what stands of the change and what ended it.
    TAenderungsErgebnis Ausgang(Steht eAenderung, Steht eLog, const std::string& sLogFehler);

    void Zurueckrollen();
    void Entsperren();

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
    std::vector<Lauf> m_Laeufe;         // per write
    std::vector<long long> m_Gefunden;  // per write: the rows it found (-1: not told)
    std::vector<bool> m_Passend;        // per write: it found the rows it must
    enum class Commit { Offen, Ok, Fehler, Verloren } m_eCommit = Commit::Offen;
    Steht m_eLogDanach = Steht::Nein;  // the log row after the commit
    bool m_bLogVersucht = false;       // it was written (or tried)
    std::string m_sLogFehler;
    Ursache m_Ursache;
    struct LogZeile {
        std::string sAktion, sTabelle;
        int iRecord = 0;
        std::string sWertAlt, sWertNeu;
    };
    std::optional<LogZeile> m_Log;
    int m_iId = 0;
    // Another try from fresh reads would meet what stood in the way: a deadlock, a key or an
    // insert's place taken meanwhile (only where nothing of the change stands).
    bool m_bWiederholen = false;
    bool m_bNochEinmal = false;
    bool m_bBeendet = false;
    TAenderungsErgebnis m_Ergebnis;
};

// "SELECT COUNT(*) AS anzy FROM sTable WHERE sWhere": what TVorgang counts.
std::string Zaehlung(const std::string& sTable, const std::string& sWhere);

}  // namespace vq

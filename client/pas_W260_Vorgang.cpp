#include "pas_W260_Vorgang.h"

#include <algorithm>
#include <utility>

#include "cmod_Meldung.h"
#include "cmod_SYL.h"
#include "cmod_string.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "pas_W260_Abfragen.h"

namespace vq {

namespace {

using Loss = sqldrv::Connection::Loss;
using Art = TAenderungsErgebnis::Art;

// What the planner reads of a change that is not stored whole. Each sentence says what became
// of the change; the database's own words go to the details. A failure of the database that left
// nothing stored has the sentence of its kind (MeldungFuerFehler).
const char* const kNichtsGespeichert = "Es wurde nichts gespeichert; die Anzeige wird neu geladen.";
const char* const kAndererBenutzer = "Ein anderer Benutzer hat die Daten inzwischen geändert.";
const char* const kGleichzeitig =
    "Andere Benutzer haben zur selben Zeit an derselben Stelle gespeichert.";
const char* const kNichtsGespeichertSatz = "Es wurde nichts gespeichert.";
const char* const kNichtSicher =
    "Die Verbindung zum Datenbankserver ist abgebrochen, während die Änderung lief; ob sie "
    "gespeichert wurde, ist nicht sicher. Bitte laden Sie die Anzeige neu und prüfen Sie die "
    "Änderung.";
const char* const kNichtSicherRuecknahme =
    "Die Datenbank hat die Änderung abgelehnt, und sie ließ sich nicht ganz zurücknehmen; ob ein "
    "Teil davon gespeichert ist, ist nicht sicher. Bitte laden Sie die Anzeige neu und prüfen Sie "
    "die Änderung.";
const char* const kTeilweiseGespeichert =
    "Die Änderung ist nur zum Teil gespeichert: Tabellen der Datenbank ohne Transaktionen haben "
    "einen Teil davon behalten. Bitte laden Sie die Anzeige neu und prüfen Sie sie.";
const char* const kNichtProtokolliert =
    "Die Änderung ist gespeichert, aber nicht im Aktions-Log vermerkt.";
const char* const kLogUngewiss =
    "Die Änderung ist gespeichert; ob sie im Aktions-Log vermerkt ist, ist nicht sicher, weil "
    "die Verbindung zum Datenbankserver abgebrochen ist.";
const char* const kLogTabelle = "SYL_Logging";
constexpr int kUserLen = 20;
// How often a change runs again when another planner took its new key or number meanwhile, or
// the server ended it in a deadlock.
constexpr int kVersuche = 10;
// What a call to the server carries beside its statement, and more, so that a statement that
// fits within the server's packet size is never refused for a byte.
constexpr std::size_t kPaketRand = 64;

// The count of a Zaehlung query (0 without a row); the read's error text.
std::string Anzahl(TSQX& sqx, const std::string& sql, long long& n) {
    n = 0;
    return LeseZeilen(sqx, sql, [&] { n = sqx.gI("anzy"); });
}

// Now, to the whole second.
TDateTime JetztGanz() {
    DateParts p = DecodeDateTime(Now());
    p.msec = 0;
    TDateTime out = 0;
    return TryEncodeDateTime(p, out) ? out : Now();
}

// The key column of a planning table ("MSR_MasterRegeln": MSR_ID).
std::string Schluessel(const std::string& sTable) {
    return sTable.substr(0, sTable.find('_')) + "_ID";
}

// The undo of a delete: the row written back whole, as it was stored, where its key is free.
TSchreibschritt::Rueck ZurueckSchreiben(const std::string& sTable,
                                        const TZeileWieGespeichert& oZeile) {
    TWerte werte;
    for (const TZeileWieGespeichert::Spalte& s : oZeile.Spalten()) werte(s.sName, s.sLiteral);
    const std::string schluessel = Schluessel(sTable);
    return {Zaehlung(sTable, schluessel + "=" + oZeile.Literal(schluessel)), werte.Werte(sTable)};
}

// The undo of an update: the columns it set, back to what they were as stored, where the row
// still carries sEigen (the update's own effect).
TSchreibschritt::Rueck ZurueckSetzen(const std::string& sTable, const TZeileWieGespeichert& oZeile,
                                     const TWerte& oGesetzt, const std::string& sEigen) {
    TWerte werte;
    for (const auto& [name, literal] : oGesetzt.Spalten()) werte(name, oZeile.Literal(name));
    const std::string schluessel = Schluessel(sTable);
    return {{},
            "UPDATE " + sTable + " SET " + werte.Zuweisungen() + " WHERE (" + schluessel + "=" +
                oZeile.Literal(schluessel) + ") AND " + sEigen};
}

}  // namespace

std::string Zaehlung(const std::string& sTable, const std::string& sWhere) {
    return "SELECT COUNT(*) AS anzy FROM " + sTable + " WHERE " + sWhere;
}

// --- columns and values ---------------------------------------------------------------------

TWerte& TWerte::operator()(const std::string& sName, const std::string& sLiteral) {
    m_Spalten.emplace_back(sName, sLiteral);
    return *this;
}

TWerte& TWerte::operator()(const TWerte& weitere) {
    m_Spalten.insert(m_Spalten.end(), weitere.m_Spalten.begin(), weitere.m_Spalten.end());
    return *this;
}

std::string TWerte::Einfuegen(const std::string& sTable, const std::string& sQuelle) const {
    std::string namen, werte;
    for (const auto& [name, literal] : m_Spalten) {
        namen += (namen.empty() ? "" : ",") + name;
        werte += (werte.empty() ? "" : ",") + literal;
    }
    return "INSERT INTO " + sTable + " (" + namen + ") " +
           (sQuelle.empty() ? "VALUES (" + werte + ")" : "SELECT " + werte + " FROM " + sQuelle);
}

std::string TWerte::Werte(const std::string& sTable) const {
    return Einfuegen(sTable, {});
}

std::string TWerte::Bedingt(const std::string& sTable, const std::string& sFromWhere) const {
    return Einfuegen(sTable, sFromWhere);
}

std::string TWerte::Zuweisungen(const char* sTrenner) const {
    std::string out;
    for (const auto& [name, literal] : m_Spalten)
        out += (out.empty() ? "" : sTrenner) + name + "=" + literal;
    return out;
}

// --- the change -------------------------------------------------------------------------------

TVorgang::TVorgang(TSQX& sqx, TVorgangTabellen tabellen)
    : m_SQX(sqx), m_Tabellen(std::move(tabellen)), m_dJetzt(JetztGanz()) {}

TVorgang::~TVorgang() {
    Zurueckrollen();
    Entsperren();
}

TAenderungsErgebnis TVorgang::Ausfuehren(
    TSQX& sqx, const TVorgangTabellen& tabellen,
    const std::function<TAenderungsErgebnis(TVorgang&, int iVersuch)>& fAenderung) {
    TWiederverbindenEinmal verbinden;
    for (int versuch = 1;; ++versuch) {
        TVorgang v(sqx, tabellen);
        TAenderungsErgebnis ergebnis = fAenderung(v, versuch);
        if (!v.NochEinmal() || versuch >= kVersuche) return ergebnis;
    }
}

bool TVorgang::Transaktional(const std::string& sTable) const {
    const auto it = m_Transaktional.find(sTable);
    return it != m_Transaktional.end() && it->second;
}

bool TVorgang::Beginnen() {
    std::vector<std::string> alle = m_Tabellen.schreiben;
    alle.insert(alle.end(), m_Tabellen.lesen.begin(), m_Tabellen.lesen.end());
    if (m_Tabellen.bProtokoll) alle.push_back(kLogTabelle);
    bool alleMitTransaktion = true;
    for (const std::string& t : alle) {
        bool ja = false;
        if (!Ok(m_SQX.TableTransactional(t, ja))) return false;
        m_Transaktional[t] = ja;
        alleMitTransaktion = alleMitTransaktion && ja;
    }

    if (alleMitTransaktion) {
        if (!Ok(m_SQX.TransactionStart())) return false;
        m_bTransaktion = m_SQX.InTransaction();
        // An engine without transactions keeps each statement as it runs.
        if (!m_bTransaktion)
            for (auto& [t, ja] : m_Transaktional) ja = false;
        return true;
    }
    // The tables the change writes are locked for writing, the others it reads for reading: no
    // other session writes them until the change ends, nor reads what it writes half-way.
    std::vector<sqldrv::Connection::TableLock> sperren;
    for (const std::string& t : m_Tabellen.schreiben) sperren.push_back({t, true});
    if (m_Tabellen.bProtokoll) sperren.push_back({kLogTabelle, true});
    for (const std::string& t : m_Tabellen.lesen)
        if (std::find(m_Tabellen.schreiben.begin(), m_Tabellen.schreiben.end(), t) ==
            m_Tabellen.schreiben.end())
            sperren.push_back({t, false});
    if (!Ok(m_SQX.TransactionStartLocked(sperren))) return false;
    m_bTransaktion = true;
    m_bGesperrt = true;
    return true;
}

std::string TVorgang::Sperrend() {
    return m_bGesperrt ? std::string() : m_SQX.fLockingRead();
}

bool TVorgang::SperrtZeilen() {
    return !m_bGesperrt && !m_SQX.fLockingRead().empty();
}

bool TVorgang::Lesen(const std::string& sql, const std::function<void()>& fRow) {
    // A change names what it read as it is stored (TZeileWieGespeichert).
    sqldrv::StoredFormScope gespeichert;
    return Ok(LeseZeilen(m_SQX, sql, fRow));
}

bool TVorgang::Zaehlen(const std::string& sql, long long& n) {
    return Ok(Anzahl(m_SQX, sql, n));
}

bool TVorgang::Nummer(const std::string& sTable, const std::string& sVar, int& iNummer) {
    return Ok(NaechsteNummer(m_SQX, sTable, sVar, "", iNummer));
}

// --- the writes -------------------------------------------------------------------------------

bool TVorgang::Vorher(const char* sTable, const std::string& sWhere,
                      const TZeileWieGespeichert* vorher,
                      std::vector<TZeileWieGespeichert>& zeilen) {
    // A rollback undoes the write, or nothing can.
    if (!m_bGesperrt || Transaktional(sTable)) return true;
    if (vorher) {
        zeilen.push_back(*vorher);
        return true;
    }
    return Lesen("SELECT * FROM " + std::string(sTable) + " WHERE " + sWhere,
                 [&] { zeilen.push_back(TZeileWieGespeichert::Aus(m_SQX)); });
}

void TVorgang::Einfuegen(const char* sTable, const TWerte& oNeu, const std::string& sFromWhere,
                         const std::string& sEigen, const char* sKeyColumn, int iId) {
    TSchreibschritt s;
    s.sTabelle = sTable;
    s.sql = oNeu.Bedingt(sTable, sFromWhere);
    s.sGesperrt = oNeu.Werte(sTable);
    s.bEinfuegen = true;
    s.sEigen = s.sPruefung = Zaehlung(sTable, sEigen);
    s.sSchluessel = Zaehlung(sTable, std::string(sKeyColumn) + "=" + m_SQX.vI(iId));
    s.rueck = {{{}, "DELETE FROM " + std::string(sTable) + " WHERE " + sEigen}};
    m_Schritte.push_back(std::move(s));
}

bool TVorgang::Loeschen(const char* sTable, const std::string& sWhere, const std::string& sKonflikt,
                        long long iZeilen, const TZeileWieGespeichert* vorher,
                        const std::string& sZeilen) {
    const std::string& zeilen = sZeilen.empty() ? sWhere : sZeilen;
    std::vector<TZeileWieGespeichert> gelesen;
    if (!Vorher(sTable, zeilen, vorher, gelesen)) return false;
    TSchreibschritt s;
    s.sTabelle = sTable;
    s.sql = "DELETE FROM " + std::string(sTable) + " WHERE " + sWhere;
    s.iZeilen = iZeilen;
    s.sKonflikt = sKonflikt;
    s.sPruefung = Zaehlung(sTable, zeilen);
    s.iPruefung = 0;
    for (const TZeileWieGespeichert& z : gelesen) s.rueck.push_back(ZurueckSchreiben(sTable, z));
    m_Schritte.push_back(std::move(s));
    return true;
}

bool TVorgang::Aendern(const char* sTable, const TWerte& oSetzen, const std::string& sWhere,
                       const std::string& sDanach, const std::string& sKonflikt, bool bEigen,
                       long long iZeilen, const TZeileWieGespeichert* vorher) {
    std::vector<TZeileWieGespeichert> gelesen;
    if (!Vorher(sTable, sWhere, vorher, gelesen)) return false;
    TSchreibschritt s;
    s.sTabelle = sTable;
    s.sql = "UPDATE " + std::string(sTable) + " SET " + oSetzen.Zuweisungen() + " WHERE " + sWhere;
    s.iZeilen = iZeilen;
    s.sKonflikt = sKonflikt;
    if (bEigen) {
        s.sEigen = Zaehlung(sTable, sDanach);
        s.iEigen = iZeilen;
    }
    s.sPruefung = Zaehlung(sTable, sDanach);
    s.iPruefung = iZeilen;
    for (const TZeileWieGespeichert& z : gelesen)
        s.rueck.push_back(ZurueckSetzen(sTable, z, oSetzen, sDanach));
    m_Schritte.push_back(std::move(s));
    return true;
}

bool TVorgang::Nummerieren(const char* sTable, const std::string& sGruppe,
                           const std::vector<TNummer>& zeilen, const char* sLfdColumn,
                           const std::string& sKonflikt) {
    if (zeilen.empty()) return true;
    std::size_t grenze = 0;
    if (!Ok(m_SQX.StatementLimit(grenze))) return false;
    const std::string tabelle = sTable;
    const std::string lfd = sLfdColumn;
    const std::string schluessel = Schluessel(tabelle);
    // Each row of the group is found through a table of the rows' keys, numbers as read (the
    // stored literal) and new numbers, joined by key: the statement costs what the group is
    // long, not its square. The table's rows are named nr.
    const std::string on = tabelle + "." + schluessel + "=nr.nr_id";
    const std::string neu = "(" + lfd + "=nr.nr_neu)";
    // The number as read; one read as none (NULL) is found as none.
    const std::string wieGelesen =
        "(" + lfd + "=nr.nr_alt OR (" + lfd + " IS NULL AND nr.nr_alt IS NULL))";
    const auto schritt = [&](std::size_t von, std::size_t bis) {
        std::vector<std::vector<std::string>> werte;
        for (std::size_t i = von; i < bis; ++i)
            werte.push_back({m_SQX.vI(zeilen[i].iId), zeilen[i].sAlt, m_SQX.vI(zeilen[i].iNeu)});
        const std::string nr = m_SQX.fZeilen("nr", {"nr_id", "nr_alt", "nr_neu"}, werte);
        TSchreibschritt s;
        s.sTabelle = tabelle;
        s.sql =
            m_SQX.fUpdateMit(tabelle, nr, on, lfd + "=nr.nr_neu", sGruppe + " AND " + wieGelesen);
        s.iZeilen = static_cast<long long>(bis - von);
        s.sKonflikt = sKonflikt;
        s.sPruefung =
            Zaehlung(tabelle + " INNER JOIN " + nr + " ON " + on, sGruppe + " AND " + neu);
        s.iPruefung = s.iZeilen;
        // Each row back to the number it had, where it carries the one this change gave it.
        s.rueck = {
            {{}, m_SQX.fUpdateMit(tabelle, nr, on, lfd + "=nr.nr_alt", sGruppe + " AND " + neu)}};
        return s;
    };
    const auto passt = [&](const TSchreibschritt& s) {
        return grenze == 0 ||
               std::max(s.sql.size(), s.rueck.front().sql.size()) + kPaketRand <= grenze;
    };
    // As many rows a statement as the engine takes. Where the statement would be longer than
    // the database takes in one call, the group is written by several, each of as many rows as
    // fit: each has its count, its proof and its undo, and the change holds the group (its
    // transaction, or its table locks) from its read until every one has run or been undone.
    const std::size_t hoechstens = m_SQX.fZeilenHoechstens();
    std::size_t stueck = hoechstens ? hoechstens : zeilen.size();
    for (std::size_t von = 0; von < zeilen.size();) {
        std::size_t bis = std::min(zeilen.size(), von + stueck);
        TSchreibschritt s = schritt(von, bis);
        while (!passt(s) && bis - von > 1) {
            bis = von + (bis - von) / 2;
            s = schritt(von, bis);
        }
        stueck = bis - von;
        m_Schritte.push_back(std::move(s));
        von = bis;
    }
    return true;
}

void TVorgang::Protokollieren(const std::string& sAktion, const std::string& sTabelle, int iRecord,
                              const std::string& sWertAlt, const std::string& sWertNeu) {
    m_Log = LogZeile{sAktion, sTabelle, iRecord, sWertAlt, sWertNeu};
}

std::string TVorgang::Benutzer() {
    TUserLogin* login = m_SQX.UserLogin();
    return StrLeft(login ? login->UserNameForDb() : std::string(), kUserLen);
}

TWerte TVorgang::Korrektur(const std::string& sPrefix) {
    return TWerte()(sPrefix + "_Standkorr", m_SQX.vD(m_dJetzt))(sPrefix + "_KrzKorr",
                                                                m_SQX.vS(Benutzer()));
}

const std::string& TVorgang::Anweisung(const TSchreibschritt& s) const {
    return m_bGesperrt && !s.sGesperrt.empty() ? s.sGesperrt : s.sql;
}

// --- running it -------------------------------------------------------------------------------

TAenderungsErgebnis TVorgang::Abschliessen(int iId) {
    m_iId = iId;
    const std::size_t n = m_Schritte.size();
    m_Laeufe.assign(n, Lauf::Offen);
    m_Gefunden.assign(n, -1);
    m_Passend.assign(n, false);
    // The log row commits with the change where its table has transactions: a change that
    // stands has it, one rolled back has none.
    m_bLogImVorgang = m_Log && m_bTransaktion && Transaktional(kLogTabelle);
    for (std::size_t i = 0; i < n; ++i)
        if (!SchrittAusfuehren(i)) return Ende();
    if (m_bLogImVorgang) {
        TDbFehlschlag db;
        if (const std::string error = LogSchreiben(&db); !error.empty()) {
            Fehlschlag(error, db);
            return Ende();
        }
    }
    if (!Festschreiben()) return Ende();
    if (m_Log && !m_bLogImVorgang) LogNachDemCommit();
    return Ende();
}

void TVorgang::Fehlschlag(const std::string& sError) {
    Fehlschlag(sError, m_SQX.Fehlschlag());
}

void TVorgang::Fehlschlag(const std::string& sError, const TDbFehlschlag& db) {
    m_Ursache.eArt = Ursache::Art::Fehler;
    m_Ursache.sText = sError;
    m_Ursache.db = db;
    // The server ended the transaction to undo a deadlock: the change runs again from its reads.
    if (db.Deadlock()) m_bWiederholen = true;
}

bool TVorgang::SchrittAusfuehren(std::size_t i) {
    const TSchreibschritt& s = m_Schritte[i];
    const std::string error = m_SQX.Execute(Anweisung(s));
    if (!error.empty()) {
        Fehlschlag(error);
        m_Laeufe[i] = m_Ursache.db.Verloren() ? Lauf::Verloren : Lauf::Fehler;
        return false;
    }
    m_Laeufe[i] = Lauf::Beantwortet;
    long long n = m_SQX.RowsAffected();
    if (n < 0) {
        // The engine does not tell: what the write should have done is read back in the
        // change's own transaction. Not done, it found no row to write.
        long long m = 0;
        if (const std::string lesen = Anzahl(m_SQX, s.sPruefung, m); !lesen.empty()) {
            Fehlschlag(lesen);
            return false;
        }
        n = m == s.iPruefung ? std::max<long long>(s.iZeilen, 1) : 0;
    }
    m_Gefunden[i] = n;
    m_Passend[i] = s.iZeilen < 0 ? n > 0 : n == s.iZeilen;
    if (m_Passend[i]) return true;
    m_Ursache.eArt = Ursache::Art::Konflikt;
    if (s.bEinfuegen && n == 0) {
        m_Ursache.sText = kGleichzeitig;
        m_bWiederholen = true;
    } else {
        m_Ursache.sText = s.sKonflikt;
    }
    return false;
}

std::string TVorgang::LogSchreiben(TDbFehlschlag* db) {
    return TSYL(&m_SQX).Write(m_Log->sAktion, m_Log->sTabelle, m_Log->iRecord, m_Log->sWertAlt,
                              m_Log->sWertNeu, m_dJetzt, db);
}

std::string TVorgang::LogZaehlung() const {
    return Zaehlung(kLogTabelle, TSYL(&m_SQX).Diese(m_Log->sAktion, m_Log->sTabelle, m_Log->iRecord,
                                                    m_Log->sWertAlt, m_Log->sWertNeu, m_dJetzt));
}

bool TVorgang::Festschreiben() {
    if (!m_bTransaktion) {
        m_eCommit = Commit::Ok;
        return true;
    }
    m_bTransaktion = false;
    const std::string error = m_SQX.TransactionCommit();
    if (error.empty()) {
        m_eCommit = Commit::Ok;
        return true;
    }
    Fehlschlag(error);
    m_eCommit = m_Ursache.db.Verloren() ? Commit::Verloren : Commit::Fehler;
    return false;
}

void TVorgang::LogNachDemCommit() {
    m_bLogVersucht = true;
    TDbFehlschlag db;
    m_sLogFehler = LogSchreiben(&db);
    if (m_sLogFehler.empty())
        m_eLogDanach = Steht::Ja;
    else
        // After a lost connection the row may have got in (or may still be on its way, until
        // the lost session is ended); it is looked for once the session is gone.
        m_eLogDanach = db.Verloren() ? Steht::Unbekannt : Steht::Nein;
}

TAenderungsErgebnis TVorgang::Konflikt(const std::string& sWas) {
    m_Ursache.eArt = Ursache::Art::Konflikt;
    m_Ursache.sText = sWas;
    return Ende();
}

TAenderungsErgebnis TVorgang::Abgelehnt(const std::string& sWarum) {
    m_Ursache.eArt = Ursache::Art::Abgelehnt;
    m_Ursache.sText = sWarum;
    return Ende();
}

bool TVorgang::Ok(const std::string& sError) {
    if (sError.empty()) return true;
    Fehlschlag(sError);
    static_cast<void>(Ende());
    return false;
}

// --- what became of it ------------------------------------------------------------------------

TAenderungsErgebnis TVorgang::Ende() {
    if (m_bBeendet) return m_Ergebnis;
    m_bBeendet = true;
    const std::size_t n = m_Schritte.size();
    m_Laeufe.resize(n, Lauf::Offen);
    m_Gefunden.resize(n, -1);
    m_Passend.resize(n, false);

    // What the session that still stands can undo: the transaction, and under the locks the
    // writes that tables without transactions kept. A lost session took its transaction and its
    // locks with it; the database component has ended it on the server.
    std::vector<bool> zurueck(n, false);
    const bool sitzung = !m_Ursache.db.Verloren();
    Zurueckrollen();
    if (sitzung && m_eCommit != Commit::Ok) {
        zurueck = Zuruecknehmen();
        // An insert that failed under a key someone else holds now met another planner's row:
        // the change runs again with the next free one (read after the rollback, where the
        // transaction's own view of the table cannot hide that row).
        for (std::size_t i = 0; i < n; ++i) {
            if (m_Laeufe[i] != Lauf::Fehler || m_Schritte[i].sSchluessel.empty()) continue;
            long long belegt = 0;
            if (Anzahl(m_SQX, m_Schritte[i].sSchluessel, belegt).empty() && belegt > 0)
                m_bWiederholen = true;
        }
    }
    Entsperren();

    // The transaction: committed, rolled back, or, where the answer to its commit was lost, what
    // its own effect tells.
    Steht transaktion = Steht::Nein;
    if (m_eCommit == Commit::Ok)
        transaktion = Steht::Ja;
    else if (m_eCommit == Commit::Verloren && m_Ursache.db.eVerlust == Loss::MayHaveRun)
        transaktion = TransaktionNachVerlust();

    // Each write: the transaction's, or where its table has none, what it met.
    bool ja = false, nein = false, unbekannt = false;
    for (std::size_t i = 0; i < n; ++i) {
        Steht steht = transaktion;
        if (!Transaktional(m_Schritte[i].sTabelle)) {
            switch (m_Laeufe[i]) {
                case Lauf::Offen:
                    steht = Steht::Nein;
                    break;
                case Lauf::Beantwortet:
                    steht = zurueck[i] || m_Gefunden[i] == 0 ? Steht::Nein
                            : m_Gefunden[i] < 0              ? Steht::Unbekannt
                            : m_Passend[i]                   ? Steht::Ja
                                                             : Steht::Anders;
                    break;
                case Lauf::Fehler:
                    steht = zurueck[i] ? Steht::Nein : Steht::Unbekannt;
                    break;
                case Lauf::Verloren:
                    steht = m_Ursache.db.eVerlust == Loss::NotRun ? Steht::Nein
                            : Gefunden(m_Schritte[i])             ? Steht::Ja
                                                                  : Steht::Unbekannt;
                    break;
            }
        }
        ja = ja || steht == Steht::Ja || steht == Steht::Anders;
        nein = nein || steht == Steht::Nein || steht == Steht::Anders;
        unbekannt = unbekannt || steht == Steht::Unbekannt;
    }
    Steht aenderung = Steht::Unbekannt;
    if (n == 0)
        aenderung = m_Ursache.eArt == Ursache::Art::Keine ? Steht::Ja : Steht::Nein;
    else if (!ja && !unbekannt)
        aenderung = Steht::Nein;
    else if (!nein && !unbekannt)
        aenderung = Steht::Ja;
    else if (ja && nein)
        aenderung = Steht::Anders;

    // The log row: a change that stands has it, one that may not stand has none.
    Steht log = Steht::Ja;
    std::string logFehler = m_sLogFehler;
    if (m_Log && aenderung == Steht::Ja) {
        // Not tried yet: the writes stand although the change ended before its log row (an
        // answer lost and the write found as this change's own), or without the transaction
        // that was to carry it. The row is written now.
        bool nochZuSchreiben = false;
        if (m_bLogImVorgang) {
            log = transaktion;
            nochZuSchreiben = log == Steht::Nein;
        } else if (!m_bLogVersucht) {
            nochZuSchreiben = true;
        } else {
            log = m_eLogDanach == Steht::Unbekannt ? LogNachVerlust() : m_eLogDanach;
        }
        if (nochZuSchreiben) {
            logFehler = LogSchreiben();
            log = logFehler.empty() ? Steht::Ja : Steht::Nein;
        }
    }
    m_bNochEinmal = m_bWiederholen && aenderung == Steht::Nein;
    m_Ergebnis = Ausgang(aenderung, log, logFehler);
    return m_Ergebnis;
}

std::vector<bool> TVorgang::Zuruecknehmen() {
    std::vector<bool> zurueck(m_Schritte.size(), false);
    // Only while the locks keep every other writer out does an undo meet this change's own rows
    // alone (an engine that has neither transactions nor locks gets none).
    if (!m_bGesperrt) return zurueck;
    for (std::size_t i = m_Schritte.size(); i-- > 0;) {
        const TSchreibschritt& s = m_Schritte[i];
        const bool geschrieben =
            (m_Laeufe[i] == Lauf::Beantwortet && m_Gefunden[i] != 0) || m_Laeufe[i] == Lauf::Fehler;
        if (Transaktional(s.sTabelle) || !geschrieben) continue;
        // A write refused before it touched a row has nothing to undo, whatever its undo would
        // meet (the same missing right, a server that only reads).
        if (m_Laeufe[i] == Lauf::Fehler && NichtsHinterlassen(s)) {
            zurueck[i] = true;
            continue;
        }
        if (s.rueck.empty()) continue;
        bool ok = true;
        for (const TSchreibschritt::Rueck& r : s.rueck) {
            if (!r.sPruefeLeer.empty()) {
                long long belegt = 0;
                if (!Anzahl(m_SQX, r.sPruefeLeer, belegt).empty()) {
                    ok = false;
                    continue;
                }
                if (belegt > 0) continue;
            }
            if (const std::string error = m_SQX.Execute(r.sql); !error.empty()) {
                ok = false;
                // The session went with its locks: what is not undone now stands.
                if (const TDbFehlschlag db = m_SQX.Fehlschlag(); db.Verloren())
                    m_Ursache.db.eVerlust = db.eVerlust;
            }
        }
        zurueck[i] = ok;
    }
    return zurueck;
}

bool TVorgang::NichtsHinterlassen(const TSchreibschritt& s) {
    // The look counts the rows that carry the write's effect (a delete: the rows it was to
    // delete, all still there); no other session writes the locked tables meanwhile.
    if (s.sPruefung.empty() || (s.iPruefung == 0 && s.iZeilen < 1)) return false;
    long long n = 0;
    if (!Anzahl(m_SQX, s.sPruefung, n).empty()) return false;
    return s.iPruefung == 0 ? n == s.iZeilen : n == 0;
}

bool TVorgang::Gefunden(const TSchreibschritt& s) {
    if (s.sEigen.empty()) return false;
    long long n = 0;
    return Anzahl(m_SQX, s.sEigen, n).empty() && n == s.iEigen;
}

TVorgang::Steht TVorgang::TransaktionNachVerlust() {
    // The log row was written in the same transaction: it is there exactly when the change is,
    // and no planner removes log rows.
    if (m_bLogImVorgang) {
        long long n = 0;
        if (!Anzahl(m_SQX, LogZaehlung(), n).empty()) return Steht::Unbekannt;
        return n > 0 ? Steht::Ja : Steht::Nein;
    }
    // Without one, a row of the change's own found is the whole transaction committed; a row
    // not found may be one another planner changed since.
    for (const TSchreibschritt& s : m_Schritte)
        if (Transaktional(s.sTabelle) && Gefunden(s)) return Steht::Ja;
    return Steht::Unbekannt;
}

TVorgang::Steht TVorgang::LogNachVerlust() {
    long long n = 0;
    if (!Anzahl(m_SQX, LogZaehlung(), n).empty()) return Steht::Unbekannt;
    if (n > 0) return Steht::Ja;
    m_sLogFehler = LogSchreiben();
    return m_sLogFehler.empty() ? Steht::Ja : Steht::Nein;
}

TAenderungsErgebnis TVorgang::Ausgang(Steht eAenderung, Steht eLog, const std::string& sLogFehler) {
    TAenderungsErgebnis e;
    const std::string& grund = m_Ursache.sText;
    const auto mit = [&](Art art, const std::string& satz, const std::string& details) {
        e.eArt = art;
        e.sText = MeldungMitDetails(satz, details);
        return e;
    };
    switch (eAenderung) {
        case Steht::Ja:
            e.iId = m_iId;
            e.dStandkorr = m_dJetzt;
            e.sKrzKorr = Benutzer();
            if (eLog == Steht::Ja) return e;
            if (eLog == Steht::Unbekannt)
                return mit(Art::NichtProtokolliert, kLogUngewiss, sLogFehler);
            return mit(Art::NichtProtokolliert, kNichtProtokolliert, sLogFehler);
        case Steht::Anders:
            return mit(Art::Teilweise, kTeilweiseGespeichert, grund);
        case Steht::Unbekannt:
            return mit(Art::Ungewiss,
                       m_Ursache.db.Verloren() ? kNichtSicher : kNichtSicherRuecknahme, grund);
        case Steht::Nein:
            break;
    }
    switch (m_Ursache.eArt) {
        case Ursache::Art::Konflikt:
            e.eArt = Art::Konflikt;
            e.sText = grund + " " + kAndererBenutzer + "$$" + kNichtsGespeichert;
            return e;
        case Ursache::Art::Abgelehnt:
            e.eArt = Art::Abgelehnt;
            e.sText = grund;
            return e;
        default:
            break;
    }
    // The database failed a step, and nothing of the change stands: the sentence of the kind the
    // database component told (a lock, a deadlock, a missing right, ...), never one the words of
    // the database's message pick (a trigger's text is anyone's), and that nothing was stored.
    // A connection that went is a transaction the server discarded; one that could not be made
    // again (a server that is down) is told by its kind.
    TDbFailure art = m_Ursache.db.eArt;
    if (m_Ursache.db.Verloren() && art != TDbFailure::NotReconnected)
        art = TDbFailure::LostTransaction;
    const TBenutzerMeldung m = MeldungFuerFehler(art, grund, TMeldungsAnlass::Aendern);
    return mit(Art::Fehler, m.bAusgangGesagt ? m.sText : m.sText + " " + kNichtsGespeichertSatz,
               m.sDetails.empty() ? grund : m.sDetails);
}

void TVorgang::Zurueckrollen() {
    if (!m_bTransaktion) return;
    m_bTransaktion = false;
    m_SQX.TransactionRollback();
}

void TVorgang::Entsperren() {
    if (!m_bGesperrt) return;
    m_bGesperrt = false;
    m_SQX.TransactionUnlock();
}

}  // namespace vq

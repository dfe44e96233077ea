#include "pas_W260_Vorgang.h"

#include <algorithm>
#include <utility>

#include "cmod_Meldung.h"
#include "cmod_SYL.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "pas_W260_Abfragen.h"
#include "sql_driver.h"

namespace vq {

namespace {

using Loss = sqldrv::Connection::Loss;
using Art = TAenderungsErgebnis::Art;

const char* const kNichtsGespeichert = "Es wurde nichts gespeichert; die Anzeige wird neu geladen.";
const char* const kAndererBenutzer = "Ein anderer Benutzer hat die Daten inzwischen geändert.";
const char* const kGleichzeitig =
    "Andere Benutzer haben zur selben Zeit an derselben Stelle gespeichert.";
// What became of a change, where the database's own words would say less or something else.
const char* const kVerbindungNichtsGespeichert =
    "Die Verbindung zum Datenbankserver ist während der Änderung abgebrochen. Es wurde nichts "
    "gespeichert; bitte versuchen Sie es noch einmal.";
const char* const kNichtSicher =
    "Die Verbindung zum Datenbankserver ist abgebrochen, während die Änderung lief; ob sie "
    "gespeichert wurde, ist nicht sicher. Bitte laden Sie die Anzeige neu und prüfen Sie die "
    "Änderung.";
const char* const kTeilweiseGespeichert =
    "Die Änderung ist nur zum Teil gespeichert: Tabellen der Datenbank ohne Transaktionen haben "
    "einen Teil davon behalten. Bitte laden Sie die Anzeige neu und prüfen Sie sie.";
const char* const kNichtProtokolliert =
    "Die Änderung ist gespeichert, aber nicht im Aktions-Log vermerkt.";
const char* const kLogTabelle = "SYL_Logging";
constexpr int kUserLen = 20;
// How often a change runs again when another planner took its new key or number meanwhile, or
// the server ended it in a deadlock.
constexpr int kVersuche = 10;

// A value as a literal of the database (NULL for none).
std::string Literal(TSQX& sqx, const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Integer:
            return sqx.vI(v.asInteger());
        case Variant::Kind::Real:
        case Variant::Kind::Money:
            return sqx.vR(v.asReal());
        case Variant::Kind::Boolean:
            return sqx.vB(v.asBoolean());
        case Variant::Kind::Text:
            return sqx.vS(v.asText());
        case Variant::Kind::DateTime:
            return sqx.vD(v.asDateTime());
        default:
            return "NULL";
    }
}

// The count of a Zaehlung query (0 without a row); the read's error text.
std::string Anzahl(TSQX& sqx, const std::string& sql, long long& n) {
    n = 0;
    return LeseZeilen(sqx, sql, [&] { n = sqx.gI("anzy"); });
}

}  // namespace

std::string Zaehlung(const std::string& sTable, const std::string& sWhere) {
    return "SELECT COUNT(*) AS anzy FROM " + sTable + " WHERE " + sWhere;
}

// --- rows kept for an undo ------------------------------------------------------------------

std::vector<TSchreibschritt::Rueck> TGesicherteZeilen::Zurueckschreiben() const {
    std::vector<TSchreibschritt::Rueck> out;
    for (const auto& zeile : m_Zeilen) {
        std::string namen, werte, schluessel;
        for (const auto& [name, wert] : zeile) {
            namen += (namen.empty() ? "" : ",") + name;
            werte += (werte.empty() ? "" : ",") + wert;
            if (SameText(name, m_sSchluessel)) schluessel = name + "=" + wert;
        }
        out.push_back({Zaehlung(m_sTabelle, schluessel),
                       "INSERT INTO " + m_sTabelle + " (" + namen + ") VALUES (" + werte + ")"});
    }
    return out;
}

std::vector<TSchreibschritt::Rueck> TGesicherteZeilen::Zuruecksetzen(
    const std::string& sEigen) const {
    std::vector<TSchreibschritt::Rueck> out;
    for (const auto& zeile : m_Zeilen) {
        std::string werte, schluessel;
        for (const auto& [name, wert] : zeile) {
            werte += (werte.empty() ? "" : ",") + name + "=" + wert;
            if (SameText(name, m_sSchluessel)) schluessel = name + "=" + wert;
        }
        out.push_back({{},
                       "UPDATE " + m_sTabelle + " SET " + werte + " WHERE (" + schluessel +
                           ") AND " + sEigen});
    }
    return out;
}

// --- the change -------------------------------------------------------------------------------

TVorgang::TVorgang(TSQX& sqx, TVorgangTabellen tabellen)
    : m_SQX(sqx), m_Tabellen(std::move(tabellen)), m_dJetzt(Now()) {}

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
        m_bLogImVorgang = m_bTransaktion;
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

bool TVorgang::Lesen(const std::string& sql, const std::function<void()>& fRow) {
    return Ok(LeseZeilen(m_SQX, sql, fRow));
}

bool TVorgang::Zaehlen(const std::string& sql, long long& n) {
    return Ok(Anzahl(m_SQX, sql, n));
}

bool TVorgang::Nummer(const std::string& sTable, const std::string& sVar, int& iNummer) {
    return Ok(NaechsteNummer(m_SQX, sTable, sVar, "", iNummer));
}

bool TVorgang::Sichern(const std::string& sTable, const std::string& sWhere,
                       TGesicherteZeilen& out) {
    out = TGesicherteZeilen();
    if (!m_bGesperrt || Transaktional(sTable)) return true;
    out.m_sTabelle = sTable;
    out.m_sSchluessel = sTable.substr(0, sTable.find('_')) + "_ID";
    return Lesen("SELECT * FROM " + sTable + " WHERE " + sWhere, [&] {
        const sqldrv::ResultSet* rs = m_SQX.Query();
        auto& zeile = out.m_Zeilen.emplace_back();
        for (std::size_t i = 0; i < rs->columns().size(); ++i)
            zeile.emplace_back(rs->columns()[i].name,
                               Literal(m_SQX, rs->value(static_cast<int>(i))));
    });
}

void TVorgang::Schreiben(TSchreibschritt oSchritt) {
    m_Schritte.push_back(std::move(oSchritt));
}

void TVorgang::Protokollieren(const std::string& sAktion, const std::string& sTabelle, int iRecord,
                              const std::string& sWertAlt, const std::string& sWertNeu) {
    m_Log = LogZeile{sAktion, sTabelle, iRecord, sWertAlt, sWertNeu};
}

std::string TVorgang::Benutzer() {
    TUserLogin* login = m_SQX.UserLogin();
    return StrLeft(login ? login->UserNameForDb() : std::string(), kUserLen);
}

std::string TVorgang::Korrektur(const std::string& sPrefix, const std::string& sTrenner) {
    return sPrefix + "_Standkorr=" + m_SQX.vD(m_dJetzt) + sTrenner + sPrefix +
           "_KrzKorr=" + m_SQX.vS(Benutzer());
}

const std::string& TVorgang::Anweisung(const TSchreibschritt& s) const {
    return m_bGesperrt && !s.sGesperrt.empty() ? s.sGesperrt : s.sql;
}

TAenderungsErgebnis TVorgang::Abschliessen(int iId) {
    m_iId = iId;
    for (const TSchreibschritt& s : m_Schritte)
        if (!SchrittAusfuehren(s)) return m_Ergebnis;
    if (m_Log && m_bLogImVorgang) {
        const std::string error = LogSchreiben();
        if (!error.empty()) {
            Fehler(error);
            return m_Ergebnis;
        }
    }
    if (!Festschreiben()) return m_Ergebnis;
    const std::string logFehler = m_Log && !m_bLogImVorgang ? LogNachDemCommit() : std::string();
    Entsperren();
    Gespeichert(logFehler);
    return m_Ergebnis;
}

std::string TVorgang::LogNachDemCommit() {
    const std::string error = LogSchreiben();
    if (error.empty() || m_SQX.LastLoss() == Loss::None || !m_bGesperrt) return error;
    // The connection went with the locks: the row is looked for by its own values on a new one
    // (the server has ended the lost session first), and written where it did not get in.
    Entsperren();
    long long n = 0;
    const std::string sql =
        Zaehlung(kLogTabelle, TSYL(&m_SQX).Diese(m_Log->sAktion, m_Log->sTabelle, m_Log->iRecord,
                                                 m_Log->sWertAlt, m_Log->sWertNeu, m_dJetzt));
    if (const std::string lesen = Anzahl(m_SQX, sql, n); !lesen.empty()) return lesen;
    return n > 0 ? std::string() : LogSchreiben();
}

bool TVorgang::SchrittAusfuehren(const TSchreibschritt& s) {
    const std::size_t i = m_nGelaufen;
    const std::string error = m_SQX.Execute(Anweisung(s));
    if (!error.empty()) {
        m_iFehlgeschlagen = i;
        return Fehler(error);
    }
    // From here on the write counts as run: where its table has no transactions, a wrong count
    // is undone with the rest.
    m_nGelaufen = i + 1;
    long long n = m_SQX.RowsAffected();
    m_Gefunden.push_back(n);
    if (n < 0) {
        // The engine does not tell: what the write should have done is read back in the
        // change's own transaction. Not done, it found no row to write.
        long long m = 0;
        if (!Zaehlen(s.sPruefung, m)) return false;
        n = m == s.iPruefung ? std::max<long long>(s.iZeilen, 1) : 0;
        m_Gefunden.back() = n;
    }
    if (s.iZeilen < 0 ? n > 0 : n == s.iZeilen) return true;
    if (s.bEinfuegen && n == 0) {
        m_bNochEinmal = true;
        return Konflikt(kGleichzeitig);
    }
    return Konflikt(s.sKonflikt);
}

std::string TVorgang::LogSchreiben() {
    return TSYL(&m_SQX).Write(m_Log->sAktion, m_Log->sTabelle, m_Log->iRecord, m_Log->sWertAlt,
                              m_Log->sWertNeu, m_dJetzt);
}

bool TVorgang::Festschreiben() {
    if (!m_bTransaktion) return true;
    m_bTransaktion = false;
    const std::string error = m_SQX.TransactionCommit();
    if (error.empty()) return true;
    if (m_SQX.LastLoss() != Loss::MayHaveRun) return Fehler(error);

    // The commit went out without an answer: it may have been carried out. The connection and
    // the locks are gone; the reads below connect anew, after the server has ended the lost
    // session.
    Entsperren();
    if (m_bLogImVorgang) {
        // The log row was written in the same transaction: it is there exactly when the change
        // is, and no planner removes log rows.
        long long n = 0;
        const TSYL syl(&m_SQX);
        const std::string sql =
            Zaehlung(kLogTabelle, syl.Diese(m_Log->sAktion, m_Log->sTabelle, m_Log->iRecord,
                                            m_Log->sWertAlt, m_Log->sWertNeu, m_dJetzt));
        if (!Anzahl(m_SQX, sql, n).empty())
            Ergebnis(Art::Ungewiss, MeldungMitDetails(kNichtSicher, error));
        else if (n == 0)
            Ergebnis(Art::Fehler, MeldungMitDetails(kVerbindungNichtsGespeichert, error));
        else
            Gespeichert({});
        return false;
    }
    // Without a log row in it, the change's own rows tell: one of them found is the whole
    // transaction committed. Writes of tables without transactions stand in any case.
    bool gefunden = false, ohneTransaktion = true;
    for (const TSchreibschritt& s : m_Schritte) {
        if (!Transaktional(s.sTabelle)) continue;
        ohneTransaktion = false;
        gefunden = gefunden || Nachweisen(s) == Steht::Ja;
    }
    if (gefunden || ohneTransaktion)
        Gespeichert(m_Log ? LogSchreiben() : std::string());
    else
        Ergebnis(Art::Ungewiss, MeldungMitDetails(kNichtSicher, error));
    return false;
}

bool TVorgang::Konflikt(const std::string& sWas) {
    return Scheitern(Art::Konflikt, sWas + " " + kAndererBenutzer + "$$" + kNichtsGespeichert);
}

bool TVorgang::Abgelehnt(const std::string& sWarum) {
    return Scheitern(Art::Abgelehnt, sWarum);
}

bool TVorgang::Fehler(const std::string& sError) {
    return Scheitern(Art::Fehler, sError);
}

bool TVorgang::Scheitern(Art eArt, const std::string& sText) {
    Ergebnis(eArt, sText);
    const Loss verlust = eArt == Art::Fehler ? m_SQX.LastLoss() : Loss::None;
    // The server ended the transaction to undo a deadlock: it runs again from its reads.
    if (eArt == Art::Fehler && m_SQX.LastLockFailure() == sqldrv::Connection::LockFailure::Deadlock)
        m_bNochEinmal = true;
    const std::optional<std::size_t> fehlgeschlagen = m_iFehlgeschlagen;

    if (verlust == Loss::None) {
        // The session and its locks stand: the rollback undoes what has transactions, and the
        // change undoes under its locks what tables without them kept.
        Zurueckrollen();
        const Rueckgang rueck = Zuruecknehmen();
        Entsperren();
        if (rueck != Rueckgang::Ganz) {
            const bool teil = rueck == Rueckgang::Teil;
            Ergebnis(teil ? Art::Teilweise : Art::Ungewiss,
                     MeldungMitDetails(teil ? kTeilweiseGespeichert : kNichtSicher, sText));
            return false;
        }
        // An insert that failed under a key someone else holds now met another planner's row:
        // the change runs again with the next free one (the key is read after the rollback,
        // where the transaction's own view of the table cannot hide that row).
        if (eArt == Art::Fehler && fehlgeschlagen &&
            !m_Schritte[*fehlgeschlagen].sSchluessel.empty()) {
            long long n = 0;
            if (Anzahl(m_SQX, m_Schritte[*fehlgeschlagen].sSchluessel, n).empty() && n > 0)
                m_bNochEinmal = true;
        }
        return false;
    }
    // The connection went, and with it the transaction and the locks.
    Zurueckrollen();
    Entsperren();
    NachVerlust(sText, verlust == Loss::MayHaveRun && fehlgeschlagen.has_value());
    return false;
}

TVorgang::Rueckgang TVorgang::Zuruecknehmen() {
    // The write whose statement failed may have changed its rows as well.
    const std::size_t bis = m_iFehlgeschlagen ? *m_iFehlgeschlagen + 1 : m_nGelaufen;
    Rueckgang ergebnis = Rueckgang::Ganz;
    for (std::size_t i = bis; i-- > 0;) {
        const TSchreibschritt& s = m_Schritte[i];
        // A write that changed no row leaves nothing to undo.
        if (Transaktional(s.sTabelle) || (i < m_Gefunden.size() && m_Gefunden[i] == 0)) continue;
        // Only while the locks keep every other writer out does an undo meet this change's own
        // rows alone (an engine that has neither transactions nor locks gets none).
        bool ok = m_bGesperrt && !s.rueck.empty();
        if (m_bGesperrt)
            for (const TSchreibschritt::Rueck& r : s.rueck) {
                if (!r.sPruefeLeer.empty()) {
                    long long n = 0;
                    if (!Anzahl(m_SQX, r.sPruefeLeer, n).empty()) {
                        ok = false;
                        continue;
                    }
                    if (n > 0) continue;
                }
                if (!m_SQX.Execute(r.sql).empty()) ok = false;
            }
        if (ok) continue;
        // A write that was answered stands; of the failed one it is not known.
        if (i < m_nGelaufen)
            ergebnis = Rueckgang::Teil;
        else if (ergebnis == Rueckgang::Ganz)
            ergebnis = Rueckgang::Unbekannt;
    }
    return ergebnis;
}

TVorgang::Steht TVorgang::Nachweisen(const TSchreibschritt& s) {
    if (s.sEigen.empty()) return Steht::Unbekannt;
    long long n = 0;
    if (!Anzahl(m_SQX, s.sEigen, n).empty()) return Steht::Unbekannt;
    return n == s.iEigen ? Steht::Ja : Steht::Nein;
}

void TVorgang::NachVerlust(const std::string& sError, bool bOffen) {
    // What tables without transactions kept: the writes that were answered, and perhaps the one
    // whose answer was lost. The others went with the transaction.
    bool behalten = false, alleOhneTransaktion = true;
    for (std::size_t i = 0; i < m_Schritte.size(); ++i) {
        const bool ohne = !Transaktional(m_Schritte[i].sTabelle);
        alleOhneTransaktion = alleOhneTransaktion && ohne;
        if (ohne && i < m_nGelaufen) behalten = true;
    }
    const bool offen = bOffen && !Transaktional(m_Schritte[*m_iFehlgeschlagen].sTabelle);
    if (!behalten && !offen) {
        Ergebnis(Art::Fehler, MeldungMitDetails(kVerbindungNichtsGespeichert, sError));
        return;
    }
    // The change stands whole when tables without transactions kept all of it: every write was
    // answered, or the last one's answer was lost and it is found as this change's own.
    const bool alleBeantwortet = !bOffen && m_nGelaufen == m_Schritte.size();
    const bool letzteGefunden = offen && *m_iFehlgeschlagen + 1 == m_Schritte.size() &&
                                Nachweisen(m_Schritte.back()) == Steht::Ja;
    if (alleOhneTransaktion && (alleBeantwortet || letzteGefunden)) {
        Gespeichert(m_Log ? LogSchreiben() : std::string());
        return;
    }
    if (offen)
        Ergebnis(Art::Ungewiss, MeldungMitDetails(kNichtSicher, sError));
    else
        Ergebnis(Art::Teilweise, MeldungMitDetails(kTeilweiseGespeichert, sError));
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

void TVorgang::Gespeichert(const std::string& sLogFehler) {
    TAenderungsErgebnis ok;
    ok.iId = m_iId;
    ok.dStandkorr = m_dJetzt;
    if (!sLogFehler.empty()) {
        ok.eArt = Art::NichtProtokolliert;
        ok.sText = MeldungMitDetails(kNichtProtokolliert, sLogFehler);
    }
    m_Ergebnis = ok;
}

void TVorgang::Ergebnis(Art eArt, const std::string& sText) {
    m_Ergebnis = TAenderungsErgebnis();
    m_Ergebnis.eArt = eArt;
    m_Ergebnis.sText = sText;
}

}  // namespace vq

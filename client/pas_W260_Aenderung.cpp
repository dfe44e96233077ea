#include "pas_W260_Aenderung.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

#include "TWiederverbindenEinmal.h"
#include "cmod_Meldung.h"
#include "cmod_SYL.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "dab_W260_MSR.h"
#include "pas_W260_Abfragen.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Psr.h"
#include "sql_driver.h"

namespace vq {

namespace {

const char* const kFehlerTitel = "Es ist ein Fehler aufgetreten:";
const char* const kHinweisTitel = "Warnung";
const char* const kNichtsGespeichert = "Es wurde nichts gespeichert; die Anzeige wird neu geladen.";
const char* const kAndererBenutzer = "Ein anderer Benutzer hat die Daten inzwischen geändert.";
// What became of a change, where the database's own words would say less or something else.
const char* const kVerbindungNichtsGespeichert =
    "Die Verbindung zum Datenbankserver ist während der Änderung abgebrochen. Es wurde nichts "
    "gespeichert; bitte versuchen Sie es noch einmal.";
const char* const kTeilweiseGespeichert =
    "Die Änderung ist nur zum Teil gespeichert: Tabellen der Datenbank ohne Transaktionen haben "
    "einen Teil davon behalten. Bitte laden Sie die Anzeige neu und prüfen Sie sie.";
const char* const kNichtProtokolliert =
    "Die Änderung ist gespeichert, aber nicht im Aktions-Log vermerkt.";
const char* const kTrotzFehlerGespeichert =
    "Die Änderung ist gespeichert und im Aktions-Log vermerkt; die Datenbank hat dabei aber einen "
    "Fehler gemeldet.";
const char* const kGleichzeitig =
    "Andere Benutzer haben zur selben Zeit an derselben Stelle gespeichert.";
constexpr int kUserLen = 20;
// How often a change runs again when another planner took its new key or number meanwhile.
constexpr int kVersuche = 20;

// What a write did, as a count that a query gives once it is done: read back where the engine
// does not tell how many rows a statement changed, and after a failure to see what of the change
// stands (a table without transactions keeps what it got).
struct Nachweis {
    std::string sql;  // SELECT COUNT(*) AS anzy FROM ... WHERE ...
    long long n = 1;
};

std::string Zaehlung(const std::string& sTable, const std::string& sWhere) {
    return "SELECT COUNT(*) AS anzy FROM " + sTable + " WHERE " + sWhere;
}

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

// One change as a whole: the transaction, the statements with their checks, the log row and the
// commit.
//
// The first step that fails rolls everything back and keeps the result that says why. A table
// without transactions (a MyISAM table of a MariaDB server) keeps what was written to it: what of
// the change still stands after the rollback is undone step by step where a step brought its
// undoing statement, and the result says truly what is stored. Where the log table cannot roll
// back, the log row follows the commit, so that the log never names a change that did not
// happen. A new key or number that another planner took meanwhile ends the attempt with
// NochmalVersuchen: the change runs again from its reads on (MitNeuerNummer).
class Vorgang {
public:
    explicit Vorgang(TSQX& sqx) : m_SQX(sqx) {}
    ~Vorgang() { Zurueckrollen(); }
    Vorgang(const Vorgang&) = delete;
    Vorgang& operator=(const Vorgang&) = delete;

    TSQX& SQX() { return m_SQX; }

    bool Beginnen() {
        const std::string error = m_SQX.TransactionStart();
        if (!error.empty()) return Fehler(error);
        m_bOffen = m_SQX.InTransaction();
        return true;
    }
    bool InTransaktion() const { return m_bOffen; }
    // How many writes that change rows the change makes in all (1 unless said): a failure after
    // all of them stood is a change stored, not one stored in part.
    void Schritte(std::size_t n) { m_nSchritte = n; }

    // Reads the rows of a query: fRow is called on each current row. A query or a row that
    // cannot be read fails the change.
    bool Lesen(const std::string& sql, const std::function<void()>& fRow) {
        return Ok(LeseZeilen(m_SQX, sql, fRow));
    }
    // The count of a Zaehlung query; a read that fails fails the change.
    bool Zaehlen(const std::string& sql, long long& n) { return Ok(Anzahl(sql, n)); }

    // The next number of a column, read in the transaction (NaechsteNummer).
    bool Nummer(const std::string& sTable, const std::string& sVar, int& iNummer) {
        return Ok(NaechsteNummer(m_SQX, sTable, sVar, "", iNummer));
    }

    // Runs a write that must find exactly iZeilen rows: another number means that another
    // user changed them, and nothing of the change is kept. Where the engine does not tell the
    // number, the proof is read back instead. sRueck undoes the write where its table keeps it
    // after a rollback; bAendert false for a write that changes nothing (its condition only
    // checks a row).
    bool Schreiben(const std::string& sql, long long iZeilen, const std::string& sKonflikt,
                   const Nachweis& oNachweis, const std::string& sRueck = {},
                   bool bAendert = true) {
        const Schritt schritt{oNachweis, sRueck, bAendert};
        const std::string error = m_SQX.Execute(sql);
        if (!error.empty()) return TrotzFehler(error, schritt);
        return Gefunden(m_SQX.RowsAffected(), iZeilen, sKonflikt, schritt);
    }
    // The same for a write that must find at least one row.
    bool SchreibenMindestensEine(const std::string& sql, const std::string& sKonflikt,
                                 const Nachweis& oNachweis) {
        const Schritt schritt{oNachweis, {}, true};
        const std::string error = m_SQX.Execute(sql);
        if (!error.empty()) return TrotzFehler(error, schritt);
        const long long n = m_SQX.RowsAffected();
        return Gefunden(n, n > 0 ? n : 1, sKonflikt, schritt);
    }
    // An insert of the row with the new key iId in sIdVar, whose statement checks the rest of
    // what it relies on itself. A key that another writer took meanwhile (a row under it that
    // is not this one), and an insert that found nothing to write, run the change again: its
    // reads then see what stands in the way, or it takes the next free key.
    bool Einfuegen(const std::string& sql, const std::string& sTable, const std::string& sIdVar,
                   int iId, const Nachweis& oNachweis) {
        const Schritt schritt{oNachweis, {}, true};
        const std::string error = m_SQX.Execute(sql);
        if (error.empty()) {
            long long n = m_SQX.RowsAffected();
            if (n < 0 && !Zaehlen(oNachweis.sql, n)) return false;
            if (n != 1) return Nochmal();
            m_Schritte.push_back(schritt);
            return true;
        }
        if (Gilt(oNachweis).value_or(false)) return Trotzdem(error, schritt);
        // The key is looked up outside the transaction, whose reads may keep the state of its
        // start on a server.
        Zurueckrollen();
        long long m = -1;
        if (Anzahl(Zaehlung(sTable, sIdVar + "=" + m_SQX.vI(iId)), m).empty() && m > 0)
            return Nochmal();
        m_Fehlschritt = schritt;
        return Fehler(error);
    }

    // The change's log row. It is written when the change ends (Abschliessen): in the
    // transaction where the log table rolls back with it, else after the commit.
    void Protokollieren(const std::string& sAktion, const std::string& sTabelle, int iRecord,
                        const std::string& sWertAlt, const std::string& sWertNeu) {
        m_Log = LogZeile{sAktion, sTabelle, iRecord, sWertAlt, sWertNeu};
    }

    // Writes the log row and commits; the result of the whole change.
    TAenderungsErgebnis Abschliessen(int iId = 0) {
        const bool nachher = m_Log && (!m_bOffen || LogNachher());
        if (m_Log && !nachher) {
            const std::string error = LogSchreiben();
            if (!error.empty()) {
                m_bLogFehler = true;
                Fehler(error);
                return m_Ergebnis;
            }
        }
        if (m_bOffen) {
            m_bOffen = false;
            const std::string error = m_SQX.TransactionCommit();
            // A commit whose answer was lost may have been carried out: the proofs tell.
            if (!error.empty() && !(IsConnectionLostError(error) && Steht() == Stand::Ganz)) {
                Fehler(error);
                return m_Ergebnis;
            }
        }
        if (nachher) {
            const std::string error = LogSchreiben();
            if (!error.empty()) {
                Gespeichert(iId, error, true);
                return m_Ergebnis;
            }
        }
        Gespeichert(iId, m_sTrotzFehler, false);
        return m_Ergebnis;
    }

    bool Konflikt(const std::string& sWas) {
        return Beenden(TAenderungsErgebnis::Art::Konflikt,
                       sWas + " " + kAndererBenutzer + "$$" + kNichtsGespeichert);
    }
    bool Abgelehnt(const std::string& sWarum) {
        return Beenden(TAenderungsErgebnis::Art::Abgelehnt, sWarum);
    }
    bool Fehler(const std::string& sError) {
        return Beenden(TAenderungsErgebnis::Art::Fehler, sError);
    }
    // True for an empty error text; else the change fails with it.
    bool Ok(const std::string& sError) { return sError.empty() || Fehler(sError); }

    // Why the change was not made, or what became of it.
    const TAenderungsErgebnis& Ergebnis() const { return m_Ergebnis; }
    // The attempt ended because another planner took the new key or number (or the insert's
    // own conditions found something the reads did not): the change runs again.
    bool NochmalVersuchen() const { return m_bNochmal; }

    // The change time of every row the change writes: one reading of the clock.
    TDateTime Jetzt() const { return m_dJetzt; }

    // The user name of the change columns.
    std::string Benutzer() {
        TUserLogin* login = m_SQX.UserLogin();
        return StrLeft(login ? login->UserNameForDb() : std::string(), kUserLen);
    }
    // The change columns of a table's rows as this change writes them: "X_Standkorr=...,
    // X_KrzKorr=..." for SET, and the same joined by AND for a condition.
    std::string Korrektur(const std::string& sPrefix, const std::string& sTrenner) {
        return sPrefix + "_Standkorr=" + m_SQX.vD(m_dJetzt) + sTrenner + sPrefix +
               "_KrzKorr=" + m_SQX.vS(Benutzer());
    }

    // The statement that writes a row back as it stands now (sWhere finds it): the undoing of
    // its delete. Empty when the row cannot be read.
    std::string ZeileZurueck(const std::string& sTable, const std::string& sWhere) {
        std::string namen, werte;
        if (!m_SQX.QueryOpen("SELECT * FROM " + sTable + " WHERE " + sWhere).empty()) return {};
        const sqldrv::ResultSet* rs = m_SQX.Query();
        if (rs && !m_SQX.Eof()) {
            for (std::size_t i = 0; i < rs->columns().size(); ++i) {
                namen += (i ? "," : "") + rs->columns()[i].name;
                werte += (i ? "," : "") + Literal(m_SQX, rs->value(static_cast<int>(i)));
            }
        }
        m_SQX.QueryClose();
        if (namen.empty()) return {};
        return "INSERT INTO " + sTable + " (" + namen + ") VALUES (" + werte + ")";
    }

private:
    struct Schritt {
        Nachweis nachweis;
        std::string sRueck;
        bool bAendert = true;
    };
    struct LogZeile {
        std::string sAktion, sTabelle;
        int iRecord = 0;
        std::string sWertAlt, sWertNeu;
    };
    enum class Stand { Nichts, Teil, Ganz, Unbekannt };

    // The count of a Zaehlung query (0 without a row); the read's error text.
    std::string Anzahl(const std::string& sql, long long& n) {
        n = 0;
        return LeseZeilen(m_SQX, sql, [&] { n = m_SQX.gI("anzy"); });
    }

    std::string LogSchreiben() {
        return TSYL(&m_SQX).Write(m_Log->sAktion, m_Log->sTabelle, m_Log->iRecord,
                                  m_Log->sWertAlt, m_Log->sWertNeu);
    }

    // Where the log table cannot undo a row, the log row follows the commit. A table whose
    // engine cannot be asked counts as one that keeps its rows.
    bool LogNachher() {
        bool ja = false;
        return !m_SQX.TableTransactional("SYL_Logging", ja).empty() || !ja;
    }

    // Whether the write a proof describes stands; nothing where the proof cannot be read.
    std::optional<bool> Gilt(const Nachweis& oNachweis) {
        long long m = -1;
        if (!Anzahl(oNachweis.sql, m).empty()) return std::nullopt;
        return m == oNachweis.n;
    }

    // Ends the open transaction, undoing what the engine can.
    void Zurueckrollen() {
        if (!m_bOffen) return;
        m_bOffen = false;
        m_SQX.TransactionRollback();
    }

    // Whether the write found what it must: by the engine's count, or where the engine does not
    // tell, by the proof read back in the transaction.
    bool Gefunden(long long n, long long iZeilen, const std::string& sKonflikt,
                  const Schritt& oSchritt) {
        if (n < 0) {
            long long m = 0;
            if (!Zaehlen(oSchritt.nachweis.sql, m)) return false;
            if (m != oSchritt.nachweis.n) return Konflikt(sKonflikt);
        } else if (n != iZeilen) {
            return Konflikt(sKonflikt);
        }
        m_Schritte.push_back(oSchritt);
        return true;
    }

    // A statement on a table without transactions may have written although it failed (an
    // AFTER trigger that fails leaves the row it was started for): where its proof shows the
    // write, the change goes on and says so at the end. Otherwise the change fails; what became
    // of the statement is looked at once the transaction is over.
    bool TrotzFehler(const std::string& sError, const Schritt& oSchritt) {
        if (!oSchritt.bAendert) return Fehler(sError);
        if (Gilt(oSchritt.nachweis).value_or(false)) return Trotzdem(sError, oSchritt);
        m_Fehlschritt = oSchritt;
        return Fehler(sError);
    }
    // The write stands although its statement failed: the change goes on with it.
    bool Trotzdem(const std::string& sError, const Schritt& oSchritt) {
        m_Schritte.push_back(oSchritt);
        if (m_sTrotzFehler.empty()) m_sTrotzFehler = sError;
        return true;
    }

    // The last attempt's words, when every attempt met another planner's new rows.
    bool Nochmal() {
        m_bNochmal = true;
        return Konflikt(kGleichzeitig);
    }

    // What of the change stands in the database now (outside the transaction, or in it while
    // it is open): each write's proof read again.
    Stand Steht(bool bZuruecknehmen = false) {
        std::vector<const Schritt*> schritte;
        for (const Schritt& s : m_Schritte) schritte.push_back(&s);
        if (m_Fehlschritt) schritte.push_back(&*m_Fehlschritt);
        std::size_t stehen = 0, gezaehlt = 0;
        bool unbekannt = false;
        for (auto it = schritte.rbegin(); it != schritte.rend(); ++it) {
            const Schritt& s = **it;
            if (!s.bAendert) continue;
            ++gezaehlt;
            const std::optional<bool> gilt = Gilt(s.nachweis);
            if (!gilt) {
                unbekannt = true;
                continue;
            }
            if (!*gilt) continue;
            if (bZuruecknehmen && !s.sRueck.empty() && m_SQX.Execute(s.sRueck).empty() &&
                Gilt(s.nachweis) == false)
                continue;
            ++stehen;
        }
        if (unbekannt) return Stand::Unbekannt;
        if (stehen == 0) return Stand::Nichts;
        // Every write the change makes stands (Schritte counts the writes that change rows).
        return stehen == gezaehlt && gezaehlt >= m_nSchritte ? Stand::Ganz : Stand::Teil;
    }

    // The change is in the database: with its log row or without (bOhneLog), and with the
    // error met on the way, if any.
    void Gespeichert(int iId, const std::string& sFehler, bool bOhneLog) {
        TAenderungsErgebnis ok;
        ok.iId = iId;
        ok.dStandkorr = m_dJetzt;
        if (bOhneLog) {
            ok.eArt = TAenderungsErgebnis::Art::NichtProtokolliert;
            ok.sText = MeldungMitDetails(kNichtProtokolliert, sFehler);
        } else if (!sFehler.empty()) {
            ok.eArt = TAenderungsErgebnis::Art::GespeichertMitFehler;
            ok.sText = MeldungMitDetails(kTrotzFehlerGespeichert, sFehler);
        }
        m_Ergebnis = ok;
    }

    bool Beenden(TAenderungsErgebnis::Art eArt, const std::string& sText) {
        Zurueckrollen();
        m_Ergebnis.eArt = eArt;
        m_Ergebnis.sText = sText;
        if (m_bNochmal) return false;
        if (m_bLogFehler) {
            // The change itself was written; only its log row failed.
            switch (Steht()) {
                case Stand::Ganz:
                    Gespeichert(m_Log->iRecord, sText, true);
                    break;
                case Stand::Teil:
                    m_Ergebnis.sText = MeldungMitDetails(kTeilweiseGespeichert, sText);
                    break;
                default:
                    break;
            }
            return false;
        }
        switch (Steht(true)) {
            case Stand::Nichts:
                if (eArt == TAenderungsErgebnis::Art::Fehler && IsConnectionLostError(sText))
                    m_Ergebnis.sText = MeldungMitDetails(kVerbindungNichtsGespeichert, sText);
                break;
            case Stand::Ganz: {
                // The change stands whole although its last step failed: it is stored, and its
                // log row follows.
                if (!m_Log) break;
                const std::string logError = LogSchreiben();
                Gespeichert(m_Log->iRecord, logError.empty() ? sText : logError,
                            !logError.empty());
                break;
            }
            case Stand::Teil:
                m_Ergebnis.eArt = TAenderungsErgebnis::Art::Fehler;
                m_Ergebnis.sText = MeldungMitDetails(kTeilweiseGespeichert, sText);
                break;
            case Stand::Unbekannt:
                break;
        }
        return false;
    }

    // A server that cannot be reached is tried once for the whole change.
    TWiederverbindenEinmal m_Verbinden;
    TSQX& m_SQX;
    const TDateTime m_dJetzt = Now();
    bool m_bOffen = false;
    // The writes that change rows, in all.
    std::size_t m_nSchritte = 1;
    std::vector<Schritt> m_Schritte;
    // The write whose statement failed, which a table without transactions may have kept.
    std::optional<Schritt> m_Fehlschritt;
    std::optional<LogZeile> m_Log;
    bool m_bLogFehler = false;
    bool m_bNochmal = false;
    std::string m_sTrotzFehler;
    TAenderungsErgebnis m_Ergebnis;
};

// Runs a change, and again while another planner took its new key or number at the moment it
// wrote; each run reads afresh what it relies on.
TAenderungsErgebnis MitNeuerNummer(TSQX& sqx,
                                   const std::function<TAenderungsErgebnis(Vorgang&)>& fAenderung) {
    TWiederverbindenEinmal verbinden;
    for (int versuch = 1;; ++versuch) {
        Vorgang v(sqx);
        TAenderungsErgebnis ergebnis = fAenderung(v);
        if (!v.NochmalVersuchen() || versuch >= kVersuche) return ergebnis;
    }
}

// "col=v" for an integer column that may hold NULL where 0 was seen.
std::string GleichI(TSQX& sqx, const std::string& sCol, long long iWert) {
    const std::string eq = sCol + "=" + sqx.vI(iWert);
    return iWert == 0 ? "(" + eq + " OR " + sCol + " IS NULL)" : "(" + eq + ")";
}

// The rules of one sibling group.
std::string GeschwisterBedingung(TSQX& sqx, int iStruktur, int iEbene, int iParent) {
    return GleichI(sqx, "MSR_Nr_Struktur", iStruktur) + " AND " +
           GleichI(sqx, "MSR_Ebene", iEbene) + " AND " + GleichI(sqx, "MSR_MST_IX_Parent", iParent);
}

// The rule still where the planner saw it. Ids come back after a delete, so the id alone could
// name another planner's new rule: level, parent code, code and running number must agree too.
std::string RegelBedingung(TSQX& sqx, const TRegelStand& r) {
    return "(MSR_ID=" + sqx.vI(r.iId) + ") AND " +
           GeschwisterBedingung(sqx, r.iStruktur, r.iEbene, r.iParent) + " AND " +
           GleichI(sqx, "MSR_MST_IX", r.iCode) + " AND " + GleichI(sqx, "MSR_Lfd", r.iLfd);
}

// A rule of code iCode on level iEbene below the code iParent (level 1: below none) of the
// structure the project uses.
std::string PfadRegel(TSQX& sqx, int iEbene, int iCode, int iParent) {
    return "(MSR_Nr_Struktur=1) AND (MSR_Ebene=" + sqx.vI(iEbene) +
           ") AND (MSR_MST_IX=" + sqx.vI(iCode) + ") AND " +
           GleichI(sqx, "MSR_MST_IX_Parent", iEbene == 1 ? 0 : iParent);
}

// Elements named in a message: the first five, then "…".
std::string Aufzaehlung(const std::vector<std::string>& elemente) {
    std::string liste;
    const std::size_t zeigen = std::min<std::size_t>(elemente.size(), 5);
    for (std::size_t i = 0; i < zeigen; ++i) liste += (i ? ", " : "") + elemente[i];
    if (elemente.size() > zeigen) liste += ", …";
    return liste;
}

std::string FilterBedingung(TSQX& sqx, int i4, int i5, int i3) {
    return "(FLT_Ebene=4) AND (FLT_Code=" + sqx.vI(i4) + ") AND (FLT_ErgebnisEbene=5) AND " +
           "(FLT_ErgebnisCode=" + sqx.vI(i5) +
           ") AND (FLT_FilterEbene=3) AND (FLT_FilterCode=" + sqx.vI(i3) + ")";
}

std::string FilterLogText(int i3, int i4, int i5) {
    return std::to_string(i3) + ":" + std::to_string(i4) + ":" + std::to_string(i5);
}

// An amount as a literal that the engine reads back as the very same double: the shortest
// digits that do so. The literal kit's 15 significant digits would store 12.345.678.901.234,56
// as ...234,6, and bounds written with them around an amount from 10^12 on take in another
// planner's change of a cent.
std::string BetragLiteral(TSQX& sqx, double rBetrag) {
    if (!std::isfinite(rBetrag)) return sqx.vR(rBetrag);
    char buf[400];
    const auto format = std::fabs(rBetrag) >= 1e-5 && std::fabs(rBetrag) < 1e17
                            ? std::chars_format::fixed
                            : std::chars_format::general;
    const auto end = std::to_chars(buf, buf + sizeof buf, rBetrag, format);
    if (end.ec != std::errc()) return sqx.vR(rBetrag);
    return std::string(buf, end.ptr);
}

// The amount the planner saw, at the full precision of the stored double: a stored amount within
// half a cent of it is the one seen (an older row may hold a fraction of a cent). The bounds are
// doubles of their own, exact as written; where neighbouring doubles lie further apart than half
// a cent, they are the nearest ones to the amount.
std::string BetragBedingung(TSQX& sqx, double rBetrag) {
    const std::string range = "(PSR_Betrag>=" + BetragLiteral(sqx, rBetrag - 0.005) +
                              " AND PSR_Betrag<=" + BetragLiteral(sqx, rBetrag + 0.005) + ")";
    return rBetrag == 0 ? "(PSR_Betrag IS NULL OR " + range + ")" : range;
}

// The project row as it was loaded: its key and its code exactly as stored.
std::string PsrBedingung(TSQX& sqx, int iPsrId, const std::string& sGespeichert) {
    return "(PSR_ID=" + sqx.vI(iPsrId) + ") AND " + sqx.fTextGleich("PSR_SEN", sGespeichert);
}

// The elements of the project that pass through a rule in any of its places: their number on
// the rule's level is the rule's code, and the number one level up its parent's code. Codes are
// compared by their numbers, so that a stored code with leading zeros counts too. The project is
// planned on structure 1.
bool ElementeDurchRegel(Vorgang& v, const TRegelStand& r, std::vector<std::string>& out) {
    if (r.iStruktur != 1) return true;
    TSQX& sqx = v.SQX();
    return v.Lesen("SELECT PSR_SEN FROM PSR_ProjektStruktur ORDER BY PSR_SEN", [&] {
        const TPsrCode zeile(sqx.gS("PSR_SEN"), 0, 0, "", 0);
        if (zeile.Ebene() >= r.iEbene && zeile.ICode(r.iEbene) == r.iCode &&
            (r.iEbene == 1 || zeile.ICode(r.iEbene - 1) == r.iParent))
            out.push_back(zeile.Code());
    });
}

}  // namespace

bool MeldeAenderung(const TAenderungsErgebnis& oErgebnis) {
    switch (oErgebnis.eArt) {
        case TAenderungsErgebnis::Art::Gespeichert:
            return true;
        case TAenderungsErgebnis::Art::NichtProtokolliert:
        case TAenderungsErgebnis::Art::GespeichertMitFehler:
            ShowWarningText(oErgebnis.sText, kHinweisTitel);
            return true;
        case TAenderungsErgebnis::Art::Fehler: {
            // Whatever the database's reason, the planner learns what became of the change:
            // nothing was stored, unless the text says already what was (a connection lost
            // while the change ran, a change kept in part by tables without transactions).
            const std::string gesagt = MeldungFuerBenutzer(oErgebnis.sText).sText;
            const bool schonGesagt = gesagt.find("gespeichert") != std::string::npos;
            ShowWarningText(
                schonGesagt ? oErgebnis.sText : oErgebnis.sText + "$$Es wurde nichts gespeichert.",
                kFehlerTitel);
            return false;
        }
        default:
            ShowWarningText(oErgebnis.sText, kHinweisTitel);
            return false;
    }
}

TRegelStand RegelStandAus(const TVQRecord_TABLE_MSR_MasterRegeln& oRegel) {
    TRegelStand r;
    r.iId = oRegel.MSR_ID();
    r.iStruktur = oRegel.MSR_Nr_Struktur();
    r.iEbene = oRegel.MSR_Ebene();
    r.iCode = oRegel.MSR_MST_IX();
    r.iParent = oRegel.MSR_MST_IX_Parent();
    r.iLfd = oRegel.MSR_Lfd();
    r.sText = oRegel.MSR_Text();
    return r;
}

// --- master rules -----------------------------------------------------------------------------

TAenderungsErgebnis RegelEinfuegen(TSQX& oSQX, const TRegelStand& oParent, int iMstId, int iCode,
                                   const std::string& sText) {
    return MitNeuerNummer(oSQX, [&](Vorgang& v) {
        if (!v.Beginnen()) return v.Ergebnis();
        const int iEbene = oParent.iEbene + 1;
        // The parent as the planner saw it; its running number does not matter for a child.
        const std::string parentDa =
            "(MSR_ID=" + oSQX.vI(oParent.iId) + ") AND " +
            GeschwisterBedingung(oSQX, oParent.iStruktur, oParent.iEbene, oParent.iParent) +
            " AND " + GleichI(oSQX, "MSR_MST_IX", oParent.iCode);
        bool da = false;
        if (!v.Lesen("SELECT MSR_ID FROM MSR_MasterRegeln WHERE " + parentDa, [&] { da = true; }))
            return v.Ergebnis();
        if (!da) {
            v.Konflikt("Die übergeordnete Regel \"" + oParent.sText + "\" gibt es nicht mehr.");
            return v.Ergebnis();
        }
        // The standard text with the code and the text the rule copies.
        const std::string textDa =
            "(MST_ID=" + oSQX.vI(iMstId) + ") AND (MST_Ebene=" + oSQX.vI(iEbene) +
            ") AND (MST_Code=" + oSQX.vI(iCode) + ") AND " + oSQX.fTextGleich("MST_Text", sText);
        da = false;
        if (!v.Lesen("SELECT MST_ID FROM MST_MasterTexte WHERE " + textDa, [&] { da = true; }))
            return v.Ergebnis();
        if (!da) {
            v.Konflikt("Der Standardtext \"" + sText + "\" wurde gelöscht oder geändert.");
            return v.Ergebnis();
        }

        // The new rule goes behind the last child that the tree reaches (1, 2, 3 ... without
        // gap).
        const std::string geschwister =
            GeschwisterBedingung(oSQX, oParent.iStruktur, iEbene, oParent.iCode);
        std::set<int> lfds;
        bool belegt = false;
        if (!v.Lesen("SELECT MSR_MST_IX, MSR_Lfd FROM MSR_MasterRegeln WHERE " + geschwister, [&] {
                belegt = belegt || oSQX.gI("MSR_MST_IX") == iCode;
                lfds.insert(oSQX.gI("MSR_Lfd"));
            }))
            return v.Ergebnis();
        if (belegt) {
            v.Konflikt("Der Standardtext \"" + sText +
                       "\" ist unter dieser Regel schon als Regel angelegt.");
            return v.Ergebnis();
        }
        int iLfd = 1;
        while (lfds.count(iLfd)) ++iLfd;

        int iId = 0;
        if (!v.Nummer("MSR_MasterRegeln", "MSR_ID", iId)) return v.Ergebnis();
        // The conditions are checked again by the insert itself, so that a server engine whose
        // reads above see an older state cannot let a second rule into the same place.
        const std::string sql =
            "INSERT INTO MSR_MasterRegeln "
            "(MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,"
            "MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID,MSR_Standkorr,MSR_KrzKorr) SELECT " +
            oSQX.vI(iId) + "," + oSQX.vI(oParent.iStruktur) + "," + oSQX.vI(iEbene) + "," +
            oSQX.vI(iCode) + "," + oSQX.vI(iLfd) + "," + oSQX.vS(sText) + "," +
            oSQX.vI(oParent.iCode) + "," + oSQX.vI(30) + "," + oSQX.vI(30) + "," + oSQX.vI(iMstId) +
            "," + oSQX.vD(v.Jetzt()) + "," + oSQX.vS(v.Benutzer()) +
            " FROM MSR_MasterRegeln WHERE " + parentDa +
            " AND EXISTS (SELECT MST_ID FROM MST_MasterTexte WHERE " + textDa + ")" +
            " AND NOT EXISTS (SELECT MSR_ID FROM MSR_MasterRegeln WHERE " + geschwister +
            " AND ((MSR_MST_IX=" + oSQX.vI(iCode) + ") OR (MSR_Lfd=" + oSQX.vI(iLfd) + ")))" +
            (iLfd > 1 ? " AND EXISTS (SELECT MSR_ID FROM MSR_MasterRegeln WHERE " + geschwister +
                            " AND (MSR_Lfd=" + oSQX.vI(iLfd - 1) + "))"
                      : std::string());
        const Nachweis neu{Zaehlung("MSR_MasterRegeln",
                                    "(MSR_ID=" + oSQX.vI(iId) + ") AND " + geschwister +
                                        " AND (MSR_MST_IX=" + oSQX.vI(iCode) + ") AND (MSR_Lfd=" +
                                        oSQX.vI(iLfd) + ") AND " + v.Korrektur("MSR", " AND "))};
        v.Protokollieren("NEW", "MSR_MasterRegeln", iId, "", sText);
        if (!v.Einfuegen(sql, "MSR_MasterRegeln", "MSR_ID", iId, neu)) return v.Ergebnis();
        return v.Abschliessen(iId);
    });
}

TAenderungsErgebnis RegelLoeschen(TSQX& oSQX, const TRegelStand& oRegel) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const std::string weg = "Die Regel \"" + oRegel.sText + "\" wurde gelöscht oder geändert.";
    const std::string regel =
        RegelBedingung(oSQX, oRegel) + " AND " + oSQX.fTextGleich("MSR_Text", oRegel.sText);
    long long n = 0;
    if (!v.Zaehlen(Zaehlung("MSR_MasterRegeln", regel), n)) return v.Ergebnis();
    if (n != 1) {
        v.Konflikt(weg);
        return v.Ergebnis();
    }

    // Amounts of the project on the rule or below it, in any of the rule's places, would be
    // counted for an element that no longer exists. The project is read before the delete, and
    // once more after it: an element added meanwhile by another planner (whose insert needs the
    // rule, now locked or gone) is then seen, and the delete undone.
    const auto imProjekt = [&] {
        std::vector<std::string> elemente;
        if (!ElementeDurchRegel(v, oRegel, elemente)) return true;
        if (elemente.empty()) return false;
        const std::string liste = Aufzaehlung(elemente);
        const bool eines = elemente.size() == 1;
        v.Abgelehnt(
            "Diese Regel kann nicht gelöscht werden, weil sie in der Projektstruktur "
            "verwendet wird (" +
            std::string(eines ? "Element " : "Elemente ") + liste + ").$$Entfernen Sie " +
            (eines ? "das Element" : "die Elemente") + " zuerst aus der Kostenplanung.");
        return true;
    };
    if (imProjekt()) return v.Ergebnis();

    struct Geschwister {
        int iId, iLfd;
    };
    const std::string gruppe =
        GeschwisterBedingung(oSQX, oRegel.iStruktur, oRegel.iEbene, oRegel.iParent);
    std::vector<Geschwister> rest;
    if (!v.Lesen("SELECT MSR_ID, MSR_Lfd FROM MSR_MasterRegeln WHERE " + gruppe +
                     " ORDER BY MSR_Lfd, MSR_ID",
                 [&] {
                     const int id = oSQX.gI("MSR_ID");
                     if (id != oRegel.iId) rest.push_back({id, oSQX.gI("MSR_Lfd")});
                 }))
        return v.Ergebnis();
    std::size_t schritte = 1;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (rest[i].iLfd != static_cast<int>(i) + 1) ++schritte;
    v.Schritte(schritte);

    // Where the table keeps the delete after a rollback, the rule is written back as it was.
    const std::string zurueck = v.ZeileZurueck("MSR_MasterRegeln", regel);
    v.Protokollieren("DEL", "MSR_MasterRegeln", oRegel.iId, oRegel.sText, "");
    if (!v.Schreiben("DELETE FROM MSR_MasterRegeln WHERE " + regel, 1, weg,
                     {Zaehlung("MSR_MasterRegeln", regel), 0}, zurueck))
        return v.Ergebnis();
    if (imProjekt()) return v.Ergebnis();
    // The renumbering sets the running number only, and only where the sibling is still in the
    // group with the number it had a moment ago.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const long long neu = static_cast<long long>(i) + 1;
        const std::string zeile = "(MSR_ID=" + oSQX.vI(rest[i].iId) + ") AND " + gruppe;
        if (!v.Schreiben(
                "UPDATE MSR_MasterRegeln SET MSR_Lfd=" + oSQX.vI(neu) + " WHERE " + zeile +
                    " AND " + GleichI(oSQX, "MSR_Lfd", rest[i].iLfd),
                1, "Die Regeln dieser Ebene wurden geändert.",
                {Zaehlung("MSR_MasterRegeln", zeile + " AND (MSR_Lfd=" + oSQX.vI(neu) + ")")},
                "UPDATE MSR_MasterRegeln SET MSR_Lfd=" + oSQX.vI(rest[i].iLfd) + " WHERE " + zeile +
                    " AND (MSR_Lfd=" + oSQX.vI(neu) + ")",
                rest[i].iLfd != neu))
            return v.Ergebnis();
    }
    return v.Abschliessen(oRegel.iId);
}

TAenderungsErgebnis RegelVerschieben(TSQX& oSQX, const TRegelStand& oRegel,
                                     const TRegelStand& oNachbar) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const std::string geaendert = "Die Regeln dieser Ebene wurden geändert.";
    v.Schritte(2);
    // Each rule takes the other's number; the proof of each is the rule with its new number and
    // this change's time and user. Where the table keeps the first after a rollback, it gets
    // its number, time and user back.
    const auto tausche = [&](const TRegelStand& r, int iNeu) {
        TRegelStand danach = r;
        danach.iLfd = iNeu;
        std::string vorher;
        if (!v.Lesen("SELECT MSR_Standkorr, MSR_KrzKorr FROM MSR_MasterRegeln WHERE " +
                         RegelBedingung(oSQX, r),
                     [&] {
                         const sqldrv::ResultSet* rs = oSQX.Query();
                         vorher = ",MSR_Standkorr=" + Literal(oSQX, rs->value(0)) +
                                  ",MSR_KrzKorr=" + Literal(oSQX, rs->value(1));
                     }))
            return false;
        const std::string neu =
            RegelBedingung(oSQX, danach) + " AND " + v.Korrektur("MSR", " AND ");
        return v.Schreiben("UPDATE MSR_MasterRegeln SET " + v.Korrektur("MSR", ",") +
                               ",MSR_Lfd=" + oSQX.vI(iNeu) + " WHERE " + RegelBedingung(oSQX, r),
                           1, geaendert, {Zaehlung("MSR_MasterRegeln", neu)},
                           vorher.empty() ? std::string()
                                          : "UPDATE MSR_MasterRegeln SET MSR_Lfd=" +
                                                oSQX.vI(r.iLfd) + vorher + " WHERE " + neu);
    };
    v.Protokollieren("MOV", "MSR_MasterRegeln", oRegel.iId, std::to_string(oRegel.iLfd),
                     std::to_string(oNachbar.iLfd));
    if (!tausche(oRegel, oNachbar.iLfd) || !tausche(oNachbar, oRegel.iLfd)) return v.Ergebnis();
    return v.Abschliessen(oRegel.iId);
}

TAenderungsErgebnis KostenartenSpeichern(TSQX& oSQX, const TRegelStand& oRegel, int iAlt1,
                                         int iAlt2, int iNeu1, int iNeu2) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const std::string regel = RegelBedingung(oSQX, oRegel);
    if (!v.Schreiben(
            "UPDATE MSR_MasterRegeln SET " + v.Korrektur("MSR", ",") +
                ",MSR_IX_Kostenart=" + oSQX.vI(iNeu1) + ",MSR_IX_Kostenart2=" + oSQX.vI(iNeu2) +
                " WHERE " + regel + " AND " + GleichI(oSQX, "MSR_IX_Kostenart", iAlt1) + " AND " +
                GleichI(oSQX, "MSR_IX_Kostenart2", iAlt2),
            1, "Die Kostenarten der Regel wurden geändert, oder die Regel wurde gelöscht.",
            {Zaehlung("MSR_MasterRegeln", regel + " AND (MSR_IX_Kostenart=" + oSQX.vI(iNeu1) +
                                              ") AND (MSR_IX_Kostenart2=" + oSQX.vI(iNeu2) +
                                              ") AND " + v.Korrektur("MSR", " AND "))}))
        return v.Ergebnis();
    return v.Abschliessen(oRegel.iId);
}

// --- visibility filter ------------------------------------------------------------------------

TAenderungsErgebnis FilterEinschalten(TSQX& oSQX, int i4, int i5, int i3) {
    return MitNeuerNummer(oSQX, [&](Vorgang& v) {
        if (!v.Beginnen()) return v.Ergebnis();
        int iId = 0;
        if (!v.Nummer("FLT_Filter", "FLT_ID", iId)) return v.Ergebnis();
        // The element must still be in the catalogue (under any level-4 rule of code i4), and
        // not hidden yet.
        const std::string element = "(MSR_Ebene=5) AND (MSR_MST_IX=" + oSQX.vI(i5) +
                                    ") AND (MSR_MST_IX_Parent=" + oSQX.vI(i4) + ")";
        long long n = 0;
        if (!v.Zaehlen(Zaehlung("MSR_MasterRegeln", element), n)) return v.Ergebnis();
        if (n == 0) {
            v.Konflikt("Das Element wurde gelöscht.");
            return v.Ergebnis();
        }
        if (!v.Zaehlen(Zaehlung("FLT_Filter", FilterBedingung(oSQX, i4, i5, i3)), n))
            return v.Ergebnis();
        if (n > 0) {
            v.Konflikt("Die Sichtbarkeit des Elementes wurde geändert.");
            return v.Ergebnis();
        }
        // An element of the project stays in reach: hidden, its row would leave the project
        // page while its amount stays in every sum. Rows are found by their numbers, so that a
        // code stored with leading zeros counts too; the insert below checks the codes this
        // client writes again in the same statement.
        std::vector<std::string> imProjekt;
        if (!v.Lesen("SELECT PSR_SEN FROM PSR_ProjektStruktur ORDER BY PSR_SEN", [&] {
                const TPsrCode zeile(oSQX.gS("PSR_SEN"), 0, 0, "", 0);
                if (zeile.Ebene() == TW260Filter::kEbene && zeile.ICode(3) == i3 &&
                    zeile.ICode(4) == i4 && zeile.ICode(5) == i5)
                    imProjekt.push_back(zeile.Code());
            }))
            return v.Ergebnis();
        if (!imProjekt.empty()) {
            const bool eines = imProjekt.size() == 1;
            v.Abgelehnt((eines ? "Das Element " : "Die Elemente ") + Aufzaehlung(imProjekt) +
                        (eines ? " kann nicht ausgeblendet werden, weil es in der Kostenplanung "
                                 "ist."
                               : " können nicht ausgeblendet werden, weil sie in der "
                                 "Kostenplanung sind.") +
                        "$$Entfernen Sie " + (eines ? "das Element" : "die Elemente") +
                        " zuerst aus der Kostenplanung.");
            return v.Ergebnis();
        }
        const std::string sql =
            std::string("INSERT INTO FLT_Filter ") + "(FLT_ID" + ",FLT_Ebene" + ",FLT_Code" +
            ",FLT_ErgebnisEbene" + ",FLT_ErgebnisCode" + ",FLT_FilterEbene" + ",FLT_FilterCode" +
            ",FLT_Wert" + ",FLT_StandKorr" + ",FLT_KrzKorr" + ") SELECT " + oSQX.vI(iId) + "," +
            oSQX.vI(4) + "," + oSQX.vI(i4) + "," + oSQX.vI(5) + "," + oSQX.vI(i5) + "," +
            oSQX.vI(3) + "," + oSQX.vI(i3) + "," + oSQX.vI(1) + "," + oSQX.vD(v.Jetzt()) + "," +
            oSQX.vS(v.Benutzer()) +
            // One row as the source: the first level-5 rule of these codes, which must still be
            // there (the element stands under every level-4 rule of code i4).
            " FROM MSR_MasterRegeln WHERE MSR_ID=(SELECT MIN(MSR_ID) FROM MSR_MasterRegeln "
            "WHERE " +
            element + ") AND NOT EXISTS (SELECT FLT_ID FROM FLT_Filter WHERE " +
            FilterBedingung(oSQX, i4, i5, i3) +
            ") AND NOT EXISTS (SELECT PSR_ID FROM PSR_ProjektStruktur WHERE PSR_SEN LIKE " +
            oSQX.vS("%.%." + std::to_string(i3) + "." + std::to_string(i4) + "." +
                    std::to_string(i5)) +
            ")";
        v.Protokollieren("NEW", "FLT_Filter", iId, "", FilterLogText(i3, i4, i5));
        if (!v.Einfuegen(sql, "FLT_Filter", "FLT_ID", iId,
                         {Zaehlung("FLT_Filter", "(FLT_ID=" + oSQX.vI(iId) + ") AND " +
                                                     FilterBedingung(oSQX, i4, i5, i3) + " AND " +
                                                     v.Korrektur("FLT", " AND "))}))
            return v.Ergebnis();
        return v.Abschliessen(iId);
    });
}

TAenderungsErgebnis FilterAusschalten(TSQX& oSQX, int i4, int i5, int i3, int iFltId) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const std::string filter = FilterBedingung(oSQX, i4, i5, i3);
    const std::string geaendert = "Die Sichtbarkeit des Elementes wurde geändert.";
    long long n = 0;
    if (!v.Zaehlen(Zaehlung("FLT_Filter", filter), n)) return v.Ergebnis();
    if (n == 0) {
        v.Konflikt(geaendert);
        return v.Ergebnis();
    }
    v.Protokollieren("DEL", "FLT_Filter", iFltId, FilterLogText(i3, i4, i5), "");
    if (!v.SchreibenMindestensEine("DELETE FROM FLT_Filter WHERE " + filter, geaendert,
                                   {Zaehlung("FLT_Filter", filter), 0}))
        return v.Ergebnis();
    return v.Abschliessen(iFltId);
}

// --- standard texts ---------------------------------------------------------------------------

TAenderungsErgebnis StandardTextEinfuegen(TSQX& oSQX, int iStrukt, int iEbene,
                                          const std::string& sText) {
    int iCode = 0;
    TAenderungsErgebnis ergebnis = MitNeuerNummer(oSQX, [&](Vorgang& v) {
        if (!v.Beginnen()) return v.Ergebnis();
        int iId = 0;
        if (!v.Ok(NeueStandardTextNummer(oSQX, iStrukt, iEbene, iCode)) ||
            !v.Nummer("MST_MasterTexte", "MST_ID", iId))
            return v.Ergebnis();
        // The code must still be free when the row is written: the count is read by the insert
        // itself, also where the table is still empty. A code taken meanwhile makes the text
        // take the next one.
        const std::string ebene = "(MST_Nr_Struktur=" + oSQX.vI(iStrukt) +
                                  ") AND (MST_Ebene=" + oSQX.vI(iEbene) +
                                  ") AND (MST_Code=" + oSQX.vI(iCode) + ")";
        v.Protokollieren("NEW", "MST_MasterTexte", iId, "", sText);
        if (!v.Einfuegen(
                "INSERT INTO MST_MasterTexte "
                "(MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text,MST_Standkorr,MST_KrzKorr) "
                "SELECT " +
                    oSQX.vI(iId) + "," + oSQX.vI(iStrukt) + "," + oSQX.vI(iEbene) + "," +
                    oSQX.vI(iCode) + "," + oSQX.vS(sText) + "," + oSQX.vD(v.Jetzt()) + "," +
                    oSQX.vS(v.Benutzer()) +
                    " FROM (SELECT COUNT(*) AS anzy FROM MST_MasterTexte WHERE " + ebene +
                    ") belegt WHERE belegt.anzy=0",
                "MST_MasterTexte", "MST_ID", iId,
                {Zaehlung("MST_MasterTexte", "(MST_ID=" + oSQX.vI(iId) + ") AND " + ebene +
                                                 " AND " + v.Korrektur("MST", " AND "))}))
            return v.Ergebnis();
        return v.Abschliessen(iId);
    });
    if (ergebnis.Ok()) ergebnis.iNummer = iCode;
    return ergebnis;
}

TAenderungsErgebnis StandardTextAendern(TSQX& oSQX, int iId, const std::string& sAlt,
                                        const std::string& sNeu) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const std::string text = "(MST_ID=" + oSQX.vI(iId) + ")";
    v.Protokollieren("CHA", "MST_MasterTexte", iId, sAlt, sNeu);
    if (!v.Schreiben(
            "UPDATE MST_MasterTexte SET MST_Text=" + oSQX.vS(sNeu) +
                ",MST_KrzKorr=" + oSQX.vS(v.Benutzer()) + ",MST_Standkorr=" + oSQX.vD(v.Jetzt()) +
                " WHERE " + text + " AND " + oSQX.fTextGleich("MST_Text", sAlt),
            1, "Der Standardtext \"" + sAlt + "\" wurde geändert oder gelöscht.",
            {Zaehlung("MST_MasterTexte", text + " AND " + oSQX.fTextGleich("MST_Text", sNeu) +
                                             " AND " + v.Korrektur("MST", " AND "))}))
        return v.Ergebnis();
    return v.Abschliessen(iId);
}

TAenderungsErgebnis StandardTextLoeschen(TSQX& oSQX, int iId, const std::string& sText) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const std::string weg = "Der Standardtext \"" + sText + "\" wurde geändert oder gelöscht.";
    const std::string text =
        "(MST_ID=" + oSQX.vI(iId) + ") AND " + oSQX.fTextGleich("MST_Text", sText);
    long long n = 0;
    if (!v.Zaehlen(Zaehlung("MST_MasterTexte", text), n)) return v.Ergebnis();
    if (n != 1) {
        v.Konflikt(weg);
        return v.Ergebnis();
    }
    int iAnzahl = 0;
    if (!v.Ok(ZaehleRegelnZuText(oSQX, iId, iAnzahl))) return v.Ergebnis();
    if (iAnzahl > 0) {
        v.Abgelehnt(
            "Dieser Text kann nicht gelöscht werden, weil er in einer Regel verwendet "
            "wird.");
        return v.Ergebnis();
    }
    v.Protokollieren("DEL", "MST_MasterTexte", iId, sText, "");
    // A rule made from the text in the meantime keeps it.
    if (!v.Schreiben("DELETE FROM MST_MasterTexte WHERE " + text +
                         " AND NOT EXISTS (SELECT MSR_ID FROM MSR_MasterRegeln WHERE "
                         "MSR_MST_ID=" +
                         oSQX.vI(iId) + ")",
                     1,
                     "Der Standardtext \"" + sText + "\" wurde geändert, gelöscht oder verwendet.",
                     {Zaehlung("MST_MasterTexte", text), 0}))
        return v.Ergebnis();
    return v.Abschliessen(iId);
}

// --- project cost structure -------------------------------------------------------------------

TAenderungsErgebnis PsrElementEinfuegen(TSQX& oSQX, const std::string& sSen, double rBetrag) {
    const TPsrCode element(sSen, 0, 0, "", 0);
    const int iEbene = element.Ebene();
    return MitNeuerNummer(oSQX, [&](Vorgang& v) {
        if (!v.Beginnen()) return v.Ergebnis();
        if (iEbene < 1) {
            v.Abgelehnt("Das Element \"" + sSen + "\" hat keinen gültigen Code.");
            return v.Ergebnis();
        }
        // Rows stored in another form (leading zeros) are found by their numbers here; the
        // insert below checks the rows this client writes again in the same statement.
        TElementImWeg imWeg(sSen);
        if (!v.Lesen("SELECT PSR_SEN FROM PSR_ProjektStruktur ORDER BY PSR_SEN",
                     [&] { imWeg.Zeile(TPsrCode(oSQX.gS("PSR_SEN"), 0, 0, "", 0)); }))
            return v.Ergebnis();
        if (imWeg.Selbst()) {
            v.Konflikt("Das Element " + sSen + " ist schon in der Kostenplanung.");
            return v.Ergebnis();
        }
        if (const std::string warum = imWeg.Text(); !warum.empty()) {
            v.Abgelehnt(warum);
            return v.Ergebnis();
        }
        // Every part of the path must still be a rule of the catalogue.
        for (int k = 1; k <= iEbene; ++k) {
            long long n = 0;
            if (!v.Zaehlen(Zaehlung("MSR_MasterRegeln",
                                    PfadRegel(oSQX, k, element.ICode(k), element.ICode(k - 1))),
                           n))
                return v.Ergebnis();
            if (n == 0) {
                v.Konflikt("Das Element " + sSen + " gibt es im Katalog nicht mehr.");
                return v.Ergebnis();
            }
        }
        int iId = 0;
        if (!v.Nummer("PSR_ProjektStruktur", "PSR_ID", iId)) return v.Ergebnis();

        // One statement checks at the write what the element relies on: a rule for every part
        // of its path (the source row is the element's own rule), and no project row on it,
        // above it or below it. Tables that cannot undo a change have no transaction to hold
        // the reads above.
        std::string pfad, codes;
        for (int k = 1; k < iEbene; ++k)
            pfad += " AND EXISTS (SELECT MSR_ID FROM MSR_MasterRegeln WHERE " +
                    PfadRegel(oSQX, k, element.ICode(k), element.ICode(k - 1)) + ")";
        for (int k = 1; k <= iEbene; ++k)
            codes += (k > 1 ? "," : "") + oSQX.vS(element.CodeBisEbene(k));
        const std::string sql =
            "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag,PSR_Standkorr,"
            "PSR_KrzKorr) SELECT " +
            oSQX.vI(iId) + "," + oSQX.vS(sSen) + "," + BetragLiteral(oSQX, rBetrag) + "," +
            oSQX.vD(v.Jetzt()) + "," + oSQX.vS("W260") +
            " FROM MSR_MasterRegeln WHERE MSR_ID=(SELECT MIN(MSR_ID) FROM MSR_MasterRegeln "
            "WHERE " +
            PfadRegel(oSQX, iEbene, element.ICode(iEbene), element.ICode(iEbene - 1)) + ")" + pfad +
            " AND NOT EXISTS (SELECT PSR_ID FROM PSR_ProjektStruktur WHERE PSR_SEN IN (" + codes +
            ") OR PSR_SEN LIKE " + oSQX.vS(element.CodeBisEbene(iEbene) + ".%") + ")";
        v.Protokollieren("NEW", "PSR_ProjektStruktur", iId, "", sSen);
        if (!v.Einfuegen(sql, "PSR_ProjektStruktur", "PSR_ID", iId,
                         {Zaehlung("PSR_ProjektStruktur",
                                   PsrBedingung(oSQX, iId, sSen) +
                                       " AND (PSR_Standkorr=" + oSQX.vD(v.Jetzt()) + ")")}))
            return v.Ergebnis();
        return v.Abschliessen(iId);
    });
}

TElementImWeg::TElementImWeg(const std::string& sSen)
    : m_sSen(sSen), m_oElement(sSen, 0, 0, "", 0) {}

void TElementImWeg::Zeile(const TPsrCode& oZeile) {
    const int ebene = m_oElement.Ebene();
    if (!m_oElement.IstGleichBisEbene(&oZeile, std::min(ebene, oZeile.Ebene()))) return;
    if (oZeile.Ebene() == ebene)
        m_bSelbst = true;
    else if (oZeile.Ebene() < ebene && m_sDarueber.empty())
        m_sDarueber = oZeile.Code();
    else if (oZeile.Ebene() > ebene && m_sDarunter.empty())
        m_sDarunter = oZeile.Code();
}

std::string TElementImWeg::Text() const {
    if (m_sDarueber.empty() && m_sDarunter.empty()) return {};
    const bool darueber = !m_sDarueber.empty();
    return "Das Element " + m_sSen +
           " kann nicht in die Kostenplanung aufgenommen werden, weil das Element " +
           (darueber ? m_sDarueber + " darüber" : m_sDarunter + " darunter") +
           " schon in der Kostenplanung ist.";
}

TAenderungsErgebnis PsrBetragAendern(TSQX& oSQX, int iPsrId, const std::string& sGespeichert,
                                     double rAlt, double rNeu) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const std::string zeile = PsrBedingung(oSQX, iPsrId, sGespeichert);
    if (!v.Schreiben(
            "UPDATE PSR_ProjektStruktur SET PSR_Betrag=" + BetragLiteral(oSQX, rNeu) + " WHERE " +
                zeile + " AND " + BetragBedingung(oSQX, rAlt),
            1,
            "Der Betrag des Elementes " + sGespeichert +
                " wurde geändert, oder das Element wurde aus der Kostenplanung "
                "entfernt.",
            {Zaehlung("PSR_ProjektStruktur", zeile + " AND " + BetragBedingung(oSQX, rNeu))}))
        return v.Ergebnis();
    return v.Abschliessen(iPsrId);
}

TAenderungsErgebnis PsrElementEntfernen(TSQX& oSQX, int iPsrId, const std::string& sGespeichert) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const std::string weg =
        "Das Element " + sGespeichert + " wurde aus der Kostenplanung entfernt.";
    const std::string zeile = PsrBedingung(oSQX, iPsrId, sGespeichert);
    long long n = 0;
    if (!v.Zaehlen(Zaehlung("PSR_ProjektStruktur", zeile), n)) return v.Ergebnis();
    if (n != 1) {
        v.Konflikt(weg);
        return v.Ergebnis();
    }
    v.Protokollieren("DEL", "PSR_ProjektStruktur", iPsrId, sGespeichert, "");
    if (!v.Schreiben("DELETE FROM PSR_ProjektStruktur WHERE " + zeile, 1, weg,
                     {Zaehlung("PSR_ProjektStruktur", zeile), 0}))
        return v.Ergebnis();
    return v.Abschliessen(iPsrId);
}

}  // namespace vq

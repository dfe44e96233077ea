#include "pas_W260_Aenderung.h"

#include <algorithm>
#include <functional>
#include <set>

#include "cmod_Meldung.h"
#include "cmod_SYL.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "dab_W260_MSR.h"
#include "pas_W260_Abfragen.h"
#include "pas_W260_Psr.h"

namespace vq {

namespace {

const char* const kFehlerTitel = "Es ist ein Fehler aufgetreten:";
const char* const kHinweisTitel = "Warnung";
const char* const kNichtsGespeichert = "Es wurde nichts gespeichert; die Anzeige wird neu geladen.";
const char* const kAndererBenutzer = "Ein anderer Benutzer hat die Daten inzwischen geändert.";
constexpr int kUserLen = 20;

// What a write should have done, as a count that a query gives once it is done: read back where
// the engine does not tell how many rows a statement changed, and after a failed log row to see
// whether the change stood (tables that cannot undo a change keep it).
struct Nachweis {
    std::string sql;  // SELECT COUNT(*) AS anzy FROM ... WHERE ...
    long long n = 1;
};

std::string Zaehlung(const std::string& sTable, const std::string& sWhere) {
    return "SELECT COUNT(*) AS anzy FROM " + sTable + " WHERE " + sWhere;
}

// One change as a whole: the transaction, the statements with their checks, the log row and the
// commit. The first step that fails rolls everything back and keeps the result that says why;
// an object left without Abschliessen rolls back too.
class Vorgang {
public:
    explicit Vorgang(TSQX& sqx) : m_SQX(sqx) {}
    ~Vorgang() {
        if (m_bOffen) m_SQX.TransactionRollback();
    }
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
    // number, the proof is read back instead.
    bool Schreiben(const std::string& sql, long long iZeilen, const std::string& sKonflikt,
                   const Nachweis& oNachweis) {
        const std::string error = m_SQX.Execute(sql);
        if (!error.empty()) return Fehler(error);
        return Gefunden(m_SQX.RowsAffected(), iZeilen, sKonflikt, oNachweis);
    }
    // The same for a write that must find at least one row.
    bool SchreibenMindestensEine(const std::string& sql, const std::string& sKonflikt,
                                 const Nachweis& oNachweis) {
        const std::string error = m_SQX.Execute(sql);
        if (!error.empty()) return Fehler(error);
        const long long n = m_SQX.RowsAffected();
        return Gefunden(n, n > 0 ? n : 1, sKonflikt, oNachweis);
    }
    // An insert of the row with the key iId in sIdVar: a key that another writer took meanwhile
    // is another user's change, not a failure of the database.
    bool Einfuegen(const std::string& sql, const std::string& sTable, const std::string& sIdVar,
                   int iId, const std::string& sKonflikt, const Nachweis& oNachweis) {
        const std::string error = m_SQX.Execute(sql);
        if (error.empty()) return Gefunden(m_SQX.RowsAffected(), 1, sKonflikt, oNachweis);
        long long n = 0;
        if (IsDuplicateKeyError(error) ||
            (Anzahl(Zaehlung(sTable, sIdVar + "=" + m_SQX.vI(iId)), n).empty() && n > 0))
            return Konflikt(sKonflikt);
        return Fehler(error);
    }

    // The log row of the change. Where it cannot be written, nothing of the change is kept, or,
    // on tables that keep a change whatever happens, the change is said to be stored unlogged.
    bool Protokoll(const std::string& sAktion, const std::string& sTabelle, int iRecord,
                   const std::string& sWertAlt, const std::string& sWertNeu) {
        const std::string error =
            TSYL(&m_SQX).Write(sAktion, sTabelle, iRecord, sWertAlt, sWertNeu);
        if (error.empty()) return true;
        Fehler(error);
        // Rolled back: what still holds was kept by the table itself.
        bool stehtNoch = !m_Nachweise.empty();
        for (const Nachweis& n : m_Nachweise) {
            long long m = -1;
            stehtNoch = stehtNoch && Anzahl(n.sql, m).empty() && m == n.n;
        }
        if (stehtNoch) {
            m_Ergebnis.eArt = TAenderungsErgebnis::Art::NichtProtokolliert;
            m_Ergebnis.sText = error;
            m_Ergebnis.iId = iRecord;
            m_Ergebnis.dStandkorr = m_dJetzt;
        }
        return false;
    }

    TAenderungsErgebnis Abschliessen(int iId = 0) {
        if (m_bOffen) {
            m_bOffen = false;
            const std::string error = m_SQX.TransactionCommit();
            if (!error.empty()) {
                Fehler(error);
                return m_Ergebnis;
            }
        }
        TAenderungsErgebnis ok;
        ok.iId = iId;
        ok.dStandkorr = m_dJetzt;
        return ok;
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

    // Why the change was not made.
    const TAenderungsErgebnis& Ergebnis() const { return m_Ergebnis; }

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

private:
    // The count of a Zaehlung query (0 without a row); the read's error text.
    std::string Anzahl(const std::string& sql, long long& n) {
        n = 0;
        return LeseZeilen(m_SQX, sql, [&] { n = m_SQX.gI("anzy"); });
    }

    // Whether the write found what it must: by the engine's count, or where the engine does not
    // tell, by the proof read back in the transaction.
    bool Gefunden(long long n, long long iZeilen, const std::string& sKonflikt,
                  const Nachweis& oNachweis) {
        if (n < 0) {
            long long m = 0;
            if (!Zaehlen(oNachweis.sql, m)) return false;
            if (m != oNachweis.n) return Konflikt(sKonflikt);
        } else if (n != iZeilen) {
            return Konflikt(sKonflikt);
        }
        m_Nachweise.push_back(oNachweis);
        return true;
    }

    bool Beenden(TAenderungsErgebnis::Art eArt, const std::string& sText) {
        if (m_bOffen) {
            m_bOffen = false;
            m_SQX.TransactionRollback();
        }
        m_Ergebnis.eArt = eArt;
        m_Ergebnis.sText = sText;
        return false;
    }

    TSQX& m_SQX;
    const TDateTime m_dJetzt = Now();
    bool m_bOffen = false;
    std::vector<Nachweis> m_Nachweise;
    TAenderungsErgebnis m_Ergebnis;
};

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

std::string FilterBedingung(TSQX& sqx, int i4, int i5, int i3) {
    return "(FLT_Ebene=4) AND (FLT_Code=" + sqx.vI(i4) + ") AND (FLT_ErgebnisEbene=5) AND " +
           "(FLT_ErgebnisCode=" + sqx.vI(i5) +
           ") AND (FLT_FilterEbene=3) AND (FLT_FilterCode=" + sqx.vI(i3) + ")";
}

std::string FilterLogText(int i3, int i4, int i5) {
    return std::to_string(i3) + ":" + std::to_string(i4) + ":" + std::to_string(i5);
}

// The amounts are kept to the cent: a stored amount within half a cent is the one seen.
std::string BetragBedingung(TSQX& sqx, double rBetrag) {
    const std::string range = "(PSR_Betrag>=" + sqx.vR(rBetrag - 0.005) +
                              " AND PSR_Betrag<=" + sqx.vR(rBetrag + 0.005) + ")";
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
            ShowWarningText(oErgebnis.sText +
                                "$$Die Änderung ist gespeichert, aber nicht im Aktions-Log "
                                "vermerkt.",
                            kHinweisTitel);
            return true;
        case TAenderungsErgebnis::Art::Fehler: {
            // Whatever the database's reason, the planner learns what became of the change:
            // nothing was stored, unless the reason's own words say it already (a connection
            // lost after the change had written to tables that keep what they got, say).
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
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const int iEbene = oParent.iEbene + 1;
    // The parent as the planner saw it; its running number does not matter for a child.
    const std::string parentDa =
        "(MSR_ID=" + oSQX.vI(oParent.iId) + ") AND " +
        GeschwisterBedingung(oSQX, oParent.iStruktur, oParent.iEbene, oParent.iParent) + " AND " +
        GleichI(oSQX, "MSR_MST_IX", oParent.iCode);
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

    // The new rule goes behind the last child that the tree reaches (1, 2, 3 ... without gap).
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
        oSQX.vI(iCode) + "," + oSQX.vI(iLfd) + "," + oSQX.vS(sText) + "," + oSQX.vI(oParent.iCode) +
        "," + oSQX.vI(30) + "," + oSQX.vI(30) + "," + oSQX.vI(iMstId) + "," + oSQX.vD(v.Jetzt()) +
        "," + oSQX.vS(v.Benutzer()) + " FROM MSR_MasterRegeln WHERE " + parentDa +
        " AND EXISTS (SELECT MST_ID FROM MST_MasterTexte WHERE " + textDa + ")" +
        " AND NOT EXISTS (SELECT MSR_ID FROM MSR_MasterRegeln WHERE " + geschwister +
        " AND ((MSR_MST_IX=" + oSQX.vI(iCode) + ") OR (MSR_Lfd=" + oSQX.vI(iLfd) + ")))" +
        (iLfd > 1 ? " AND EXISTS (SELECT MSR_ID FROM MSR_MasterRegeln WHERE " + geschwister +
                        " AND (MSR_Lfd=" + oSQX.vI(iLfd - 1) + "))"
                  : std::string());
    const Nachweis neu{Zaehlung("MSR_MasterRegeln", "(MSR_ID=" + oSQX.vI(iId) + ") AND " +
                                                        geschwister +
                                                        " AND (MSR_MST_IX=" + oSQX.vI(iCode) +
                                                        ") AND (MSR_Lfd=" + oSQX.vI(iLfd) + ")")};
    if (!v.Einfuegen(sql, "MSR_MasterRegeln", "MSR_ID", iId,
                     "Unter der Regel \"" + oParent.sText +
                         "\" wurden inzwischen Regeln angelegt oder gelöscht.",
                     neu) ||
        !v.Protokoll("NEW", "MSR_MasterRegeln", iId, "", sText))
        return v.Ergebnis();
    return v.Abschliessen(iId);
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
    // counted for an element that no longer exists. Where the change runs in a transaction the
    // project is read after the delete: an element added meanwhile by another planner (whose
    // insert needs the rule, now locked or gone) is then seen, and the delete undone.
    const auto imProjekt = [&] {
        std::vector<std::string> elemente;
        if (!ElementeDurchRegel(v, oRegel, elemente)) return true;
        if (elemente.empty()) return false;
        std::string liste;
        const std::size_t zeigen = std::min<std::size_t>(elemente.size(), 5);
        for (std::size_t i = 0; i < zeigen; ++i) liste += (i ? ", " : "") + elemente[i];
        if (elemente.size() > zeigen) liste += ", …";
        const bool eines = elemente.size() == 1;
        v.Abgelehnt(
            "Diese Regel kann nicht gelöscht werden, weil sie in der Projektstruktur "
            "verwendet wird (" +
            std::string(eines ? "Element " : "Elemente ") + liste + ").$$Entfernen Sie " +
            (eines ? "das Element" : "die Elemente") + " zuerst aus der Kostenplanung.");
        return true;
    };
    if (!v.InTransaktion() && imProjekt()) return v.Ergebnis();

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

    if (!v.Schreiben("DELETE FROM MSR_MasterRegeln WHERE " + regel, 1, weg,
                     {Zaehlung("MSR_MasterRegeln", regel), 0}))
        return v.Ergebnis();
    if (v.InTransaktion() && imProjekt()) return v.Ergebnis();
    // The renumbering sets the running number only, and only where the sibling is still in the
    // group with the number it had a moment ago.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const long long neu = static_cast<long long>(i) + 1;
        const std::string zeile = "(MSR_ID=" + oSQX.vI(rest[i].iId) + ") AND " + gruppe;
        if (!v.Schreiben(
                "UPDATE MSR_MasterRegeln SET MSR_Lfd=" + oSQX.vI(neu) + " WHERE " + zeile +
                    " AND " + GleichI(oSQX, "MSR_Lfd", rest[i].iLfd),
                1, "Die Regeln dieser Ebene wurden geändert.",
                {Zaehlung("MSR_MasterRegeln", zeile + " AND (MSR_Lfd=" + oSQX.vI(neu) + ")")}))
            return v.Ergebnis();
    }
    if (!v.Protokoll("DEL", "MSR_MasterRegeln", oRegel.iId, oRegel.sText, "")) return v.Ergebnis();
    return v.Abschliessen(oRegel.iId);
}

TAenderungsErgebnis RegelVerschieben(TSQX& oSQX, const TRegelStand& oRegel,
                                     const TRegelStand& oNachbar) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const std::string geaendert = "Die Regeln dieser Ebene wurden geändert.";
    // Each rule takes the other's number; the proof of each is the rule with its new number and
    // this change's time and user.
    const auto tausche = [&](const TRegelStand& r, int iNeu) {
        TRegelStand danach = r;
        danach.iLfd = iNeu;
        return v.Schreiben("UPDATE MSR_MasterRegeln SET " + v.Korrektur("MSR", ",") +
                               ",MSR_Lfd=" + oSQX.vI(iNeu) + " WHERE " + RegelBedingung(oSQX, r),
                           1, geaendert,
                           {Zaehlung("MSR_MasterRegeln", RegelBedingung(oSQX, danach) + " AND " +
                                                             v.Korrektur("MSR", " AND "))});
    };
    if (!tausche(oRegel, oNachbar.iLfd) || !tausche(oNachbar, oRegel.iLfd) ||
        !v.Protokoll("MOV", "MSR_MasterRegeln", oRegel.iId, std::to_string(oRegel.iLfd),
                     std::to_string(oNachbar.iLfd)))
        return v.Ergebnis();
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
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    int iId = 0;
    if (!v.Nummer("FLT_Filter", "FLT_ID", iId)) return v.Ergebnis();
    const std::string sql =
        std::string("INSERT INTO FLT_Filter ") + "(FLT_ID" + ",FLT_Ebene" + ",FLT_Code" +
        ",FLT_ErgebnisEbene" + ",FLT_ErgebnisCode" + ",FLT_FilterEbene" + ",FLT_FilterCode" +
        ",FLT_Wert" + ",FLT_StandKorr" + ",FLT_KrzKorr" + ") SELECT " + oSQX.vI(iId) + "," +
        oSQX.vI(4) + "," + oSQX.vI(i4) + "," + oSQX.vI(5) + "," + oSQX.vI(i5) + "," + oSQX.vI(3) +
        "," + oSQX.vI(i3) + "," + oSQX.vI(1) + "," + oSQX.vD(v.Jetzt()) + "," +
        oSQX.vS(v.Benutzer()) +
        // One row as the source: the first level-5 rule of these codes, which must still be
        // there (the element stands under every level-4 rule of code i4).
        " FROM MSR_MasterRegeln WHERE MSR_ID=(SELECT MIN(MSR_ID) FROM MSR_MasterRegeln WHERE "
        "(MSR_Ebene=5) AND (MSR_MST_IX=" +
        oSQX.vI(i5) + ") AND (MSR_MST_IX_Parent=" + oSQX.vI(i4) +
        ")) AND NOT EXISTS (SELECT FLT_ID FROM FLT_Filter WHERE " +
        FilterBedingung(oSQX, i4, i5, i3) + ")";
    if (!v.Einfuegen(sql, "FLT_Filter", "FLT_ID", iId,
                     "Die Sichtbarkeit des Elementes wurde geändert, oder das Element wurde "
                     "gelöscht.",
                     {Zaehlung("FLT_Filter", "(FLT_ID=" + oSQX.vI(iId) + ") AND " +
                                                 FilterBedingung(oSQX, i4, i5, i3))}) ||
        !v.Protokoll("NEW", "FLT_Filter", iId, "", FilterLogText(i3, i4, i5)))
        return v.Ergebnis();
    return v.Abschliessen(iId);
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
    if (!v.SchreibenMindestensEine("DELETE FROM FLT_Filter WHERE " + filter, geaendert,
                                   {Zaehlung("FLT_Filter", filter), 0}) ||
        !v.Protokoll("DEL", "FLT_Filter", iFltId, FilterLogText(i3, i4, i5), ""))
        return v.Ergebnis();
    return v.Abschliessen(iFltId);
}

// --- standard texts ---------------------------------------------------------------------------

TAenderungsErgebnis StandardTextEinfuegen(TSQX& oSQX, int iStrukt, int iEbene,
                                          const std::string& sText) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    int iCode = 0, iId = 0;
    if (!v.Ok(NeueStandardTextNummer(oSQX, iStrukt, iEbene, iCode)) ||
        !v.Nummer("MST_MasterTexte", "MST_ID", iId))
        return v.Ergebnis();
    // The code must still be free when the row is written: the count is read by the insert
    // itself, also where the table is still empty.
    const std::string ebene = "(MST_Nr_Struktur=" + oSQX.vI(iStrukt) +
                              ") AND (MST_Ebene=" + oSQX.vI(iEbene) +
                              ") AND (MST_Code=" + oSQX.vI(iCode) + ")";
    if (!v.Einfuegen(
            "INSERT INTO MST_MasterTexte "
            "(MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text,MST_Standkorr,MST_KrzKorr) "
            "SELECT " +
                oSQX.vI(iId) + "," + oSQX.vI(iStrukt) + "," + oSQX.vI(iEbene) + "," +
                oSQX.vI(iCode) + "," + oSQX.vS(sText) + "," + oSQX.vD(v.Jetzt()) + "," +
                oSQX.vS(v.Benutzer()) +
                " FROM (SELECT COUNT(*) AS anzy FROM MST_MasterTexte WHERE " + ebene +
                ") belegt WHERE belegt.anzy=0",
            "MST_MasterTexte", "MST_ID", iId, "Die Standardtexte dieser Ebene wurden geändert.",
            {Zaehlung("MST_MasterTexte", "(MST_ID=" + oSQX.vI(iId) + ") AND " + ebene)}) ||
        !v.Protokoll("NEW", "MST_MasterTexte", iId, "", sText))
        return v.Ergebnis();
    TAenderungsErgebnis ergebnis = v.Abschliessen(iId);
    if (ergebnis.Ok()) ergebnis.iNummer = iCode;
    return ergebnis;
}

TAenderungsErgebnis StandardTextAendern(TSQX& oSQX, int iId, const std::string& sAlt,
                                        const std::string& sNeu) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const std::string text = "(MST_ID=" + oSQX.vI(iId) + ")";
    if (!v.Schreiben(
            "UPDATE MST_MasterTexte SET MST_Text=" + oSQX.vS(sNeu) +
                ",MST_KrzKorr=" + oSQX.vS(v.Benutzer()) + ",MST_Standkorr=" + oSQX.vD(v.Jetzt()) +
                " WHERE " + text + " AND " + oSQX.fTextGleich("MST_Text", sAlt),
            1, "Der Standardtext \"" + sAlt + "\" wurde geändert oder gelöscht.",
            {Zaehlung("MST_MasterTexte", text + " AND " + oSQX.fTextGleich("MST_Text", sNeu) +
                                             " AND " + v.Korrektur("MST", " AND "))}) ||
        !v.Protokoll("CHA", "MST_MasterTexte", iId, sAlt, sNeu))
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
    // A rule made from the text in the meantime keeps it.
    if (!v.Schreiben("DELETE FROM MST_MasterTexte WHERE " + text +
                         " AND NOT EXISTS (SELECT MSR_ID FROM MSR_MasterRegeln WHERE "
                         "MSR_MST_ID=" +
                         oSQX.vI(iId) + ")",
                     1,
                     "Der Standardtext \"" + sText + "\" wurde geändert, gelöscht oder verwendet.",
                     {Zaehlung("MST_MasterTexte", text), 0}) ||
        !v.Protokoll("DEL", "MST_MasterTexte", iId, sText, ""))
        return v.Ergebnis();
    return v.Abschliessen(iId);
}

// --- project cost structure -------------------------------------------------------------------

TAenderungsErgebnis PsrElementEinfuegen(TSQX& oSQX, const std::string& sSen, double rBetrag) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const TPsrCode element(sSen, 0, 0, "", 0);
    const int iEbene = element.Ebene();
    if (iEbene < 1) {
        v.Abgelehnt("Das Element \"" + sSen + "\" hat keinen gültigen Code.");
        return v.Ergebnis();
    }
    // Rows stored in another form (leading zeros) are found by their numbers here; the insert
    // below checks the rows this client writes again in the same statement.
    std::string darueber, darunter;
    bool selbst = false;
    if (!v.Lesen("SELECT PSR_SEN FROM PSR_ProjektStruktur ORDER BY PSR_SEN", [&] {
            const TPsrCode zeile(oSQX.gS("PSR_SEN"), 0, 0, "", 0);
            if (!element.IstGleichBisEbene(&zeile, std::min(iEbene, zeile.Ebene()))) return;
            if (zeile.Ebene() == iEbene)
                selbst = true;
            else if (zeile.Ebene() < iEbene && darueber.empty())
                darueber = zeile.Code();
            else if (zeile.Ebene() > iEbene && darunter.empty())
                darunter = zeile.Code();
        }))
        return v.Ergebnis();
    if (selbst) {
        v.Konflikt("Das Element " + sSen + " ist schon in der Kostenplanung.");
        return v.Ergebnis();
    }
    // An element and elements above or below it are never planned together: their amounts
    // would be counted twice.
    if (!darueber.empty() || !darunter.empty()) {
        v.Abgelehnt("Das Element " + sSen +
                    " kann nicht in die Kostenplanung aufgenommen werden, weil das Element " +
                    (darueber.empty() ? darunter + " darunter" : darueber + " darüber") +
                    " schon in der Kostenplanung ist.");
        return v.Ergebnis();
    }
    int iId = 0;
    if (!v.Nummer("PSR_ProjektStruktur", "PSR_ID", iId)) return v.Ergebnis();

    // One statement checks at the write what the element relies on: a rule for every part of
    // its path (the source row is the element's own rule), and no project row on it, above it
    // or below it. Tables that cannot undo a change have no transaction to hold the reads above.
    std::string pfad, codes;
    for (int k = 1; k < iEbene; ++k)
        pfad += " AND EXISTS (SELECT MSR_ID FROM MSR_MasterRegeln WHERE " +
                PfadRegel(oSQX, k, element.ICode(k), element.ICode(k - 1)) + ")";
    for (int k = 1; k <= iEbene; ++k)
        codes += (k > 1 ? "," : "") + oSQX.vS(element.CodeBisEbene(k));
    const std::string sql =
        "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag,PSR_Standkorr,PSR_KrzKorr)"
        " SELECT " +
        oSQX.vI(iId) + "," + oSQX.vS(sSen) + "," + oSQX.vR(rBetrag) + "," + oSQX.vD(v.Jetzt()) +
        "," + oSQX.vS("W260") +
        " FROM MSR_MasterRegeln WHERE MSR_ID=(SELECT MIN(MSR_ID) FROM MSR_MasterRegeln WHERE " +
        PfadRegel(oSQX, iEbene, element.ICode(iEbene), element.ICode(iEbene - 1)) + ")" + pfad +
        " AND NOT EXISTS (SELECT PSR_ID FROM PSR_ProjektStruktur WHERE PSR_SEN IN (" + codes +
        ") OR PSR_SEN LIKE " + oSQX.vS(element.CodeBisEbene(iEbene) + ".%") + ")";
    if (!v.Einfuegen(sql, "PSR_ProjektStruktur", "PSR_ID", iId,
                     "Das Element " + sSen +
                         " gibt es im Katalog nicht mehr, oder die Kostenplanung wurde an ihm "
                         "geändert.",
                     {Zaehlung("PSR_ProjektStruktur", PsrBedingung(oSQX, iId, sSen))}) ||
        !v.Protokoll("NEW", "PSR_ProjektStruktur", iId, "", sSen))
        return v.Ergebnis();
    return v.Abschliessen(iId);
}

TAenderungsErgebnis PsrBetragAendern(TSQX& oSQX, int iPsrId, const std::string& sGespeichert,
                                     double rAlt, double rNeu) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const std::string zeile = PsrBedingung(oSQX, iPsrId, sGespeichert);
    if (!v.Schreiben(
            "UPDATE PSR_ProjektStruktur SET PSR_Betrag=" + oSQX.vR(rNeu) + " WHERE " + zeile +
                " AND " + BetragBedingung(oSQX, rAlt),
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
    if (!v.Schreiben("DELETE FROM PSR_ProjektStruktur WHERE " + zeile, 1, weg,
                     {Zaehlung("PSR_ProjektStruktur", zeile), 0}) ||
        !v.Protokoll("DEL", "PSR_ProjektStruktur", iPsrId, sGespeichert, ""))
        return v.Ergebnis();
    return v.Abschliessen(iPsrId);
}

}  // namespace vq

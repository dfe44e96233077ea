#include "pas_W260_Aenderung.h"

#include <algorithm>
#include <functional>
#include <set>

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

    // Reads the rows of a query: fRow is called on each current row. A query or a row that
    // cannot be read fails the change.
    bool Lesen(const std::string& sql, const std::function<void()>& fRow) {
        return Ok(LeseZeilen(m_SQX, sql, fRow));
    }

    // The next number of a column, read in the transaction (NaechsteNummer).
    bool Nummer(const std::string& sTable, const std::string& sVar, int& iNummer) {
        return Ok(NaechsteNummer(m_SQX, sTable, sVar, "", iNummer));
    }

    // Runs a write that must find exactly iZeilen rows (where the engine tells): another
    // number means that another user changed them, and nothing of the change is kept.
    bool Schreiben(const std::string& sql, long long iZeilen, const std::string& sKonflikt) {
        const std::string error = m_SQX.Execute(sql);
        if (!error.empty()) return Fehler(error);
        const long long n = m_SQX.RowsAffected();
        if (n >= 0 && n != iZeilen) return Konflikt(sKonflikt);
        return true;
    }
    // The same for a write that must find at least one row.
    bool SchreibenMindestensEine(const std::string& sql, const std::string& sKonflikt) {
        const std::string error = m_SQX.Execute(sql);
        if (!error.empty()) return Fehler(error);
        if (m_SQX.RowsAffected() == 0) return Konflikt(sKonflikt);
        return true;
    }

    bool Protokoll(const std::string& sAktion, const std::string& sTabelle, int iRecord,
                   const std::string& sWertAlt, const std::string& sWertNeu) {
        return Ok(TSYL(&m_SQX).Write(sAktion, sTabelle, iRecord, sWertAlt, sWertNeu));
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

private:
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
    TAenderungsErgebnis m_Ergebnis;
};

// "col=v" for an integer column that may hold NULL where 0 was seen.
std::string GleichI(TSQX& sqx, const std::string& sCol, int iWert) {
    const std::string eq = sCol + "=" + sqx.vI(iWert);
    return iWert == 0 ? "(" + eq + " OR " + sCol + " IS NULL)" : eq;
}

// The rule still where the planner saw it.
std::string RegelBedingung(TSQX& sqx, const TRegelStand& r) {
    return "(MSR_ID=" + sqx.vI(r.iId) + ") AND (MSR_Nr_Struktur=" + sqx.vI(r.iStruktur) +
           ") AND (MSR_Ebene=" + sqx.vI(r.iEbene) +
           ") AND (MSR_MST_IX_Parent=" + sqx.vI(r.iParent) + ") AND (MSR_Lfd=" + sqx.vI(r.iLfd) +
           ")";
}

// The rules of one sibling group.
std::string GeschwisterBedingung(TSQX& sqx, int iStruktur, int iEbene, int iParent) {
    return "(MSR_Nr_Struktur=" + sqx.vI(iStruktur) + ") AND (MSR_Ebene=" + sqx.vI(iEbene) +
           ") AND (MSR_MST_IX_Parent=" + sqx.vI(iParent) + ")";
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

}  // namespace

bool MeldeAenderung(const TAenderungsErgebnis& oErgebnis) {
    switch (oErgebnis.eArt) {
        case TAenderungsErgebnis::Art::Gespeichert:
            return true;
        case TAenderungsErgebnis::Art::Fehler:
            ShowWarningText(oErgebnis.sText, kFehlerTitel);
            return false;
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
    const std::string parentDa = "(MSR_ID=" + oSQX.vI(oParent.iId) +
                                 ") AND (MSR_Nr_Struktur=" + oSQX.vI(oParent.iStruktur) +
                                 ") AND (MSR_Ebene=" + oSQX.vI(oParent.iEbene) +
                                 ") AND (MSR_MST_IX=" + oSQX.vI(oParent.iCode) + ")";
    bool da = false;
    if (!v.Lesen("SELECT MSR_ID FROM MSR_MasterRegeln WHERE " + parentDa, [&] { da = true; }))
        return v.Ergebnis();
    if (!da) {
        v.Konflikt("Die übergeordnete Regel \"" + oParent.sText + "\" gibt es nicht mehr.");
        return v.Ergebnis();
    }
    da = false;
    if (!v.Lesen("SELECT MST_ID FROM MST_MasterTexte WHERE (MST_ID=" + oSQX.vI(iMstId) +
                     ") AND (MST_Ebene=" + oSQX.vI(iEbene) + ") AND (MST_Code=" + oSQX.vI(iCode) +
                     ")",
                 [&] { da = true; }))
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
        " AND NOT EXISTS (SELECT MSR_ID FROM MSR_MasterRegeln WHERE " + geschwister +
        " AND ((MSR_MST_IX=" + oSQX.vI(iCode) + ") OR (MSR_Lfd=" + oSQX.vI(iLfd) + ")))" +
        (iLfd > 1 ? " AND EXISTS (SELECT MSR_ID FROM MSR_MasterRegeln WHERE " + geschwister +
                        " AND (MSR_Lfd=" + oSQX.vI(iLfd - 1) + "))"
                  : std::string());
    if (!v.Schreiben(sql, 1,
                     "Unter der Regel \"" + oParent.sText +
                         "\" wurden inzwischen Regeln angelegt oder gelöscht."))
        return v.Ergebnis();
    if (!v.Protokoll("NEW", "MSR_MasterRegeln", iId, "", sText)) return v.Ergebnis();
    return v.Abschliessen(iId);
}

TAenderungsErgebnis RegelLoeschen(TSQX& oSQX, const TRegelStand& oRegel, const std::string& sSen) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const std::string weg = "Die Regel \"" + oRegel.sText + "\" wurde gelöscht oder verschoben.";
    bool da = false;
    if (!v.Lesen("SELECT MSR_ID FROM MSR_MasterRegeln WHERE " + RegelBedingung(oSQX, oRegel),
                 [&] { da = true; }))
        return v.Ergebnis();
    if (!da) {
        v.Konflikt(weg);
        return v.Ergebnis();
    }

    // Amounts of the project on the rule or below it would be counted for an element that no
    // longer exists.
    const TPsrCode element(sSen, 0, 0, "", 0);
    std::string imProjekt;
    if (!v.Lesen("SELECT PSR_SEN FROM PSR_ProjektStruktur ORDER BY PSR_SEN", [&] {
            const TPsrCode zeile(oSQX.gS("PSR_SEN"), 0, 0, "", 0);
            if (imProjekt.empty() && zeile.Ebene() >= element.Ebene() &&
                element.IstGleichBisEbene(&zeile, element.Ebene()))
                imProjekt = zeile.Code();
        }))
        return v.Ergebnis();
    if (!imProjekt.empty()) {
        v.Abgelehnt(
            "Diese Regel kann nicht gelöscht werden, weil sie in der Projektstruktur "
            "verwendet wird (Element " +
            imProjekt + ").$$Entfernen Sie das Element zuerst aus der Kostenplanung.");
        return v.Ergebnis();
    }

    struct Geschwister {
        int iId, iLfd;
    };
    std::vector<Geschwister> rest;
    if (!v.Lesen("SELECT MSR_ID, MSR_Lfd FROM MSR_MasterRegeln WHERE " +
                     GeschwisterBedingung(oSQX, oRegel.iStruktur, oRegel.iEbene, oRegel.iParent) +
                     " ORDER BY MSR_Lfd, MSR_ID",
                 [&] {
                     const int id = oSQX.gI("MSR_ID");
                     if (id != oRegel.iId) rest.push_back({id, oSQX.gI("MSR_Lfd")});
                 }))
        return v.Ergebnis();

    if (!v.Schreiben("DELETE FROM MSR_MasterRegeln WHERE " + RegelBedingung(oSQX, oRegel), 1, weg))
        return v.Ergebnis();
    // The renumbering sets the running number only, and only where the sibling still has the
    // number it had a moment ago.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (!v.Schreiben("UPDATE MSR_MasterRegeln SET MSR_Lfd=" +
                             oSQX.vI(static_cast<long long>(i) + 1) + " WHERE (MSR_ID=" +
                             oSQX.vI(rest[i].iId) + ") AND (MSR_Lfd=" + oSQX.vI(rest[i].iLfd) + ")",
                         1, "Die Regeln dieser Ebene wurden geändert."))
            return v.Ergebnis();
    }
    if (!v.Protokoll("DEL", "MSR_MasterRegeln", oRegel.iId, oRegel.sText, "")) return v.Ergebnis();
    return v.Abschliessen(oRegel.iId);
}

TAenderungsErgebnis RegelVerschieben(TSQX& oSQX, const TRegelStand& oRegel,
                                     const TRegelStand& oNachbar) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const std::string korrektur =
        "MSR_Standkorr=" + oSQX.vD(v.Jetzt()) + ",MSR_KrzKorr=" + oSQX.vS(v.Benutzer());
    const std::string geaendert = "Die Regeln dieser Ebene wurden geändert.";
    if (!v.Schreiben("UPDATE MSR_MasterRegeln SET " + korrektur + ",MSR_Lfd=" +
                         oSQX.vI(oNachbar.iLfd) + " WHERE " + RegelBedingung(oSQX, oRegel),
                     1, geaendert) ||
        !v.Schreiben("UPDATE MSR_MasterRegeln SET " + korrektur + ",MSR_Lfd=" +
                         oSQX.vI(oRegel.iLfd) + " WHERE " + RegelBedingung(oSQX, oNachbar),
                     1, geaendert) ||
        !v.Protokoll("MOV", "MSR_MasterRegeln", oRegel.iId, std::to_string(oRegel.iLfd),
                     std::to_string(oNachbar.iLfd)))
        return v.Ergebnis();
    return v.Abschliessen(oRegel.iId);
}

TAenderungsErgebnis KostenartenSpeichern(TSQX& oSQX, int iRegelId, int iAlt1, int iAlt2, int iNeu1,
                                         int iNeu2) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    if (!v.Schreiben(
            "UPDATE MSR_MasterRegeln SET MSR_Standkorr=" + oSQX.vD(v.Jetzt()) +
                ",MSR_KrzKorr=" + oSQX.vS(v.Benutzer()) + ",MSR_IX_Kostenart=" + oSQX.vI(iNeu1) +
                ",MSR_IX_Kostenart2=" + oSQX.vI(iNeu2) + " WHERE (MSR_ID=" + oSQX.vI(iRegelId) +
                ") AND " + GleichI(oSQX, "MSR_IX_Kostenart", iAlt1) + " AND " +
                GleichI(oSQX, "MSR_IX_Kostenart2", iAlt2),
            1, "Die Kostenarten der Regel wurden geändert, oder die Regel wurde gelöscht."))
        return v.Ergebnis();
    return v.Abschliessen(iRegelId);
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
        // One row as the source: the first rule of these codes, which must still be there.
        " FROM MSR_MasterRegeln WHERE MSR_ID=(SELECT MIN(MSR_ID) FROM MSR_MasterRegeln WHERE "
        "(MSR_MST_IX=" +
        oSQX.vI(i5) + ") AND (MSR_MST_IX_Parent=" + oSQX.vI(i4) +
        ")) AND NOT EXISTS (SELECT FLT_ID FROM FLT_Filter WHERE " +
        FilterBedingung(oSQX, i4, i5, i3) + ")";
    if (!v.Schreiben(sql, 1,
                     "Die Sichtbarkeit des Elementes wurde geändert, oder das Element wurde "
                     "gelöscht.") ||
        !v.Protokoll("NEW", "FLT_Filter", iId, "", FilterLogText(i3, i4, i5)))
        return v.Ergebnis();
    return v.Abschliessen(iId);
}

TAenderungsErgebnis FilterAusschalten(TSQX& oSQX, int i4, int i5, int i3, int iFltId) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    if (!v.SchreibenMindestensEine(
            std::string("DELETE FROM FLT_Filter WHERE ") + FilterBedingung(oSQX, i4, i5, i3),
            "Die Sichtbarkeit des Elementes wurde geändert.") ||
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
    if (!v.Schreiben(
            "INSERT INTO MST_MasterTexte "
            "(MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text,MST_Standkorr,MST_KrzKorr) "
            "VALUES (" +
                oSQX.vI(iId) + "," + oSQX.vI(iStrukt) + "," + oSQX.vI(iEbene) + "," +
                oSQX.vI(iCode) + "," + oSQX.vS(sText) + "," + oSQX.vD(v.Jetzt()) + "," +
                oSQX.vS(v.Benutzer()) + ")",
            1, "Die Standardtexte dieser Ebene wurden geändert.") ||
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
    if (!v.Schreiben("UPDATE MST_MasterTexte SET MST_Text=" + oSQX.vS(sNeu) +
                         ",MST_KrzKorr=" + oSQX.vS(v.Benutzer()) +
                         ",MST_Standkorr=" + oSQX.vD(v.Jetzt()) + " WHERE (MST_ID=" + oSQX.vI(iId) +
                         ") AND (MST_Text=" + oSQX.vS(sAlt) + ")",
                     1, "Der Standardtext \"" + sAlt + "\" wurde geändert oder gelöscht.") ||
        !v.Protokoll("CHA", "MST_MasterTexte", iId, sAlt, sNeu))
        return v.Ergebnis();
    return v.Abschliessen(iId);
}

TAenderungsErgebnis StandardTextLoeschen(TSQX& oSQX, int iId, const std::string& sText) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    int iAnzahl = 0;
    if (!v.Lesen("SELECT COUNT(*) as anzy FROM MSR_MasterRegeln WHERE MSR_MST_ID=" + oSQX.vI(iId),
                 [&] { iAnzahl = oSQX.gI("anzy"); }))
        return v.Ergebnis();
    if (iAnzahl > 0) {
        v.Abgelehnt(
            "Dieser Text kann nicht gelöscht werden, weil er in einer Regel verwendet "
            "wird.");
        return v.Ergebnis();
    }
    // A rule made from the text in the meantime keeps it.
    if (!v.Schreiben("DELETE FROM MST_MasterTexte WHERE (MST_ID=" + oSQX.vI(iId) +
                         ") AND NOT EXISTS (SELECT MSR_ID FROM MSR_MasterRegeln WHERE "
                         "MSR_MST_ID=" +
                         oSQX.vI(iId) + ")",
                     1, "Der Standardtext \"" + sText + "\" wurde gelöscht oder verwendet.") ||
        !v.Protokoll("DEL", "MST_MasterTexte", iId, sText, ""))
        return v.Ergebnis();
    return v.Abschliessen(iId);
}

// --- project cost structure -------------------------------------------------------------------

TAenderungsErgebnis PsrElementEinfuegen(TSQX& oSQX, const std::string& sSen, double rBetrag,
                                        const std::vector<int>& iRegelIds) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    const TPsrCode element(sSen, 0, 0, "", 0);
    std::string belegt;
    if (!v.Lesen("SELECT PSR_SEN FROM PSR_ProjektStruktur ORDER BY PSR_SEN", [&] {
            const TPsrCode zeile(oSQX.gS("PSR_SEN"), 0, 0, "", 0);
            if (belegt.empty() &&
                element.IstGleichBisEbene(&zeile, std::min(element.Ebene(), zeile.Ebene())))
                belegt = zeile.Code();
        }))
        return v.Ergebnis();
    if (!belegt.empty()) {
        v.Konflikt(belegt == sSen ? "Das Element " + sSen + " ist schon in der Kostenplanung."
                                  : "Das Element " + belegt +
                                        " darüber oder darunter ist in der Kostenplanung.");
        return v.Ergebnis();
    }
    int iId = 0;
    if (!v.Nummer("PSR_ProjektStruktur", "PSR_ID", iId)) return v.Ergebnis();

    // The element's rule is the source row; its ancestors' rules must be there too, and the
    // element must still be free when the row is written.
    std::string ids;
    for (int id : iRegelIds) ids += (ids.empty() ? "" : ",") + oSQX.vI(id);
    const int iRegel = iRegelIds.empty() ? 0 : iRegelIds.front();
    const std::string sql =
        "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag,PSR_Standkorr,PSR_KrzKorr)"
        " SELECT " +
        oSQX.vI(iId) + "," + oSQX.vS(sSen) + "," + oSQX.vR(rBetrag) + "," + oSQX.vD(v.Jetzt()) +
        "," + oSQX.vS("W260") + " FROM MSR_MasterRegeln WHERE (MSR_ID=" + oSQX.vI(iRegel) + ")" +
        (iRegelIds.size() > 1 ? " AND (SELECT COUNT(*) FROM MSR_MasterRegeln WHERE MSR_ID IN (" +
                                    ids + "))=" + oSQX.vI(static_cast<long long>(iRegelIds.size()))
                              : std::string()) +
        " AND NOT EXISTS (SELECT PSR_ID FROM PSR_ProjektStruktur WHERE PSR_SEN=" + oSQX.vS(sSen) +
        ")";
    if (!v.Schreiben(sql, 1, "Das Element " + sSen + " gibt es im Katalog nicht mehr.") ||
        !v.Protokoll("NEW", "PSR_ProjektStruktur", iId, "", sSen))
        return v.Ergebnis();
    return v.Abschliessen(iId);
}

TAenderungsErgebnis PsrBetragAendern(TSQX& oSQX, int iPsrId, const std::string& sSen, double rAlt,
                                     double rNeu) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    if (!v.Schreiben("UPDATE PSR_ProjektStruktur SET PSR_Betrag=" + oSQX.vR(rNeu) +
                         " WHERE (PSR_ID=" + oSQX.vI(iPsrId) + ") AND (PSR_SEN=" + oSQX.vS(sSen) +
                         ") AND " + BetragBedingung(oSQX, rAlt),
                     1,
                     "Der Betrag des Elementes " + sSen +
                         " wurde geändert, oder das Element wurde aus der Kostenplanung "
                         "entfernt."))
        return v.Ergebnis();
    return v.Abschliessen(iPsrId);
}

TAenderungsErgebnis PsrElementEntfernen(TSQX& oSQX, int iPsrId, const std::string& sSen) {
    Vorgang v(oSQX);
    if (!v.Beginnen()) return v.Ergebnis();
    if (!v.Schreiben("DELETE FROM PSR_ProjektStruktur WHERE (PSR_ID=" + oSQX.vI(iPsrId) +
                         ") AND (PSR_SEN=" + oSQX.vS(sSen) + ")",
                     1, "Das Element " + sSen + " wurde aus der Kostenplanung entfernt.") ||
        !v.Protokoll("DEL", "PSR_ProjektStruktur", iPsrId, sSen, ""))
        return v.Ergebnis();
    return v.Abschliessen(iPsrId);
}

}  // namespace vq

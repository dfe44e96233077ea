#include "pas_W260_Aenderung.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>

#include "cmod_Meldung.h"
#include "cmod_date.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_VQ_SQX.h"
#include "dab_W260_MSR.h"
#include "dab_W260_PSR.h"
#include "dede_VQ_odv.h"
#include "pas_W260_Abfragen.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Geschwister.h"
#include "pas_W260_Gespeichert.h"
#include "pas_W260_Psr.h"
#include "pas_W260_Vorgang.h"

namespace vq {

namespace {

const char* const kFehlerTitel = "Es ist ein Fehler aufgetreten:";
const char* const kHinweisTitel = "Warnung";
const char* const kMSR = "MSR_MasterRegeln";
const char* const kMST = "MST_MasterTexte";
const char* const kFLT = "FLT_Filter";
const char* const kPSR = "PSR_ProjektStruktur";
const char* const kGruppeGeaendert = "Die Regeln dieser Ebene wurden geändert.";
const char* const kSichtbarkeitGeaendert = "Die Sichtbarkeit des Elementes wurde geändert.";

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
// name another planner's new rule: level, parent code and code must agree too.
std::string RegelDa(TSQX& sqx, const TRegelStand& r) {
    return "(MSR_ID=" + sqx.vI(r.iId) + ") AND " +
           GeschwisterBedingung(sqx, r.iStruktur, r.iEbene, r.iParent) + " AND " +
           GleichI(sqx, "MSR_MST_IX", r.iCode);
}

// Whether a change time read in a change is the one the planner saw, both as the pages read
// them: as stored, to the millisecond (a change writes whole seconds, as every engine stores
// them, and tells the time its rows are read back with), so that another planner's row made
// anew a second later is not the one seen; one that reads as no date (none, a date of zero, a
// day up to 1900-01-08) matches one that reads so too.
bool StandGesehen(TDateTime dGelesen, TDateTime dGesehen) {
    if (!IsDateSet(dGelesen) || !IsDateSet(dGesehen))
        return !IsDateSet(dGelesen) && !IsDateSet(dGesehen);
    return DecodeDateTime(dGelesen) == DecodeDateTime(dGesehen);
}

// Whether a rule read in a change is the one the planner saw, whatever its running number: its
// key, place, code and text, and the change time and user it was loaded with, each as the trees
// read them. A rule deleted and made anew meanwhile by another planner may come back under the
// same id, place and text, but with their stamp; a renumbering stamps no rule.
bool RegelWieGesehen(const TRegelStand& gelesen, const TRegelStand& gesehen) {
    return gelesen.iId == gesehen.iId && gelesen.iStruktur == gesehen.iStruktur &&
           gelesen.iEbene == gesehen.iEbene && gelesen.iParent == gesehen.iParent &&
           gelesen.iCode == gesehen.iCode && gelesen.sText == gesehen.sText &&
           StandGesehen(gelesen.dStandkorr, gesehen.dStandkorr) &&
           gelesen.sKrzKorr == gesehen.sKrzKorr;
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

std::string FilterLogText(int i3, int i4, int i5) {
    return std::to_string(i3) + ":" + std::to_string(i4) + ":" + std::to_string(i5);
}

// The amount a change wrote itself, as the engine may hold it: within half a cent of it (the
// engine's own number), so that the change can tell its write from another one. The bounds are
// doubles of their own, exact as written; where neighbouring doubles lie further apart than half
// a cent, they are the nearest ones to the amount. A stored amount the change relies on is named
// by its stored literal instead (TZeileWieGespeichert), never by a reading of it.
std::string BetragBedingung(TSQX& sqx, double rBetrag) {
    const std::string range = "(PSR_Betrag>=" + GenauesLiteral(sqx, rBetrag - 0.005) +
                              " AND PSR_Betrag<=" + GenauesLiteral(sqx, rBetrag + 0.005) + ")";
    return rBetrag == 0 ? "(PSR_Betrag IS NULL OR " + range + ")" : range;
}

// The project row as it was loaded: its key and its code exactly as stored.
std::string PsrBedingung(TSQX& sqx, int iPsrId, const std::string& sGespeichert) {
    return "(PSR_ID=" + sqx.vI(iPsrId) + ") AND " + sqx.fTextGleich("PSR_SEN", sGespeichert);
}

// A write's own condition finds project rows by their code as text (a LIKE that catches the
// codes this client writes). Rows read before it whose code names no element, and that contain
// that text, are no reason to refuse: each is taken out of the condition by its key and code.
class TOhneElementAusser {
public:
    explicit TOhneElementAusser(std::string sText) : m_sText(std::move(sText)) {}
    void Zeile(TSQX& sqx, int iPsrId, const std::string& sGespeichert,
               const TElementCode& oElement) {
        if (!oElement.IstElement() && sGespeichert.find(m_sText) != std::string::npos)
            m_sAusser += " AND NOT (" + PsrBedingung(sqx, iPsrId, sGespeichert) + ")";
    }
    // " AND NOT (...)" for each such row; empty without them.
    const std::string& Bedingung() const { return m_sAusser; }

private:
    std::string m_sText;
    std::string m_sAusser;
};

// The elements of the project that pass through a rule in any of its places: their number on
// the rule's level is the rule's code, and the number one level up its parent's code. Codes are
// compared by their numbers, so that a stored code with leading zeros counts too; a code that
// names no element (TElementCode) passes through no rule. The project is planned on structure 1.
// Read as committed now: the rule is held already, and a new project row through it holds the
// rule while it is written.
bool ElementeDurchRegel(TVorgang& v, const TRegelStand& r, std::vector<std::string>& out) {
    if (r.iStruktur != 1) return true;
    TSQX& sqx = v.SQX();
    return v.Lesen("SELECT PSR_SEN FROM PSR_ProjektStruktur ORDER BY PSR_SEN", [&] {
        const std::string sen = sqx.gS("PSR_SEN");
        const TElementCode zeile(sen);
        if (zeile.Ebene() >= r.iEbene && zeile.Zahl(r.iEbene) == r.iCode &&
            (r.iEbene == 1 || zeile.Zahl(r.iEbene - 1) == r.iParent))
            out.push_back(sen);
    });
}

// A rule of a sibling group as the changes read it: its key and code, its running number as the
// trees read it (none as 0), and the whole row as stored (its conditions and its undo).
struct TGeschwister {
    TRegelStand stand;                 // as the trees read it
    TZeileWieGespeichert gespeichert;  // as it is stored
    // The running number as stored, as a literal ("NULL" for none).
    std::string Lfd() const { return gespeichert.Literal("MSR_Lfd"); }
};

// Reads a sibling group in the order the trees show it: each rule read as the trees read it,
// ordered by the trees' own TW260Geschwister. Where the rows lock, the group is held until the
// change ends, so that no other change of the group gets between the read and the writes: by a
// read of the keys alone, which the group's index answers by itself and so locks the group's
// rows only, however large the group (a read of whole rows may make the server scan, and lock,
// the table); the rows are then read as they are committed.
bool GruppeLesen(TVorgang& v, int iStruktur, int iEbene, int iParent,
                 std::vector<TGeschwister>& out) {
    TSQX& sqx = v.SQX();
    out.clear();
    const std::string gruppe = GeschwisterBedingung(sqx, iStruktur, iEbene, iParent);
    if (v.SperrtZeilen() &&
        !v.Lesen("SELECT MSR_ID FROM MSR_MasterRegeln WHERE " + gruppe + v.Sperrend(), [] {}))
        return false;
    std::vector<TGeschwister> gelesen;
    TW260Geschwister reihe;
    std::optional<TVQRowReader> leser;
    if (!v.Lesen("SELECT * FROM MSR_MasterRegeln WHERE " + gruppe, [&] {
            if (!leser) leser.emplace(sqx, TVQRecord_TABLE_MSR_MasterRegeln::Class());
            TVQRecord_TABLE_MSR_MasterRegeln regel;
            regel.FillFromRow(*leser);
            reihe.Hinzufuegen(regel);
            TGeschwister& g = gelesen.emplace_back();
            g.stand = RegelStandAus(regel);
            g.gespeichert = TZeileWieGespeichert::Aus(sqx);
        }))
        return false;
    reihe.Ordnen();
    // One group: its level and parent code are those of every rule read.
    for (const int i : reihe.Alle()) out.push_back(std::move(gelesen[static_cast<std::size_t>(i)]));
    return true;
}

// A project row as a change reads it, found by its key and its code as stored: as the page
// reads it (psr, and its amount as the page reads it) and as it is stored (its conditions and
// its undo). Where rows lock, the read holds the row until the change ends.
struct TPsrGelesen {
    bool bDa = false;
    TVQRecord_TABLE_PSR_ProjektStruktur psr;
    TBetrag betrag;
    TZeileWieGespeichert gespeichert;
};

// False when the read failed (the change has ended).
bool PsrZeileLesen(TVorgang& v, int iPsrId, const std::string& sGespeichert, TPsrGelesen& out) {
    TSQX& sqx = v.SQX();
    std::optional<TVQRowReader> leser;
    return v.Lesen("SELECT * FROM PSR_ProjektStruktur WHERE " +
                       PsrBedingung(sqx, iPsrId, sGespeichert) + v.Sperrend(),
                   [&] {
                       out.bDa = true;
                       if (!leser) leser.emplace(sqx, TVQRecord_TABLE_PSR_ProjektStruktur::Class());
                       out.psr.FillFromRow(*leser);
                       out.betrag = leser->ReadBetrag(3);  // PSR_Betrag
                       out.gespeichert = TZeileWieGespeichert::Aus(sqx);
                   });
}

}  // namespace

bool MeldeAenderung(const TAenderungsErgebnis& oErgebnis) {
    switch (oErgebnis.eArt) {
        case TAenderungsErgebnis::Art::Gespeichert:
            return true;
        case TAenderungsErgebnis::Art::NichtProtokolliert:
            ShowWarningText(oErgebnis.sText, kHinweisTitel);
            return true;
        case TAenderungsErgebnis::Art::Fehler:
        case TAenderungsErgebnis::Art::Ungewiss:
        case TAenderungsErgebnis::Art::Teilweise:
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
    r.dStandkorr = oRegel.MSR_Standkorr();
    r.sKrzKorr = oRegel.MSR_KrzKorr();
    return r;
}

// --- master rules -----------------------------------------------------------------------------

TAenderungsErgebnis RegelEinfuegen(TSQX& oSQX, const TRegelStand& oParent, int iMstId, int iCode,
                                   const std::string& sText) {
    return TVorgang::Ausfuehren(oSQX, {{kMST}, {kMSR}}, [&](TVorgang& v, int) {
        if (!v.Beginnen()) return v.Ergebnis();
        const int iEbene = oParent.iEbene + 1;
        // The group first, as every write of a group reads it: where rows lock, a delete that
        // renumbers it, or another new rule, waits or is waited for, and the new rule takes the
        // number behind the last one that stands.
        std::vector<TGeschwister> gruppe;
        if (!GruppeLesen(v, oParent.iStruktur, iEbene, oParent.iCode, gruppe)) return v.Ergebnis();
        // The parent as the planner saw it; its running number does not matter for a child.
        const std::string parentDa = RegelDa(oSQX, oParent);
        bool da = false;
        if (!v.Lesen("SELECT MSR_ID FROM MSR_MasterRegeln WHERE " + parentDa, [&] { da = true; }))
            return v.Ergebnis();
        if (!da)
            return v.Konflikt("Die übergeordnete Regel \"" + oParent.sText +
                              "\" gibt es nicht mehr.");
        // The standard text with the code and the text the rule copies.
        const std::string textDa =
            "(MST_ID=" + oSQX.vI(iMstId) + ") AND (MST_Ebene=" + oSQX.vI(iEbene) +
            ") AND (MST_Code=" + oSQX.vI(iCode) + ") AND " + oSQX.fTextGleich("MST_Text", sText);
        da = false;
        if (!v.Lesen("SELECT MST_ID FROM MST_MasterTexte WHERE " + textDa, [&] { da = true; }))
            return v.Ergebnis();
        if (!da)
            return v.Konflikt("Der Standardtext \"" + sText + "\" wurde gelöscht oder geändert.");

        // The new rule goes behind the parent's last child, whatever gaps the numbers have.
        int iLfd = 1;
        for (const TGeschwister& g : gruppe) {
            if (g.stand.iCode == iCode)
                return v.Konflikt("Der Standardtext \"" + sText +
                                  "\" ist unter dieser Regel schon als Regel angelegt.");
            iLfd = std::max(iLfd, g.stand.iLfd + 1);
        }
        int iId = 0;
        if (!v.Nummer(kMSR, "MSR_ID", iId)) return v.Ergebnis();

        const std::string geschwister =
            GeschwisterBedingung(oSQX, oParent.iStruktur, iEbene, oParent.iCode);
        const TWerte neu = TWerte()("MSR_ID", oSQX.vI(iId))(
            "MSR_Nr_Struktur", oSQX.vI(oParent.iStruktur))("MSR_Ebene", oSQX.vI(iEbene))(
            "MSR_MST_IX", oSQX.vI(iCode))("MSR_Lfd", oSQX.vI(iLfd))("MSR_Text", oSQX.vS(sText))(
            "MSR_MST_IX_Parent", oSQX.vI(oParent.iCode))("MSR_IX_Kostenart", oSQX.vI(30))(
            "MSR_IX_Kostenart2", oSQX.vI(30))("MSR_MST_ID", oSQX.vI(iMstId))(
            "MSR_Standkorr", oSQX.vD(v.Jetzt()))("MSR_KrzKorr", oSQX.vS(v.Benutzer()));
        const std::string eigen = "(MSR_ID=" + oSQX.vI(iId) + ") AND " + geschwister +
                                  " AND (MSR_MST_IX=" + oSQX.vI(iCode) +
                                  ") AND (MSR_Lfd=" + oSQX.vI(iLfd) + ") AND " +
                                  v.Korrektur("MSR").Zuweisungen(" AND ");
        // Where the tables are not locked, the insert checks its conditions again itself, so
        // that an engine whose reads above do not hold cannot let a second rule into the same
        // place.
        v.Einfuegen(kMSR, neu,
                    "MSR_MasterRegeln WHERE " + parentDa +
                        " AND EXISTS (SELECT MST_ID FROM MST_MasterTexte WHERE " + textDa + ")" +
                        " AND NOT EXISTS (SELECT MSR_ID FROM MSR_MasterRegeln WHERE " +
                        geschwister + " AND ((MSR_MST_IX=" + oSQX.vI(iCode) +
                        ") OR (MSR_Lfd>=" + oSQX.vI(iLfd) + ")))",
                    eigen, "MSR_ID", iId);
        v.Protokollieren("NEW", kMSR, iId, "", sText);
        return v.Abschliessen(iId);
    });
}

TAenderungsErgebnis RegelLoeschen(TSQX& oSQX, const TRegelStand& oRegel) {
    return TVorgang::Ausfuehren(oSQX, {{kPSR}, {kMSR}}, [&](TVorgang& v, int) {
        if (!v.Beginnen()) return v.Ergebnis();
        // The group first: where rows lock, its read holds the rule and its siblings until the
        // change ends. A new project row through the rule holds the rule while it is written,
        // so the project read below sees every one that got in before, and none gets in after.
        std::vector<TGeschwister> gruppe;
        if (!GruppeLesen(v, oRegel.iStruktur, oRegel.iEbene, oRegel.iParent, gruppe))
            return v.Ergebnis();

        // Amounts of the project on the rule or below it, in any of the rule's places, would be
        // counted for an element that no longer exists.
        std::vector<std::string> elemente;
        if (!ElementeDurchRegel(v, oRegel, elemente)) return v.Ergebnis();
        if (!elemente.empty()) {
            const bool eines = elemente.size() == 1;
            return v.Abgelehnt(
                "Diese Regel kann nicht gelöscht werden, weil sie in der Projektstruktur "
                "verwendet wird (" +
                std::string(eines ? "Element " : "Elemente ") + Aufzaehlung(elemente) +
                ").$$Entfernen Sie " + (eines ? "das Element" : "die Elemente") +
                " zuerst aus der Kostenplanung.");
        }

        // What the planner deletes is the rule as they saw it; another planner's renumbering
        // may have moved it meanwhile. It is named by what is stored, as it was read.
        const std::string weg = "Die Regel \"" + oRegel.sText + "\" wurde gelöscht oder geändert.";
        const TGeschwister* regel = nullptr;
        for (const TGeschwister& g : gruppe)
            if (g.stand.iId == oRegel.iId) regel = &g;
        if (!regel || !RegelWieGesehen(regel->stand, oRegel)) return v.Konflikt(weg);
        if (!v.Loeschen(kMSR,
                        regel->gespeichert.Gleich(
                            oSQX, {"MSR_ID", "MSR_Nr_Struktur", "MSR_Ebene", "MSR_MST_IX_Parent",
                                   "MSR_MST_IX", "MSR_Text", "MSR_Standkorr", "MSR_KrzKorr"}),
                        weg, 1, &regel->gespeichert))
            return v.Ergebnis();
        // The rest is numbered 1, 2, 3 ... in the order the trees show it (the running number
        // only), each sibling only where it still has the number it had a moment ago.
        const std::string geschwister =
            GeschwisterBedingung(oSQX, oRegel.iStruktur, oRegel.iEbene, oRegel.iParent);
        int neu = 0;
        std::vector<TNummer> nummern;
        for (const TGeschwister& g : gruppe) {
            if (g.stand.iId == oRegel.iId) continue;
            ++neu;
            if (g.Lfd() == oSQX.vI(neu)) continue;
            nummern.push_back({g.stand.iId, g.Lfd(), neu});
        }
        if (!v.Nummerieren(kMSR, geschwister, nummern, "MSR_Lfd", kGruppeGeaendert))
            return v.Ergebnis();
        v.Protokollieren("DEL", kMSR, oRegel.iId, oRegel.sText, "");
        return v.Abschliessen(oRegel.iId);
    });
}

TAenderungsErgebnis RegelVerschieben(TSQX& oSQX, const TRegelStand& oRegel,
                                     const TRegelStand& oNachbar) {
    return TVorgang::Ausfuehren(oSQX, {{}, {kMSR}}, [&](TVorgang& v, int) {
        if (!v.Beginnen()) return v.Ergebnis();
        std::vector<TGeschwister> reihe;
        if (!GruppeLesen(v, oRegel.iStruktur, oRegel.iEbene, oRegel.iParent, reihe))
            return v.Ergebnis();
        // Both rules still where the planner saw them, next to each other.
        const auto stelle = [&](const TRegelStand& r) {
            for (std::size_t i = 0; i < reihe.size(); ++i)
                if (const TRegelStand& g = reihe[i].stand;
                    g.iId == r.iId && g.iLfd == r.iLfd && g.iCode == r.iCode)
                    return static_cast<long>(i);
            return -1L;
        };
        const long a = stelle(oRegel), b = stelle(oNachbar);
        if (a < 0 || b < 0 || std::labs(a - b) != 1) return v.Konflikt(kGruppeGeaendert);
        std::swap(reihe[static_cast<std::size_t>(a)], reihe[static_cast<std::size_t>(b)]);

        // The group is numbered 1, 2, 3 ... in its new order: the two rules take each other's
        // places with this change's time and user, also where a gap or a double leaves one of
        // them its number; a gap or a double the group had is closed on the way (the running
        // number only).
        const std::string geschwister =
            GeschwisterBedingung(oSQX, oRegel.iStruktur, oRegel.iEbene, oRegel.iParent);
        std::vector<TNummer> nummern;
        for (std::size_t i = 0; i < reihe.size(); ++i) {
            const TGeschwister& g = reihe[i];
            const int neu = static_cast<int>(i) + 1;
            const std::string zeile = "(MSR_ID=" + oSQX.vI(g.stand.iId) + ") AND " + geschwister;
            if (g.stand.iId == oRegel.iId || g.stand.iId == oNachbar.iId) {
                // Each still as it was read, which is where the planner saw it.
                if (!v.Aendern(
                        kMSR, v.Korrektur("MSR")("MSR_Lfd", oSQX.vI(neu)),
                        zeile + " AND " + g.gespeichert.Gleich(oSQX, {"MSR_MST_IX", "MSR_Lfd"}),
                        zeile + " AND (MSR_Lfd=" + oSQX.vI(neu) + ") AND " +
                            v.Korrektur("MSR").Zuweisungen(" AND "),
                        kGruppeGeaendert, true, 1, &g.gespeichert))
                    return v.Ergebnis();
            } else if (g.Lfd() != oSQX.vI(neu)) {
                nummern.push_back({g.stand.iId, g.Lfd(), neu});
            }
        }
        if (!v.Nummerieren(kMSR, geschwister, nummern, "MSR_Lfd", kGruppeGeaendert))
            return v.Ergebnis();
        // The log names the places in the group: in a group numbered 1, 2, 3 ... the running
        // numbers, and where two rules shared a number the places the planner saw them at.
        v.Protokollieren("MOV", kMSR, oRegel.iId, std::to_string(a + 1), std::to_string(b + 1));
        return v.Abschliessen(oRegel.iId);
    });
}

TAenderungsErgebnis KostenartenSpeichern(TSQX& oSQX, const TRegelStand& oRegel, int iAlt1,
                                         int iAlt2, int iNeu1, int iNeu2) {
    return TVorgang::Ausfuehren(oSQX, {{}, {kMSR}, false}, [&](TVorgang& v, int) {
        if (!v.Beginnen()) return v.Ergebnis();
        // The rule where the planner saw it; its running number does not matter for its cost
        // types (and may be stored in a form no condition on numbers finds).
        const std::string regel = RegelDa(oSQX, oRegel);
        const std::string kostenarten = "(MSR_IX_Kostenart=" + oSQX.vI(iNeu1) +
                                        ") AND (MSR_IX_Kostenart2=" + oSQX.vI(iNeu2) + ")";
        if (!v.Aendern(
                kMSR,
                v.Korrektur("MSR")("MSR_IX_Kostenart", oSQX.vI(iNeu1))("MSR_IX_Kostenart2",
                                                                       oSQX.vI(iNeu2)),
                regel + " AND " + GleichI(oSQX, "MSR_IX_Kostenart", iAlt1) + " AND " +
                    GleichI(oSQX, "MSR_IX_Kostenart2", iAlt2),
                regel + " AND " + kostenarten + " AND " + v.Korrektur("MSR").Zuweisungen(" AND "),
                "Die Kostenarten der Regel wurden geändert, oder die Regel wurde "
                "gelöscht.",
                true))
            return v.Ergebnis();
        return v.Abschliessen(oRegel.iId);
    });
}

// --- visibility filter ------------------------------------------------------------------------

TAenderungsErgebnis FilterEinschalten(TSQX& oSQX, int i4, int i5, int i3) {
    return TVorgang::Ausfuehren(oSQX, {{kMSR, kPSR}, {kFLT}}, [&](TVorgang& v, int) {
        if (!v.Beginnen()) return v.Ergebnis();
        // The element must still be in the catalogue (under any level-4 rule of code i4). Where
        // rows lock, the read holds its rules to the end: a new project row of the element holds
        // them while it is written, so the project read below misses none.
        const std::string element =
            "(MSR_Nr_Struktur=1) AND (MSR_Ebene=5) AND (MSR_MST_IX_Parent=" + oSQX.vI(i4) +
            ") AND (MSR_MST_IX=" + oSQX.vI(i5) + ")";
        bool da = false;
        if (!v.Lesen("SELECT MSR_ID FROM MSR_MasterRegeln WHERE " + element + v.Sperrend(),
                     [&] { da = true; }))
            return v.Ergebnis();
        if (!da) return v.Konflikt("Das Element wurde gelöscht.");
        // Rows of these codes that are there but not active (value 0, or none from before the
        // value column) are switched on; an active one means the element is hidden already.
        const std::string filter = TW260Filter::ElementZeilen(oSQX, i4, i5, i3);
        // Read as the page reads the filter.
        TW260Filter::TElementZeilen zeilen;
        if (!v.Lesen(TW260Filter::TElementZeilen::Abfrage(oSQX, i4, i5, i3),
                     [&] { zeilen.Zeile(oSQX); }))
            return v.Ergebnis();
        if (zeilen.Ausgeblendet()) return v.Konflikt(kSichtbarkeitGeaendert);
        const std::vector<int>& inaktive = zeilen.Inaktive();
        const bool ohneWert = zeilen.InaktiveOhneWert();
        // An element of the project stays in reach: hidden, its row would leave the project
        // page while its amount stays in every sum. Rows are found by their numbers, so that a
        // code stored with leading zeros counts too.
        const std::string ende =
            "." + std::to_string(i3) + "." + std::to_string(i4) + "." + std::to_string(i5);
        std::vector<std::string> imProjekt;
        TOhneElementAusser ausser(ende);
        if (!v.Lesen("SELECT PSR_ID, PSR_SEN FROM PSR_ProjektStruktur ORDER BY PSR_SEN", [&] {
                const std::string sen = oSQX.gS("PSR_SEN");
                const TElementCode zeile(sen);
                if (zeile.Ebene() == TW260Filter::kEbene && zeile.Zahl(3) == i3 &&
                    zeile.Zahl(4) == i4 && zeile.Zahl(5) == i5)
                    imProjekt.push_back(sen);
                ausser.Zeile(oSQX, oSQX.gI("PSR_ID"), sen, zeile);
            }))
            return v.Ergebnis();
        if (!imProjekt.empty()) {
            const bool eines = imProjekt.size() == 1;
            return v.Abgelehnt(
                (eines ? "Das Element " : "Die Elemente ") + Aufzaehlung(imProjekt) +
                (eines ? " kann nicht ausgeblendet werden, weil es in der Kostenplanung ist."
                       : " können nicht ausgeblendet werden, weil sie in der Kostenplanung "
                         "sind.") +
                "$$Entfernen Sie " + (eines ? "das Element" : "die Elemente") +
                " zuerst aus der Kostenplanung.");
        }
        // Where the rows the change relies on are not held, the write checks the project rows
        // this client writes again in the same statement.
        const std::string nichtImProjekt =
            v.SperrtZeilen()
                ? std::string()
                : " AND NOT EXISTS (SELECT PSR_ID FROM PSR_ProjektStruktur WHERE PSR_SEN LIKE " +
                      oSQX.vS("%.%" + ende) + ausser.Bedingung() + ")";

        if (!inaktive.empty()) {
            if (!v.Aendern(
                    kFLT, TWerte()("FLT_Wert", oSQX.vI(1))(v.Korrektur("FLT")),
                    filter + " AND " + zeilen.InaktiveWieGelesen() + nichtImProjekt,
                    filter + " AND (FLT_Wert=1) AND " + v.Korrektur("FLT").Zuweisungen(" AND "),
                    kSichtbarkeitGeaendert, true, static_cast<long long>(inaktive.size())))
                return v.Ergebnis();
            v.Protokollieren("CHA", kFLT, inaktive.front(),
                             FilterLogText(i3, i4, i5) + "=" + (ohneWert ? "" : "0"),
                             FilterLogText(i3, i4, i5) + "=1");
            return v.Abschliessen(inaktive.front());
        }

        int iId = 0;
        if (!v.Nummer(kFLT, "FLT_ID", iId)) return v.Ergebnis();
        const TWerte neu = TWerte()("FLT_ID", oSQX.vI(iId))("FLT_Ebene", oSQX.vI(4))(
            "FLT_Code", oSQX.vI(i4))("FLT_ErgebnisEbene", oSQX.vI(5))(
            "FLT_ErgebnisCode", oSQX.vI(i5))("FLT_FilterEbene", oSQX.vI(3))(
            "FLT_FilterCode", oSQX.vI(i3))("FLT_Wert", oSQX.vI(1))(
            "FLT_StandKorr", oSQX.vD(v.Jetzt()))("FLT_KrzKorr", oSQX.vS(v.Benutzer()));
        const std::string eigen = "(FLT_ID=" + oSQX.vI(iId) + ") AND " + filter +
                                  " AND (FLT_Wert=1) AND " +
                                  v.Korrektur("FLT").Zuweisungen(" AND ");
        // One row as the source: the first level-5 rule of these codes, which must still be
        // there (the element stands under every level-4 rule of code i4).
        v.Einfuegen(kFLT, neu,
                    "MSR_MasterRegeln WHERE MSR_ID=(SELECT MIN(MSR_ID) FROM MSR_MasterRegeln "
                    "WHERE " +
                        element + ") AND NOT EXISTS (SELECT FLT_ID FROM FLT_Filter WHERE " +
                        filter + ")" + nichtImProjekt,
                    eigen, "FLT_ID", iId);
        v.Protokollieren("NEW", kFLT, iId, "", FilterLogText(i3, i4, i5));
        return v.Abschliessen(iId);
    });
}

TAenderungsErgebnis FilterAusschalten(TSQX& oSQX, int i4, int i5, int i3, int iFltId) {
    return TVorgang::Ausfuehren(oSQX, {{}, {kFLT}}, [&](TVorgang& v, int) {
        if (!v.Beginnen()) return v.Ergebnis();
        const std::string filter = TW260Filter::ElementZeilen(oSQX, i4, i5, i3);
        TW260Filter::TElementZeilen zeilen;
        if (!v.Lesen(TW260Filter::TElementZeilen::Abfrage(oSQX, i4, i5, i3),
                     [&] { zeilen.Zeile(oSQX); }))
            return v.Ergebnis();
        // The planner saw the element hidden: the rows must still hide it.
        if (!zeilen.Ausgeblendet()) return v.Konflikt(kSichtbarkeitGeaendert);
        if (!v.Loeschen(kFLT, filter, kSichtbarkeitGeaendert, zeilen.Anzahl())) return v.Ergebnis();
        v.Protokollieren("DEL", kFLT, iFltId, FilterLogText(i3, i4, i5), "");
        return v.Abschliessen(iFltId);
    });
}

// --- standard texts ---------------------------------------------------------------------------

TAenderungsErgebnis StandardTextEinfuegen(TSQX& oSQX, int iStrukt, int iEbene,
                                          const std::string& sText) {
    int iCode = 0;
    TAenderungsErgebnis ergebnis = TVorgang::Ausfuehren(oSQX, {{}, {kMST}}, [&](TVorgang& v, int) {
        if (!v.Beginnen()) return v.Ergebnis();
        int iId = 0;
        if (!v.Ok(NeueStandardTextNummer(oSQX, iStrukt, iEbene, iCode)) ||
            !v.Nummer(kMST, "MST_ID", iId))
            return v.Ergebnis();
        const std::string ebene = "(MST_Nr_Struktur=" + oSQX.vI(iStrukt) +
                                  ") AND (MST_Ebene=" + oSQX.vI(iEbene) +
                                  ") AND (MST_Code=" + oSQX.vI(iCode) + ")";
        const TWerte neu = TWerte()("MST_ID", oSQX.vI(iId))("MST_Nr_Struktur", oSQX.vI(iStrukt))(
            "MST_Ebene", oSQX.vI(iEbene))("MST_Code", oSQX.vI(iCode))("MST_Text", oSQX.vS(sText))(
            "MST_Standkorr", oSQX.vD(v.Jetzt()))("MST_KrzKorr", oSQX.vS(v.Benutzer()));
        const std::string eigen = "(MST_ID=" + oSQX.vI(iId) + ") AND " + ebene + " AND " +
                                  v.Korrektur("MST").Zuweisungen(" AND ");
        // The code must still be free when the row is written: the count is read by the
        // insert itself, also where the table is still empty. A code taken meanwhile makes
        // the text take the next one.
        v.Einfuegen(kMST, neu,
                    "(SELECT COUNT(*) AS anzy FROM MST_MasterTexte WHERE " + ebene +
                        ") belegt WHERE belegt.anzy=0",
                    eigen, "MST_ID", iId);
        v.Protokollieren("NEW", kMST, iId, "", sText);
        return v.Abschliessen(iId);
    });
    if (ergebnis.Ok()) ergebnis.iNummer = iCode;
    return ergebnis;
}

TAenderungsErgebnis StandardTextAendern(TSQX& oSQX, int iId, const std::string& sAlt,
                                        const std::string& sNeu) {
    return TVorgang::Ausfuehren(oSQX, {{}, {kMST}}, [&](TVorgang& v, int) {
        if (!v.Beginnen()) return v.Ergebnis();
        const std::string text = "(MST_ID=" + oSQX.vI(iId) + ")";
        if (!v.Aendern(kMST, TWerte()("MST_Text", oSQX.vS(sNeu))(v.Korrektur("MST")),
                       text + " AND " + oSQX.fTextGleich("MST_Text", sAlt),
                       text + " AND " + oSQX.fTextGleich("MST_Text", sNeu) + " AND " +
                           v.Korrektur("MST").Zuweisungen(" AND "),
                       "Der Standardtext \"" + sAlt + "\" wurde geändert oder gelöscht.", true))
            return v.Ergebnis();
        v.Protokollieren("CHA", kMST, iId, sAlt, sNeu);
        return v.Abschliessen(iId);
    });
}

TAenderungsErgebnis StandardTextLoeschen(TSQX& oSQX, int iId, const std::string& sText) {
    return TVorgang::Ausfuehren(oSQX, {{kMSR}, {kMST}}, [&](TVorgang& v, int) {
        if (!v.Beginnen()) return v.Ergebnis();
        const std::string weg = "Der Standardtext \"" + sText + "\" wurde geändert oder gelöscht.";
        const std::string text =
            "(MST_ID=" + oSQX.vI(iId) + ") AND " + oSQX.fTextGleich("MST_Text", sText);
        long long n = 0;
        if (!v.Zaehlen(Zaehlung(kMST, text), n)) return v.Ergebnis();
        if (n != 1) return v.Konflikt(weg);
        int iAnzahl = 0;
        if (!v.Ok(ZaehleRegelnZuText(oSQX, iId, iAnzahl))) return v.Ergebnis();
        if (iAnzahl > 0)
            return v.Abgelehnt(
                "Dieser Text kann nicht gelöscht werden, weil er in einer Regel verwendet "
                "wird.");
        // A rule made from the text in the meantime keeps it.
        if (!v.Loeschen(
                kMST,
                text +
                    " AND NOT EXISTS (SELECT MSR_ID FROM MSR_MasterRegeln WHERE "
                    "MSR_MST_ID=" +
                    oSQX.vI(iId) + ")",
                "Der Standardtext \"" + sText + "\" wurde geändert, gelöscht oder verwendet.", 1,
                nullptr, text))
            return v.Ergebnis();
        v.Protokollieren("DEL", kMST, iId, sText, "");
        return v.Abschliessen(iId);
    });
}

// --- project cost structure -------------------------------------------------------------------

TAenderungsErgebnis PsrElementEinfuegen(TSQX& oSQX, const std::string& sSen, double rBetrag) {
    const TElementCode element(sSen);
    const int iEbene = element.Ebene();
    return TVorgang::Ausfuehren(oSQX, {{kMSR, kFLT}, {kPSR}}, [&](TVorgang& v, int iVersuch) {
        if (!v.Beginnen()) return v.Ergebnis();
        if (iEbene < 1)
            return v.Abgelehnt("Das Element \"" + sSen + "\" hat keinen gültigen Code.");
        // Rows stored in another form (leading zeros) are found by their numbers here; the
        // insert below checks the rows this client writes again in the same statement. The new
        // key is the largest stored + 1.
        TElementImWeg imWeg(sSen);
        TOhneElementAusser ausser(element.Code() + ".");
        int iId = 1;
        if (!v.Lesen("SELECT PSR_ID, PSR_SEN FROM PSR_ProjektStruktur", [&] {
                const TPsrCode zeile(oSQX.gS("PSR_SEN"), 0, 0, "", 0);
                imWeg.Zeile(zeile);
                ausser.Zeile(oSQX, oSQX.gI("PSR_ID"), zeile.Code(), zeile.Element());
                iId = std::max(iId, oSQX.gI("PSR_ID") + 1);
            }))
            return v.Ergebnis();
        if (imWeg.Selbst())
            return v.Konflikt("Das Element " + sSen + " ist schon in der Kostenplanung.");
        if (const std::string warum = imWeg.Text(); !warum.empty()) return v.Abgelehnt(warum);
        // Every part of the path must still be a rule of the catalogue, read in one query. Where
        // the tables are not locked the insert checks that itself (and holds the path's rules
        // while it writes), and the path is read only after an insert that found nothing to
        // write, to say why.
        std::string pfad;
        for (int k = 1; k <= iEbene; ++k)
            pfad += (k > 1 ? " OR (" : "(") +
                    PfadRegel(oSQX, k, element.Zahl(k), element.Zahl(k - 1)) + ")";
        if (v.Gesperrt() || iVersuch > 1) {
            std::set<int> ebenen;
            if (!v.Lesen("SELECT MSR_Ebene FROM MSR_MasterRegeln WHERE " + pfad,
                         [&] { ebenen.insert(oSQX.gI("MSR_Ebene")); }))
                return v.Ergebnis();
            if (static_cast<int>(ebenen.size()) < iEbene)
                return v.Konflikt("Das Element " + sSen + " gibt es im Katalog nicht mehr.");
        }

        // A hidden element is not offered on the project page: one hidden meanwhile by another
        // planner is not added from an older view. Read as the page reads the filter, in the
        // insert's own condition too.
        std::string sichtbar;
        if (iEbene == TW260Filter::kEbene) {
            const int i3 = element.Zahl(3), i4 = element.Zahl(4), i5 = element.Zahl(5);
            TW260Filter::TElementZeilen zeilen;
            if (!v.Lesen(TW260Filter::TElementZeilen::Abfrage(oSQX, i4, i5, i3),
                         [&] { zeilen.Zeile(oSQX); }))
                return v.Ergebnis();
            if (zeilen.Ausgeblendet())
                return v.Konflikt("Das Element " + sSen + " ist ausgeblendet worden.");
            sichtbar = " AND " + zeilen.Unveraendert(oSQX, i4, i5, i3);
        }

        // One statement checks at the write what the element relies on: a rule for every part
        // of its path (the source row is the element's own rule), no project row on it, above
        // it or below it, and no filter row that hides it.
        std::string oben, codes;
        for (int k = 1; k < iEbene; ++k)
            oben += " AND EXISTS (SELECT MSR_ID FROM MSR_MasterRegeln WHERE " +
                    PfadRegel(oSQX, k, element.Zahl(k), element.Zahl(k - 1)) + ")";
        for (int k = 1; k <= iEbene; ++k)
            codes += (k > 1 ? "," : "") + oSQX.vS(element.CodeBisEbene(k));
        const TWerte neu = TWerte()("PSR_ID", oSQX.vI(iId))("PSR_SEN", oSQX.vS(sSen))(
            "PSR_Betrag", GenauesLiteral(oSQX, rBetrag))("PSR_Standkorr", oSQX.vD(v.Jetzt()))(
            "PSR_KrzKorr", oSQX.vS("W260"));
        // A new row carries "W260" as its user: its key, code, amount and change time are this
        // change's own.
        const std::string eigen = PsrBedingung(oSQX, iId, sSen) +
                                  " AND (PSR_Standkorr=" + oSQX.vD(v.Jetzt()) + ") AND " +
                                  BetragBedingung(oSQX, rBetrag);
        v.Einfuegen(
            kPSR, neu,
            "MSR_MasterRegeln WHERE MSR_ID=(SELECT MIN(MSR_ID) FROM MSR_MasterRegeln "
            "WHERE " +
                PfadRegel(oSQX, iEbene, element.Zahl(iEbene), element.Zahl(iEbene - 1)) + ")" +
                oben +
                " AND NOT EXISTS (SELECT PSR_ID FROM PSR_ProjektStruktur WHERE (PSR_SEN IN (" +
                codes + ") OR PSR_SEN LIKE " + oSQX.vS(element.Code() + ".%") + ")" +
                ausser.Bedingung() + ")" + sichtbar,
            eigen, "PSR_ID", iId);
        v.Protokollieren("NEW", kPSR, iId, "", sSen);
        return v.Abschliessen(iId);
    });
}

TElementImWeg::TElementImWeg(const std::string& sSen) : m_sSen(sSen), m_oElement(sSen) {}

void TElementImWeg::Zeile(const TPsrCode& oZeile) {
    const int ebene = m_oElement.Ebene();
    const TElementCode& zeile = oZeile.Element();
    if (!m_oElement.GleichBisEbene(zeile, std::min(ebene, zeile.Ebene()))) return;
    if (zeile.Ebene() == ebene)
        m_bSelbst = true;
    else if (zeile.Ebene() < ebene && m_sDarueber.empty())
        m_sDarueber = oZeile.Code();
    else if (zeile.Ebene() > ebene && m_sDarunter.empty())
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
                                     const TBetrag& oAlt, double rNeu) {
    return TVorgang::Ausfuehren(oSQX, {{}, {kPSR}, false}, [&](TVorgang& v, int) {
        if (!v.Beginnen()) return v.Ergebnis();
        const std::string zeile = PsrBedingung(oSQX, iPsrId, sGespeichert);
        const std::string geaendert = "Der Betrag des Elementes " + sGespeichert +
                                      " wurde geändert, oder das Element wurde aus der "
                                      "Kostenplanung entfernt.";
        // The amount as stored, read as the page reads it: an older program may have written
        // it as text ("8.500,00"), which no condition on numbers finds. The write names the
        // value exactly as stored.
        TPsrGelesen gelesen;
        if (!PsrZeileLesen(v, iPsrId, sGespeichert, gelesen)) return v.Ergebnis();
        if (!gelesen.bDa || !gelesen.betrag.WieGesehen(oAlt)) return v.Konflikt(geaendert);
        // An amount carries no change time or user: what the write did is known from its
        // count only.
        if (!v.Aendern(kPSR, TWerte()("PSR_Betrag", GenauesLiteral(oSQX, rNeu)),
                       zeile + " AND " + gelesen.gespeichert.Gleich(oSQX, "PSR_Betrag"),
                       zeile + " AND " + BetragBedingung(oSQX, rNeu), geaendert, false, 1,
                       &gelesen.gespeichert))
            return v.Ergebnis();
        return v.Abschliessen(iPsrId);
    });
}

TAenderungsErgebnis PsrElementEntfernen(TSQX& oSQX, const TPsrCode& oGesehen) {
    const int iPsrId = oGesehen.ID();
    const std::string sGespeichert = oGesehen.Code();
    return TVorgang::Ausfuehren(oSQX, {{}, {kPSR}}, [&](TVorgang& v, int) {
        if (!v.Beginnen()) return v.Ergebnis();
        // The row as the planner saw it: its key and code, and its amount, change time and user
        // as the page read them. Keys come back after a delete: another planner's row of the
        // same element under the same key has another amount or change time. The delete names
        // the row as it is stored.
        TPsrGelesen gelesen;
        if (!PsrZeileLesen(v, iPsrId, sGespeichert, gelesen)) return v.Ergebnis();
        if (!gelesen.bDa)
            return v.Konflikt("Das Element " + sGespeichert +
                              " wurde aus der Kostenplanung entfernt.");
        if (!gelesen.betrag.WieGesehen(oGesehen.BetragGelesen()) ||
            !StandGesehen(gelesen.psr.PSR_Standkorr(), oGesehen.Standkorr()) ||
            gelesen.psr.PSR_KrzKorr() != oGesehen.KrzKorr())
            return v.Konflikt("Das Element " + sGespeichert +
                              " wurde geändert oder neu in die Kostenplanung aufgenommen.");
        if (!v.Loeschen(kPSR,
                        gelesen.gespeichert.Gleich(oSQX, {"PSR_ID", "PSR_SEN", "PSR_Betrag",
                                                          "PSR_Standkorr", "PSR_KrzKorr"}),
                        "Das Element " + sGespeichert +
                            " wurde geändert oder aus der Kostenplanung entfernt.",
                        1, &gelesen.gespeichert))
            return v.Ergebnis();
        v.Protokollieren("DEL", kPSR, iPsrId, sGespeichert, "");
        return v.Abschliessen(iPsrId);
    });
}

}  // namespace vq

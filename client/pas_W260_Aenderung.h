#pragma once

#include <string>
#include <vector>

#include "DateTime.h"
#include "pas_W260_Psr.h"

namespace vq {

class TSQX;
class TVQRecord_TABLE_MSR_MasterRegeln;

// The changes planners make to the catalogue (master rules, standard texts, visibility filter)
// and to the project cost structure, each as one operation on the shared planning database.
//
// Several clients work on one database. Each operation reads what it relies on from the
// database (never from what a form holds in memory) and writes with conditions that fail when
// another user changed the rows since the planner saw them, checking how many rows each
// statement found. Where every table it touches has transactions, it is one transaction (on the
// database file the write lock is taken at its start), and a failure rolls it back: nothing is
// stored. Where a table has none (MyISAM tables of a MariaDB or MySQL server), the operation
// locks its tables while it runs, so that no other planner writes them between its reads and
// its writes, and undoes its own writes under the locks when a step fails. The action-log row
// is written in the transaction where the log table has one, else after the commit, so that the
// log never names a change that did not happen. A new key, text code or running number that
// another planner took at the moment of the write, or a deadlock the server ended, is no
// conflict: the operation runs again from its reads. Where an answer never came, the result says
// that it is not known whether the change was stored, unless this change's own rows are found.
// Nothing here shows a message or throws; MeldeAenderung shows the result.
struct [[nodiscard]] TAenderungsErgebnis {
    enum class Art {
        Gespeichert,         // written and committed, with its log row
        NichtProtokolliert,  // stored, but the log row failed
        Konflikt,            // another user changed what the change relies on; nothing written
        Abgelehnt,           // the change is not allowed as the data stand; nothing written
        Fehler,              // the database failed a step; nothing written
        Ungewiss,            // an answer never came: whether the change is stored is not known
        Teilweise,           // tables without transactions kept a part of the change
    };
    Art eArt = Art::Gespeichert;
    // The German message of a conflict, refusal or uncertain outcome, or the database's error.
    std::string sText;
    // The key of the row the operation made (MSR_ID, MST_ID, FLT_ID, PSR_ID), else 0.
    int iId = 0;
    // The code a new standard text got (read when it was written).
    int iNummer = 0;
    // The change time and user the change wrote into its rows (one for all of them).
    TDateTime dStandkorr = 0;
    std::string sKrzKorr;

    // The change is in the database (with or without its log row).
    bool Ok() const { return eArt == Art::Gespeichert || eArt == Art::NichtProtokolliert; }
    // Another user's change got in the way; nothing was written.
    bool Konflikt() const { return eArt == Art::Konflikt; }
    // The view shows what the database may no longer hold: another user's change got in the
    // way, or what became of the change is not (wholly) what the planner asked for.
    bool AnzeigeVeraltet() const {
        return eArt == Art::Konflikt || eArt == Art::Ungewiss || eArt == Art::Teilweise;
    }
};

// Shows a result that is not a plain success: a database error in the warning box "Es ist ein
// Fehler aufgetreten:" (with the words that nothing was stored), an uncertain or partial outcome
// in the same box, a conflict or refusal in a warning box of its own, a change stored without
// its log row as such. True when the change is in the database, else false.
bool MeldeAenderung(const TAenderungsErgebnis& oErgebnis);

// A master rule as the planner saw it: its key and where it stood.
struct TRegelStand {
    int iId = 0;        // MSR_ID
    int iStruktur = 1;  // MSR_Nr_Struktur
    int iEbene = 0;     // MSR_Ebene
    int iCode = 0;      // MSR_MST_IX
    int iParent = 0;    // MSR_MST_IX_Parent
    int iLfd = 0;       // MSR_Lfd
    std::string sText;  // MSR_Text
    // The change time and user it was loaded with (MSR_Standkorr, MSR_KrzKorr; 0 and "" for
    // none): a rule another planner deleted and made anew meanwhile has others.
    TDateTime dStandkorr = 0;
    std::string sKrzKorr;
};

// A loaded rule as the planner sees it.
TRegelStand RegelStandAus(const TVQRecord_TABLE_MSR_MasterRegeln& oRegel);

// --- master rules -----------------------------------------------------------------------------

// A new rule below oParent made from the standard text iMstId (code iCode, text sText), behind
// the parent's last child (the largest running number + 1); cost types 30 and 30. Needs the parent
// still as seen, the standard text still there with its code, and the code still unused below the
// parent. Logs "NEW". iId of the result: the new MSR_ID.
TAenderungsErgebnis RegelEinfuegen(TSQX& oSQX, const TRegelStand& oParent, int iMstId, int iCode,
                                   const std::string& sText);

// Deletes the rule and numbers the remaining siblings 1, 2, 3 ... in their order, gaps and
// doubles closed. Needs the rule still as the planner saw it (id, level, parent code, code, text,
// change time and user; its running number may have changed by another planner's renumbering
// meanwhile, which stamps no rule);
// refused while a row of the project cost structure passes through the rule in any of its
// places (its code on the rule's level, its parent's code one level up), naming the elements.
// The rules below it stay in the table. Logs "DEL" with the rule's id and text.
TAenderungsErgebnis RegelLoeschen(TSQX& oSQX, const TRegelStand& oRegel);

// Swaps two neighbouring siblings (a move up or down); both must still carry the numbers the
// planner saw. Both get this change's time and user; the group is numbered 1, 2, 3 ... in its
// new order where it had gaps or doubles (two rules on one number take distinct ones). Logs
// "MOV" for oRegel with its old and new place in the group (in a group numbered 1, 2, 3 ... its
// old and new number).
TAenderungsErgebnis RegelVerschieben(TSQX& oSQX, const TRegelStand& oRegel,
                                     const TRegelStand& oNachbar);

// Saves the two cost types of a rule still as the planner saw it, whose cost types are still
// iAlt1 and iAlt2. No log row.
TAenderungsErgebnis KostenartenSpeichern(TSQX& oSQX, const TRegelStand& oRegel, int iAlt1,
                                         int iAlt2, int iNeu1, int iNeu2);

// --- visibility filter ------------------------------------------------------------------------

// Hides the level-5 code i5 below the level-4 code i4 for the level-3 code i3: a filter row with
// the value 1. Needs a level-5 rule of code i5 below code i4 still there and the element not
// hidden as TW260Filter reads its rows (levels 4, 5 and 3); refused, naming them, while elements
// of the project have these codes on the levels 3, 4 and 5 (the insert itself checks that too).
// Rows of these codes that are not active (value 0, or no value as rows from before the value
// column have) are switched on: value 1, logged "CHA" with the old and new value; otherwise a
// new row is written and logged "NEW". iId of the result: the FLT_ID.
TAenderungsErgebnis FilterEinschalten(TSQX& oSQX, int i4, int i5, int i3);
// Shows it again: deletes every filter row of these codes (they must still hide the element).
// Logs "DEL" with iFltId, the row the planner saw.
TAenderungsErgebnis FilterAusschalten(TSQX& oSQX, int i4, int i5, int i3, int iFltId);

// --- standard texts ---------------------------------------------------------------------------

// A new standard text of structure iStrukt and level iEbene with the next free code of that
// level (read at the write). Logs "NEW". iId and iNummer of the result: its MST_ID and code.
TAenderungsErgebnis StandardTextEinfuegen(TSQX& oSQX, int iStrukt, int iEbene,
                                          const std::string& sText);
// Changes a standard text that still reads exactly sAlt (letter case counts; a text without value
// reads ""). Logs "CHA".
TAenderungsErgebnis StandardTextAendern(TSQX& oSQX, int iId, const std::string& sAlt,
                                        const std::string& sNeu);
// Deletes a standard text that still reads exactly sText; refused while a rule is made from it.
// Logs "DEL".
TAenderungsErgebnis StandardTextLoeschen(TSQX& oSQX, int iId, const std::string& sText);

// --- project cost structure -------------------------------------------------------------------

// Adds the element with the dotted code sSen (the tree's code) to the project with the amount
// rBetrag. Needs a rule for every part of the path (the part's code on its level below the code
// before it), a level-5 element not hidden by the visibility filter, and no project row on the
// element (a conflict), above it or below it (refused, naming that row). Logs "NEW". iId of the
// result: the new PSR_ID.
TAenderungsErgebnis PsrElementEinfuegen(TSQX& oSQX, const std::string& sSen, double rBetrag);
// The project rows in the way of an element that is to be added: an element and elements above
// or below it are never planned together, their amounts would count twice. Each project row is
// noted in turn; codes are compared by the numbers they name (TElementCode), so a row stored with
// leading zeros counts, and a row whose code names no element is in no element's way.
class TElementImWeg {
public:
    explicit TElementImWeg(const std::string& sSen);
    void Zeile(const TPsrCode& oZeile);
    // A row on the element itself.
    bool Selbst() const { return m_bSelbst; }
    // Why the element is not added, naming the first row above it, else the first below it;
    // empty while none is in the way.
    std::string Text() const;

private:
    std::string m_sSen;
    TElementCode m_oElement;
    bool m_bSelbst = false;
    std::string m_sDarueber, m_sDarunter;
};
// Saves the amount of a project row that still holds oAlt, the amount as the page read it (an
// amount, or a stored text that is none). sGespeichert is the row's code as it was loaded (a
// stored code may carry leading zeros). No log row.
TAenderungsErgebnis PsrBetragAendern(TSQX& oSQX, int iPsrId, const std::string& sGespeichert,
                                     const TBetrag& oAlt, double rNeu);
// Removes a project row as the planner saw it: oGesehen as the page loaded it (its PSR_ID, its
// code as stored, its amount, change time and user). A row that is gone, or that holds another
// amount, change time or user (another planner's row under the same key), is left as it is,
// and the planner is told. Logs "DEL" with its PSR_ID and its code.
TAenderungsErgebnis PsrElementEntfernen(TSQX& oSQX, const TPsrCode& oGesehen);

}  // namespace vq

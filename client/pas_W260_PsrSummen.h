#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Money.h"
#include "pas_W260_Psr.h"

namespace vq {

class TNodeInfo;
class TW260;

// State pictures of the project-structure tree (the node's NrIcon).
inline constexpr int kPsrIconFrei = 0;         // the element is not in the project
inline constexpr int kPsrIconDarunter = 1;     // an element below it is in the project
inline constexpr int kPsrIconImProjekt = 2;    // the element has a project row
inline constexpr int kPsrIconGeaendert = 3;    // as 1, and something below changed in this session
// The element has a project row and elements below it have rows too, so that its own amount
// counts beside theirs (older data, or a row added by another client): it can be removed.
inline constexpr int kPsrIconDoppelt = 4;

// The heading under which the page and the project report list the project rows that no
// element of the catalogue stands for.
inline constexpr const char* kPsrOhneElementTitel = "Nicht im Katalog";

// A project row that no element of the catalogue stands for: its code is empty or names no
// element (TElementCode: a sign, more than five parts, a number beyond an int, ...), or a part
// of its path has no rule in the catalogue as shown (older data, a rule deleted before the check
// that keeps rules in use). Its amount counts in the sum of the project and in no element's sum.
struct TPsrOhneElement {
    TPsrCode oZeile;     // the row as loaded, its code as stored
    std::string sGrund;  // why, as the planner reads it: "keine Regel 1.9 im Katalog"
};

// The project rows summed per element of the master structure, keyed by the dotted code rebuilt
// from the numbers (so "01.2" counts for 1.2, as the project report counts it): the element's
// own rows (the first one's id and amount), the number of rows below it and the sum of its own
// amounts and of all amounts below it, each row counted once. Rows that no element stands for
// count in none of these sums; they are listed apart with their own sum, so that the sums of
// the elements and that list add up to the sum of all rows.
// The sums are money: exact to the cent however large (Money.h), each stored amount taken to
// the cent it stands for. A row that holds no amount (a stored text that no reading makes an
// amount) adds nothing to any sum; it is counted where it belongs and listed apart, so that
// whoever shows a sum can say that one is missing and which row holds it.
class TPsrSummen {
public:
    struct Eintrag {
        int iEigeneZeilen = 0;   // rows with exactly this code
        int iPsrId = 0;          // PSR_ID of the first of them (in the list's order)
        Money curBetrag;         // its amount
        bool bKeinBetrag = false;  // it holds no amount (TBetrag): curBetrag is 0
        int iDarunter = 0;       // rows below the element, any depth
        Money curSumme;          // own amounts plus all amounts below
        int iOhneBetrag = 0;     // rows of its own and below it that hold no amount
    };
    // Whether the catalogue as shown has an element of that dotted code.
    using TImKatalog = std::function<bool(const std::string& sCode)>;

    // Rebuilds the sums from the loaded list. Without fImKatalog every row whose code names an
    // element counts for it (the catalogue is not known yet); with it, a row counts only when every
    // part of its path is an element of the catalogue.
    void Aufbauen(const TPsr& oPsr, const TImKatalog& fImKatalog = {});
    // Gives a loaded row a new amount and lets the sums of its element and of the elements above
    // it (or of the rows without element) follow, as a reload after the row was saved would give
    // them; a row that held no amount holds one now.
    void BetragSetzen(TPsrCode& oZeile, double rBetrag);
    // The entry of a dotted code; nullptr for an element without rows at or below it.
    const Eintrag* Get(const std::string& sCode) const;
    // The sum of the amounts of all rows, those without element among them.
    const Money& Gesamt() const { return m_curGesamt; }
    // The rows that hold no amount (TBetrag), in the list's order: they count in no sum.
    const std::vector<TPsrCode>& OhneBetrag() const { return m_OhneBetrag; }
    // Which rows hold no amount, for a message: "In der Zeile 1.2.4 der Kostenplanung steht
    // „abc“, und das ist kein Betrag." or "In den Zeilen 1.2.4 („abc“) und 1.3 („x“) der
    // Kostenplanung steht kein Betrag." (five rows at most, then "…"); empty without them.
    std::string OhneBetragText() const;
    // The rows without element, in the list's order, and the sum of their amounts.
    const std::vector<TPsrOhneElement>& OhneElement() const { return m_OhneElement; }
    const Money& OhneElementSumme() const { return m_curOhneElement; }
    // The row without element with that id and stored code; nullptr when there is none.
    const TPsrOhneElement* OhneElement(int iPsrId, const std::string& sCode) const;
    // The largest sum of an element by its size (the widest text a column of sums shows), 0
    // without rows; the sum of all rows or of the rows without element, or the amount of one
    // of these, where it is larger.
    Money GroessteSumme() const;
    // The state picture the element's rows give: its own row and rows below it (4), rows below
    // it only (1), its own row only (2), else free (0).
    int Icon(const std::string& sCode) const;

    // Why no element stands for the row (see TPsrOhneElement); empty when one does. Without
    // fImKatalog only the code itself is looked at.
    static std::string OhneElementGrund(const TPsrCode& oZeile, const TImKatalog& fImKatalog);

private:
    std::unordered_map<std::string, Eintrag> m_Eintraege;
    Money m_curGesamt;
    std::vector<TPsrOhneElement> m_OhneElement;
    Money m_curOhneElement;
    std::vector<TPsrCode> m_OhneBetrag;
};

// Gives every node of the tree its state picture and the id of its first own row (0 without):
// 2 for an element with a project row, 1 for an element with rows below it, 4 for both, 0 for
// the rest.
void PsrIconsSetzen(TW260& oTree, const TPsrSummen& oSummen);

// After a row of the node was added, removed or its amount saved: the node and its ancestors
// (up to level 1) take the picture the rows give now, where an ancestor with rows below it
// shows 3 (changed in this session) instead of 1. Answers the nodes whose picture or id may
// have changed, the node first.
std::vector<TNodeInfo*> PsrIconsNachAenderung(TW260& oTree, TNodeInfo* oNode,
                                              const TPsrSummen& oSummen);

}  // namespace vq

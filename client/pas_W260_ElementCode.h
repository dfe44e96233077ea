#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vq {

// What a stored project code (PSR_SEN) names: an element of the master structure, or none. It
// is the one reading of stored codes that the project page, its sums, the changes' checks and
// the project report share, so that a row the page lists under "Nicht im Katalog" stands in no
// element's way, and a row the page shows at an element is in that element's way everywhere.
//
// A code names an element when it has one to five parts separated by "." and each part is a
// number: one or more decimal digits, a minus right before them for a negative code (older
// catalogues have such codes, and the trees write them so), blanks (spaces, tabs) before and
// after allowed as older data has them, nothing else (no plus sign, no inner blank), and a value
// an int holds. Leading zeros are older data's way to write the same number: "01.2" names
// 1.2. The element's level is the number of parts, and 0 is a number like any other: "1.0"
// names the element of code 0 below 1, not 1 itself. Every other code names no element: an
// empty one, one with an empty part, a plus sign, a letter, more than five parts, or a number
// beyond an int. Nothing throws.
class TElementCode {
public:
    static constexpr int kEbenen = 5;

    // Names no element.
    TElementCode() = default;
    explicit TElementCode(std::string_view sCode);

    bool IstElement() const { return m_iEbene > 0; }
    // The element's level (1..5); 0 when the code names none.
    int Ebene() const { return m_iEbene; }
    // The number of level iEbene (1..Ebene()); 0 for other levels.
    int Zahl(int iEbene) const;
    // The numbers of the levels 1..iEbene joined by "." as the trees write codes (no zeros in
    // front, no blanks); empty for iEbene outside 1..Ebene().
    std::string CodeBisEbene(int iEbene) const;
    // The element's code as the trees write it; empty when the code names no element.
    std::string Code() const { return CodeBisEbene(m_iEbene); }
    // Both name elements of level iEbene or deeper whose numbers 1..iEbene are equal; false for
    // iEbene < 1.
    bool GleichBisEbene(const TElementCode& oAndere, int iEbene) const;

private:
    int m_iEbene = 0;
    std::array<int, kEbenen> m_Zahlen{};
};

}  // namespace vq

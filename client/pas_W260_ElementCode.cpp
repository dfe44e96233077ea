/*
 * Reads a stored dotted code into up to five int numbers and answers questions on them. The
 * constructor splits the text at each "." and hands every part to LeseZahl. Only when all parts
 * read does it set the level and numbers, so any bad part leaves the code at level 0, naming no
 * element. Zahl, CodeBisEbene and GleichBisEbene read the parsed numbers only up to that level.
 */
#include "pas_W260_ElementCode.h"

#include <limits>

namespace vq {

namespace {

bool Leerzeichen(char c) {
    return c == ' ' || c == '\t';
}

// One part of a code: digits with blanks around them, a minus before them for the negative
// codes older catalogues have (the trees write them so), the value an int holds.
bool LeseZahl(std::string_view sTeil, int& iZahl) {
    std::size_t von = 0, bis = sTeil.size();
    while (von < bis && Leerzeichen(sTeil[von])) ++von;
    while (bis > von && Leerzeichen(sTeil[bis - 1])) --bis;
    const bool negativ = von < bis && sTeil[von] == '-';
    if (negativ) ++von;
    if (von == bis) return false;
    // The limit lets "-2147483648" through (2147483648 after the minus) but stops "2147483648".
    // Checking after each digit keeps wert far inside long long.
    const long long grenze =
        negativ ? -static_cast<long long>(std::numeric_limits<int>::min())
                : std::numeric_limits<int>::max();
    long long wert = 0;
    for (std::size_t i = von; i < bis; ++i) {
        if (sTeil[i] < '0' || sTeil[i] > '9') return false;
        wert = wert * 10 + (sTeil[i] - '0');
        if (wert > grenze) return false;
    }
    iZahl = static_cast<int>(negativ ? -wert : wert);
    return true;
}

}  // namespace

TElementCode::TElementCode(std::string_view sCode) {
    std::array<int, kEbenen> zahlen{};
    int ebene = 0;
    for (std::size_t von = 0;;) {
        const std::size_t punkt = sCode.find('.', von);
        const std::string_view teil =
            sCode.substr(von, punkt == std::string_view::npos ? punkt : punkt - von);
        // A sixth part, as in "1.2.3.4.5.6", or one bad part fails the whole code.
        if (ebene == kEbenen || !LeseZahl(teil, zahlen[static_cast<std::size_t>(ebene)])) return;
        ++ebene;
        if (punkt == std::string_view::npos) break;
        von = punkt + 1;
    }
    m_iEbene = ebene;
    m_Zahlen = zahlen;
}

int TElementCode::Zahl(int iEbene) const {
    return iEbene >= 1 && iEbene <= m_iEbene ? m_Zahlen[static_cast<std::size_t>(iEbene - 1)] : 0;
}

std::string TElementCode::CodeBisEbene(int iEbene) const {
    std::string code;
    if (iEbene < 1 || iEbene > m_iEbene) return code;
    for (int n = 1; n <= iEbene; ++n) {
        if (n > 1) code += '.';
        code += std::to_string(Zahl(n));
    }
    return code;
}

bool TElementCode::GleichBisEbene(const TElementCode& oAndere, int iEbene) const {
    // A code shallower than iEbene on either side never matches.
    if (iEbene < 1 || iEbene > m_iEbene || iEbene > oAndere.m_iEbene) return false;
    for (int n = 1; n <= iEbene; ++n)
        if (Zahl(n) != oAndere.Zahl(n)) return false;
    return true;
}

}  // namespace vq

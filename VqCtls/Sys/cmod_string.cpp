/*
 * Text helpers over UTF-8 strings. Trimming, case and comparison go to the utf8 library, while int
 * positions and lengths are 1-based character counts turned into that library's 0-based offsets.
 * The token helpers cut a trimmed text at a separator, and SplitToList treats a single blank as a
 * run of blanks. Number conversions accept a comma or a dot as the decimal mark and fall back to a
 * given default or a no-value mark instead of failing.
 */
#include "cmod_string.h"

#include <algorithm>

#include "GermanFormat.h"
#include "Utf8.h"

namespace vq {

std::string Trim(const std::string& s) { return utf8::trim(s); }

std::string FirstLine(const std::string& sText) {
    const std::size_t pos = sText.find_first_of("\r\n");
    return pos == std::string::npos ? sText : sText.substr(0, pos);
}
std::string UpperCase(const std::string& s) { return utf8::toUpper(s); }
std::string LowerCase(const std::string& s) { return utf8::toLower(s); }
bool SameText(const std::string& a, const std::string& b) { return utf8::equalsNoCase(a, b); }

// Copies the text between hits and appends sTo for each one. The search resumes after the replaced
// part, so an sTo that contains sFrom is not replaced again. Example: ReplaceAll("aaa", "aa", "b")
// gives "b" then the rest "a", that is "ba".
std::string ReplaceAll(const std::string& s, const std::string& sFrom, const std::string& sTo) {
    if (sFrom.empty()) return s;
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t hit = s.find(sFrom, pos);
        if (hit == std::string::npos) break;
        out.append(s, pos, hit - pos);
        out += sTo;
        pos = hit + sFrom.size();
    }
    out.append(s, pos, std::string::npos);
    return out;
}

// Walks the trimmed text one separator at a time and drops each token before the iNr-th. A wanted
// token with a separator after it is trimmed; the last token is returned as it stands. Example:
// GetToken(" a; b ;c", 2, ';') trims to "a; b ;c", drops "a" and returns "b". An iNr past the last
// token gives an empty text.
std::string GetToken(const std::string& sText, int iNr, char cSep) {
    std::string rest = utf8::trim(sText);
    if (rest.empty() || iNr < 1) return {};
    for (int k = 1; k <= iNr; ++k) {
        std::size_t p = rest.find(cSep);
        if (p == std::string::npos) return k == iNr ? rest : std::string();
        if (k == iNr) return utf8::trim(std::string_view(rest).substr(0, p));
        rest.erase(0, p + 1);
    }
    return {};
}

std::string GetListToken(const std::string& sText, int iNr) { return GetToken(sText, iNr, ';'); }

// The first byte is the separator and the tokens follow it. utf8::next steps past that first
// character, and a text of at most one character has no tokens. Example: GetTokenLeadSep("|x|y",
// 2) splits "x|y" at '|' and gives "y".
std::string GetTokenLeadSep(const std::string& sText, int iNr) {
    if (utf8::length(sText) <= 1) return {};
    std::size_t first = 0;
    utf8::next(sText, first);
    // The leading separator is meant to be one ASCII character.
    return GetToken(sText.substr(first), iNr, sText[0]);
}

int StrLength(const std::string& sText) { return static_cast<int>(utf8::length(sText)); }

// iFrom counts from 1 and is shifted to the 0-based character offset. Example: StrMid("abcdef", 2,
// 3) gives "bcd".
std::string StrMid(const std::string& sText, int iFrom, int iCount) {
    if (sText.empty() || iFrom < 1 || iCount <= 0) return {};
    return utf8::substr(sText, static_cast<std::size_t>(iFrom - 1), static_cast<std::size_t>(iCount));
}

std::string StrFrom(const std::string& sText, int iFrom) {
    if (sText.empty() || iFrom < 1) return {};
    return utf8::substr(sText, static_cast<std::size_t>(iFrom - 1));
}

std::string StrLeft(const std::string& sText, int iCount) {
    if (iCount <= 0) return {};
    return utf8::substr(sText, 0, static_cast<std::size_t>(iCount));
}

// Starts at the length minus iCount, and a count at or above the length returns the whole text.
// Example: StrRight("abcdef", 2) starts at offset 4 and gives "ef".
std::string StrRight(const std::string& sText, int iCount) {
    if (iCount <= 0) return {};
    int len = StrLength(sText);
    if (iCount >= len) return sText;
    return utf8::substr(sText, static_cast<std::size_t>(len - iCount));
}

// Keeps the iPos-1 characters before the position, inserts sNew, and goes on after the iCount
// removed characters. Example: StrStuff("abcdef", 2, 3, "X") gives "a" + "X" + "ef", that is
// "aXef".
std::string StrStuff(const std::string& sText, int iPos, int iCount, const std::string& sNew) {
    return StrLeft(sText, iPos - 1) + sNew + StrFrom(sText, iPos + iCount);
}

std::string AddBackslash(const std::string& sText) {
    if (sText.empty() || sText.back() == '/') return sText;
    return sText + "/";
}

std::string RemoveBackslash(const std::string& sText) {
    if (!sText.empty() && sText.back() == '/') return sText.substr(0, sText.size() - 1);
    return sText;
}

// Finds the last byte offset and counts the characters before it to get a 1-based character
// position. 0 means not found, or an empty sSub.
int LastPos(const std::string& sText, const std::string& sSub) {
    if (sSub.empty()) return 0;
    std::size_t p = sText.rfind(sSub);
    if (p == std::string::npos) return 0;
    return static_cast<int>(utf8::length(std::string_view(sText).substr(0, p))) + 1;
}

// Counts hits that do not overlap, resuming after each one: CountOf("aaaa", "aa") is 2.
int CountOf(const std::string& sText, const std::string& sSub) {
    if (sSub.empty()) return 0;
    int n = 0;
    for (std::size_t p = sText.find(sSub); p != std::string::npos;
         p = sText.find(sSub, p + sSub.size()))
        ++n;
    return n;
}

// There are three modes. A single blank splits at runs of blanks, any other separator splits
// exactly, and an empty separator gives the whole text as one item. Afterwards the list is padded
// with empty items up to iMinCount.
TStringList SplitToList(const std::string& sSep, const std::string& sText, int iMinCount) {
    TStringList list;
    if (sSep == " ") {
        std::string rest = sText;
        // A leading blank adds an empty first item before the rest is trimmed, so " a b" gives "",
        // "a", "b". A trailing blank adds no item.
        if (!rest.empty() && rest[0] == ' ') {
            list.emplace_back();
            rest = utf8::trim(rest);
        }
        while (!rest.empty()) {
            std::size_t p = rest.find(' ');
            if (p == std::string::npos) {
                list.push_back(rest);
                break;
            }
            list.push_back(rest.substr(0, p));
            rest = utf8::trim(std::string_view(rest).substr(p + 1));
        }
    } else if (!sSep.empty()) {
        std::size_t pos = 0;
        // The loop stops once pos reaches the end, so "a;b;" gives "a", "b" with no empty last
        // item, while "a;;b" keeps its empty middle item. An empty text gives an empty list.
        while (pos < sText.size()) {
            std::size_t p = sText.find(sSep, pos);
            if (p == std::string::npos) {
                list.push_back(sText.substr(pos));
                break;
            }
            list.push_back(sText.substr(pos, p - pos));
            pos = p + sSep.size();
        }
    } else if (!sText.empty()) {
        list.push_back(sText);
    }
    while (iMinCount > 0 && static_cast<int>(list.size()) < iMinCount) list.emplace_back();
    return list;
}

std::string IntToZeroText(long long iValue, int iWidth, bool bFullOnOverflow,
                          const std::string& sOverflow) {
    std::string s = std::to_string(iValue);
    // When the decimal text is longer than iWidth, bFullOnOverflow picks between the full text and
    // sOverflow.
    if (iWidth < static_cast<int>(s.size())) return bFullOnOverflow ? s : sOverflow;
    // Zeros go between the sign and the digits; at most twenty of them, as ever.
    bool negative = iValue < 0;
    std::string digits = negative ? s.substr(1) : s;
    // The pad is the width minus the length of the whole text, sign included. Example: 42 at width
    // 5 gives three zeros, "00042".
    std::size_t pad = std::min<std::size_t>(static_cast<std::size_t>(iWidth) - s.size(), 20);
    return (negative ? "-" : "") + std::string(pad, '0') + digits;
}

std::string FloatToText(bool bLocal, double rValue) {
    // With bLocal the decimal separator comes from GermanFormat; otherwise it is a dot.
    return FormatFloatGeneral(rValue, bLocal ? GermanFormat().decimalSeparator : '.');
}

// The exact texts "0", "1" and "-1" are checked first. Any other text is trimmed and upper-cased,
// and only TRUE, WAHR, YES or JA count as true, so unknown text is false.
bool TextToBool(const std::string& sText) {
    if (sText == "0") return false;
    if (sText == "1" || sText == "-1") return true;
    std::string u = utf8::toUpper(utf8::trim(sText));
    return u == "TRUE" || u == "WAHR" || u == "YES" || u == "JA";
}

namespace {
std::string commaToDot(std::string s) {
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}
}  // namespace

// Commas become dots before parsing, so "1,5" and "1.5" both give 1.5; text that does not parse
// gives rDefault.
double TextToFloat(const std::string& sText, double rDefault) {
    double v = 0;
    return ParseRealDot(commaToDot(sText), v) ? v : rDefault;
}

bool TryTextToFloat(const std::string& sText, double& rValue) {
    // rValue is set to the conversion no-value mark first. So on blank or unparsable text it holds
    // kNoValueConversion and the result is false.
    rValue = kNoValueConversion;
    if (utf8::trim(sText).empty()) return false;
    double v = 0;
    if (!ParseRealDot(commaToDot(sText), v)) return false;
    rValue = v;
    return true;
}

int TextToInt(const std::string& sText, int iDefault) {
    // Blank text returns iDefault without parsing, and a failed ParseInt32 also gives iDefault.
    if (utf8::trim(sText).empty()) return iDefault;
    int v = 0;
    return ParseInt32(sText, v) ? v : iDefault;
}

// Either mark counts as no value. The comparison is exact, so only these two constants match.
bool IsNoValue(double rValue) { return rValue == kNoValueConversion || rValue == kNoValue; }

bool VarHasValue(const Variant& v) { return !v.isEmpty() && !v.isNull(); }

std::string VarToTextDef(const Variant& v, const std::string& sDefault) {
    return VarHasValue(v) ? v.asText() : sDefault;
}

}  // namespace vq

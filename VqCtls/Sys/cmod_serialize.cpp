/*
 * Turns single values into the text of name=value lines and back. Strings pass unchanged, Booleans
 * become "1" or "0", and dates become stamps. Reading falls back to 0 or false on bad text. The
 * AddIniLine helpers append one line with a trimmed name to a list, and can skip a value that
 * counts as empty.
 */
#include "cmod_serialize.h"

#include "cmod_date.h"

namespace vq {

std::string SerializeStr(const std::string& sValue) { return sValue; }
std::string SerializeInt(long long iValue) { return std::to_string(iValue); }
std::string SerializeBool(bool bValue) { return bValue ? "1" : "0"; }
std::string SerializeDate(TDateTime dValue) {
    // Dates below 0.001, which includes the zero date and anything earlier, are written as an
    // empty text instead of a stamp.
    return dValue < 0.001 ? std::string() : DateToStamp(dValue);
}

std::string DeserializeStr(const std::string& sText) { return sText; }
int DeserializeInt(const std::string& sText) { return TextToInt(sText, 0); }
// Any nonzero integer reads as true, so "-1" and "2" both give true; text that does not parse
// gives false.
bool DeserializeBool(const std::string& sText) { return TextToInt(sText, 0) != 0; }
double DeserializeReal(const std::string& sText) { return TextToFloat(sText, 0); }
TDateTime DeserializeDate(const std::string& sText) { return StampToDate(sText); }

void AddIniLineStr(TStringList& SL, const std::string& sName, const std::string& sValue,
                   bool bSkipEmpty) {
    if (bSkipEmpty && Trim(sValue).empty()) return;
    SL.push_back(Trim(sName) + "=" + SerializeStr(sValue));
}

void AddIniLineInt(TStringList& SL, const std::string& sName, long long iValue, bool bSkipEmpty) {
    if (bSkipEmpty && iValue == 0) return;
    SL.push_back(Trim(sName) + "=" + SerializeInt(iValue));
}

void AddIniLineBool(TStringList& SL, const std::string& sName, bool bValue, bool bSkipEmpty) {
    if (bSkipEmpty && !bValue) return;
    SL.push_back(Trim(sName) + "=" + SerializeBool(bValue));
}

void AddIniLineDate(TStringList& SL, const std::string& sName, TDateTime dValue,
                    bool bSkipEmpty) {
    if (bSkipEmpty && dValue <= 0.001) return;
    SL.push_back(Trim(sName) + "=" + SerializeDate(dValue));
}

}  // namespace vq

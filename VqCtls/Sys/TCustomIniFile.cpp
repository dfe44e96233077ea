/*
 * Builds the typed INI readers and writers on the derived class's ReadString, WriteString and
 * ReadSection. Each reader fetches the text with an empty default, converts it, and returns the
 * caller's Default when the conversion fails, so an absent key and an unreadable value look alike.
 * Each writer turns the value into text and makes one WriteString call.
 */
#include "TCustomIniFile.h"

#include <cmath>
#include <cstdlib>

#include "GermanFormat.h"
#include "cmod_date.h"

namespace vq {

int TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Ident,
                                int Default) {
    // Trimmed first, so " 0x1F " reads as hexadecimal 31; a bare "0x" is too short for the
    // hexadecimal branch and goes to TextToInt.
    std::string s = Trim(ReadString(Section, Ident, ""));
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        char* end = nullptr;
        long v = std::strtol(s.c_str() + 2, &end, 16);
        // The whole rest must be hex digits: for "0x1G" strtol stops at the G, end does not point
        // at the terminator, and Default is returned; negative results are refused too.
        return (*end == '\0' && v >= 0 && v <= 0xFFFFFFFFL) ? static_cast<int>(v) : Default;
    }
    return TextToInt(s, Default);
}

void TCustomIniFile::WriteInteger(const std::string& Section, const std::string& Ident,
                                  int Value) {
    WriteString(Section, Ident, std::to_string(Value));
}

bool TCustomIniFile::ReadBool(const std::string& Section, const std::string& Ident,
                              bool Default) {
    // The default goes through ReadInteger as 1 or 0, so a missing or invalid value returns
    // Default unchanged; any other integer, such as 2 or -1, reads as true.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const std::string& Section, const std::string& Ident,
                                 double Default) {
    // The German format: "," is the decimal point, "." groups thousands; anything else (such
    // as "3.5") is no number and gives the default.
    double v = 0;
    return ParseRealGerman(ReadString(Section, Ident, ""), v) ? v : Default;
}

void TCustomIniFile::WriteFloat(const std::string& Section, const std::string& Ident,
                                double Value) {
    WriteString(Section, Ident, FloatToText(true, Value));
}

TDateTime TCustomIniFile::ReadDate(const std::string& Section, const std::string& Ident,
                                   TDateTime Default) {
    TDateTime d = 0;
    // Parses the same text as ReadDateTime and cuts off the time of day: 45000.75 becomes 45000.
    return TryParseGermanDateTime(ReadString(Section, Ident, ""), d) ? std::trunc(d) : Default;
}

void TCustomIniFile::WriteDate(const std::string& Section, const std::string& Ident,
                               TDateTime Value) {
    WriteString(Section, Ident, FormatDateTime("dd.mm.yyyy", Value));
}

TDateTime TCustomIniFile::ReadDateTime(const std::string& Section, const std::string& Ident,
                                       TDateTime Default) {
    TDateTime d = 0;
    return TryParseGermanDateTime(ReadString(Section, Ident, ""), d) ? d : Default;
}

void TCustomIniFile::WriteDateTime(const std::string& Section, const std::string& Ident,
                                   TDateTime Value) {
    WriteString(Section, Ident, DateTimeToText(Value));
}

bool TCustomIniFile::SectionExists(const std::string& Section) {
    TStringList keys;
    ReadSection(Section, keys);
    // Only keys count, as ReadSection lists them, so a section that ReadSection finds no keys in
    // reports false.
    return !keys.empty();
}

bool TCustomIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
    TStringList keys;
    ReadSection(Section, keys);
    // A linear scan of the section's keys; the match ignores case.
    for (const auto& k : keys)
        if (SameText(k, Ident)) return true;
    return false;
}

}  // namespace vq

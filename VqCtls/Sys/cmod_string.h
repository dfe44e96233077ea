#pragma once

#include <string>
#include <vector>

#include "Variant.h"

// Text helpers: tokens of separated lists, sub-texts, zero padding, number and Boolean texts,
// variants. Positions are 1-based and count characters. Nothing here raises: conversions
// return their default for bad input.
namespace vq {

using TStringList = std::vector<std::string>;

// No-value marks for reals.
inline constexpr double kNoValue = 1E38;
inline constexpr double kNoValueConversion = 1.23456E40;

std::string GetToken(const std::string& sText, int iNr, char cSep);
std::string GetListToken(const std::string& sText, int iNr);
std::string GetTokenLeadSep(const std::string& sText, int iNr);

std::string StrMid(const std::string& sText, int iFrom, int iCount);
std::string StrFrom(const std::string& sText, int iFrom);
std::string StrLeft(const std::string& sText, int iCount);
std::string StrRight(const std::string& sText, int iCount);
std::string StrStuff(const std::string& sText, int iPos, int iCount, const std::string& sNew);
int StrLength(const std::string& sText);

// Folder separators: the Linux form of the original "\" helpers works with "/".
std::string AddBackslash(const std::string& sText);
std::string RemoveBackslash(const std::string& sText);

int LastPos(const std::string& sText, const std::string& sSub);
int CountOf(const std::string& sText, const std::string& sSub);
TStringList SplitToList(const std::string& sSep, const std::string& sText, int iMinCount);

// Zero-padded decimal text; a negative number keeps its sign in front ("-05" at width 3).
std::string IntToZeroText(long long iValue, int iWidth, bool bFullOnOverflow,
                          const std::string& sOverflow);

std::string FloatToText(bool bLocal, double rValue);
bool TextToBool(const std::string& sText);
double TextToFloat(const std::string& sText, double rDefault);
bool TryTextToFloat(const std::string& sText, double& rValue);
int TextToInt(const std::string& sText, int iDefault);
bool IsNoValue(double rValue);

bool VarHasValue(const Variant& v);
std::string VarToTextDef(const Variant& v, const std::string& sDefault);

std::string Trim(const std::string& s);
std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);
bool SameText(const std::string& a, const std::string& b);
// Replaces every occurrence of sFrom (not empty) by sTo.
std::string ReplaceAll(const std::string& s, const std::string& sFrom, const std::string& sTo);
// The text up to its first line break (CR or LF). What goes into one line of an INI file ends
// there: the rest would become lines of its own and could add keys or whole sections.
std::string FirstLine(const std::string& sText);

}  // namespace vq

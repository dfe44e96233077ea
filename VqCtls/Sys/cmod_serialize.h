#pragma once

#include <string>

#include "DateTime.h"
#include "cmod_string.h"

// How single values are written into, and read back from, the text of the report request
// document and of report parameters. A line is name=value; values are not quoted or escaped.
namespace vq {

std::string SerializeStr(const std::string& sValue);
std::string SerializeInt(long long iValue);
std::string SerializeBool(bool bValue);
std::string SerializeDate(TDateTime dValue);

std::string DeserializeStr(const std::string& sText);
int DeserializeInt(const std::string& sText);
bool DeserializeBool(const std::string& sText);
double DeserializeReal(const std::string& sText);
TDateTime DeserializeDate(const std::string& sText);

void AddIniLineStr(TStringList& SL, const std::string& sName, const std::string& sValue,
                   bool bSkipEmpty);
void AddIniLineInt(TStringList& SL, const std::string& sName, long long iValue, bool bSkipEmpty);
void AddIniLineBool(TStringList& SL, const std::string& sName, bool bValue, bool bSkipEmpty);
void AddIniLineDate(TStringList& SL, const std::string& sName, TDateTime dValue, bool bSkipEmpty);

}  // namespace vq

#pragma once

#include <string>

#include "DateTime.h"

// Date helpers: 14-digit stamps "yyyymmddhhnnss", German date texts, Jet date literals and
// date arithmetic. Nothing here raises; failed conversions give 0 or an empty text.
namespace vq {

// A date-time of this value or less counts as not set.
inline constexpr double kNoDateBound = 9.000001;

int StrToIntSafe(const std::string& sText);
bool IsDateSet(TDateTime d);
bool IsStampValid(const std::string& sStamp, bool bNoParse);
std::string NormalizeStamp(const std::string& sStamp);
TDateTime StampToDate(const std::string& sStamp);
std::string StampToJetLiteral(const std::string& sStamp);
std::string DateToStamp(TDateTime d);
std::string DateToText(bool bDateOnly, TDateTime d);
std::string FormatDateIfSet(const std::string& sFormat, TDateTime d);
std::string DateToJetLiteral(TDateTime d);
std::string DateTimeToText(TDateTime d);
TDateTime TextToDateTime(const std::string& sText);
TDateTime TextToDateTimeMasked(const std::string& sText);
TDateTime TextToDate(const std::string& sText);
std::string TimeTextToStamp(const std::string& sText);
TDateTime TodayDate();
TDateTime DateAdd(const std::string& sUnit, int iCount, TDateTime d);
TDateTime AddYears(int iYears, TDateTime d);
TDateTime AddMonths(int iMonths, TDateTime d);
int DaysInMonth(int iYear, int iMonth);

}  // namespace vq

#pragma once

#include <string>

#include "DateTime.h"

// SQL literals chosen by the database type name, for callers without a provider object (the
// field manager). Texts are always escaped for the back end the type code names, whatever the
// spelling of the type name, so no literal leaves a quote open.
namespace vq {

std::string DateToSQL(TDateTime DateValue, const std::string& sDbType);
std::string BooleanToString(bool BoolValue, const std::string& sDbType);
std::string BooleanToSQL(bool BoolValue, const std::string& sDbType);
std::string StringToSQL(const std::string& StrValue, const std::string& sDbType);
std::string DoubleToString(double DoubleValue, const std::string& sDbType);
std::string DoubleToSQL(double DoubleValue, const std::string& sDbType);

// Active-tab colour of the field-control kit's page control (nothing in the system changes them).
extern bool ActiveTabColorUsed;
extern unsigned ActiveTabColor;

}  // namespace vq

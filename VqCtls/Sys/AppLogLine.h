#pragma once

#include <string>

namespace vq {

// The application-log line every error text of the database layer becomes:
// "APPLOG;" stamp; program path; program version; program file date; computer; unit; function;
// text; (each field followed by ";"). A text that already begins with "APPLOG;" is returned
// unchanged, so a line formatted once passes later reporters unaltered.
std::string FormatAppLogLine(const std::string& sText, const std::string& sUnit,
                             const std::string& sFunction);
// The text field of such a line (everything after the function field, without the closing
// ";"); any other text as it is.
std::string AppLogText(const std::string& sLine);

}  // namespace vq

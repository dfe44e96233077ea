/*
 * Builds and takes apart semicolon-separated application-log lines: FormatAppLogLine puts time,
 * program details, computer, unit and function before a text, and AppLogText gets the text back.
 */
#include "AppLogLine.h"

#include "cmod_date.h"
#include "cmod_fil.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "system_info.h"

namespace vq {

std::string FormatAppLogLine(const std::string& sText, const std::string& sUnit,
                             const std::string& sFunction) {
    if (StrLeft(sText, 7) == "APPLOG;") return sText;
    const std::string program = os::programPath();
    return "APPLOG;" + DateToStamp(Now()) + ";" + program + ";" + FileVersionText(program) + ";" +
           FileDateText(program) + ";" + GetComputerNameText() + ";" + sUnit + ";" + sFunction +
           ";" + sText + ";";
}

std::string AppLogText(const std::string& sLine) {
    if (StrLeft(sLine, 7) != "APPLOG;") return sLine;
    std::size_t pos = 0;
    // Eight semicolons end the prefix and the seven header fields, so a text that holds semicolons
    // is kept whole; a line with fewer returns unchanged.
    for (int field = 0; field < 8; ++field) {
        pos = sLine.find(';', pos);
        if (pos == std::string::npos) return sLine;
        ++pos;
    }
    std::string text = sLine.substr(pos);
    if (!text.empty() && text.back() == ';') text.pop_back();
    return text;
}

}  // namespace vq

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

}  // namespace vq

#pragma once

#include <string>

namespace vq {

// An error text as a planner reads it, and the whole of it for whoever looks into it.
struct TBenutzerMeldung {
    std::string sText;     // what the box says
    std::string sDetails;  // the whole original text; empty when it says nothing more
};

// Reads an error text for a message box: an application-log line ("APPLOG;…") gives its text
// field, a database error loses its statement (" bei SQL:…"), and the engine messages planners
// meet (a locked database, a full disk, a file that cannot be written or was removed, a damaged
// file, a missing file, a lost server) are said in plain German. The original text goes to the
// details whenever the shown text differs from it. Other texts stay as they are. Sentences that
// follow an application-log line after a blank line (what came of the failure: nothing stored,
// say) are the caller's own and follow the line's German text.
TBenutzerMeldung MeldungFuerBenutzer(const std::string& sText);

}  // namespace vq

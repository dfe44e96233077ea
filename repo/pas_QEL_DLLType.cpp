/*
 * Finds the spreadsheet library file for a function code, the folder it is loaded from and the
 * shared-object file on disk.
 */
#include "pas_QEL_DLLType.h"

#include <cstdlib>

#include "cmod_XlsFileMuster.h"
#include "cmod_fil.h"
#include "cmod_glo.h"
#include "cmod_string.h"

namespace vq {

std::string QelDllFileName(int iCode) {
    switch (iCode) {
        case 4:
            return "Qel103.dll";
        case 20001:
            return "Qel102.dll";
        default:
            return "Qel101.dll";
    }
}

std::string QelDllFolder(int /*iCode*/, const std::string& sFolder) {
    if (IsDeveloperMachine()) {
        const char* dev = std::getenv("W260_QEL_DEV_DIR");
        if (dev && *dev) return AddBackslash(dev);
    }
    return sFolder;
}

std::string LoadableQelFile(const std::string& sFolder, const std::string& sDllName) {
    std::string sDir = AddBackslash(sFolder);
    std::string sBase = FileNameWithExt(sDllName);
    // Only the last dot is cut: "Qel103.dll" gives the base "Qel103", and a name without a dot
    // stays whole.
    if (auto dot = sBase.rfind('.'); dot != std::string::npos) sBase.erase(dot);
    for (const std::string& candidate : {sBase + ".so", "lib" + sBase + ".so"}) {
        std::string found = FindFileIgnoringCase(sDir + candidate);
        if (!found.empty()) return found;
    }
    // Neither candidate was found, so the caller still gets sDir followed by "Qel103.so" to try.
    return sDir + sBase + ".so";
}

}  // namespace vq

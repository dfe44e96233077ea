/*
 * Locates workbook templates and measures files using POSIX stat and std::filesystem.
 * FindFileIgnoringCase accepts the exact path first and scans the folder for a case-insensitive
 * name match only when that fails. Execute passes the extensions xlsm, xlsx and xls to it in that
 * order. On the first hit, Execute asks NextFreeExchangeFile for the output name.
 */
#include "cmod_XlsFileMuster.h"

#include <sys/stat.h>

#include <filesystem>

#include "cmod_fil.h"
#include "cmod_string.h"

namespace vq {

std::string FindFileIgnoringCase(const std::string& sPath) {
    if (sPath.empty()) return {};
    struct stat st {};
    if (::stat(sPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return sPath;
    std::string sDir = FilePathOf(sPath);
    std::string sName = UpperCase(FileNameWithExt(sPath));
    std::error_code ec;
    std::filesystem::directory_iterator it(sDir.empty() ? std::string(".") : sDir, ec);
    // A folder that cannot be opened gives the same empty result as no match.
    if (ec) return {};
    for (const auto& entry : it) {
        if (UpperCase(entry.path().filename().string()) != sName) continue;
        if (!entry.is_regular_file(ec)) continue;
        return sDir + entry.path().filename().string();
    }
    return {};
}

TXlsFileMuster::TXlsFileMuster(const std::string& sDirMuster, const std::string& sDirFile,
                               const std::string& sFile)
    : m_sDirMuster(sDirMuster), m_sDirFile(sDirFile), m_sFile(sFile) {}

bool TXlsFileMuster::Execute() {
    // The results are cleared first, so a run that finds no template leaves them empty instead of
    // holding an earlier run's values.
    m_sApp.clear();
    m_sFullPathMuster.clear();
    m_sFullPathFile.clear();
    std::string sBase = AddBackslash(m_sDirMuster) + m_sFile;
    for (const char* sExt : {"xlsm", "xlsx", "xls"}) {
        std::string sFound = FindFileIgnoringCase(sBase + "." + sExt);
        if (sFound.empty()) continue;
        m_sApp = sExt;
        m_sFullPathMuster = sFound;
        m_sFullPathFile =
            NextFreeExchangeFile(AddBackslash(m_sDirFile), m_sFile + "_", m_sApp, 5, "");
        return true;
    }
    return false;
}

long long FileLengthOf(const std::string& sFile) {
    struct stat st {};
    // A missing or unreadable file gives 0, the same as an empty file.
    if (::stat(sFile.c_str(), &st) != 0) return 0;
    return static_cast<long long>(st.st_size);
}

}  // namespace vq

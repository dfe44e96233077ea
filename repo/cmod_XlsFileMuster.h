#pragma once

#include <string>

// The report server's part of the file helpers: the workbook template finder and the file
// length for the response.
namespace vq {

// Finds the workbook template <folder>/<name> with the extension ".xlsm", ".xlsx" or ".xls"
// (first found wins) and chooses the next free numbered output name for it,
// <output folder>/<name>_<four digits>.<same extension>; files of that pattern older than
// 5 seconds are deleted first.
class TXlsFileMuster {
public:
    TXlsFileMuster(const std::string& sDirMuster, const std::string& sDirFile,
                   const std::string& sFile);

    // True when a template was found; otherwise the results are empty.
    bool Execute();

    const std::string& FullPathMuster() const { return m_sFullPathMuster; }
    const std::string& FullPathFile() const { return m_sFullPathFile; }
    // The extension found, without dot.
    const std::string& App() const { return m_sApp; }

private:
    std::string m_sDirMuster;
    std::string m_sDirFile;
    std::string m_sFile;
    std::string m_sApp;
    std::string m_sFullPathMuster;
    std::string m_sFullPathFile;
};

// The path of an existing file: sPath itself, or else the one file in its folder whose name
// equals the name of sPath without regard to letter case (as the original platform finds
// templates); empty when there is none.
std::string FindFileIgnoringCase(const std::string& sPath);

// The file's length in bytes; 0 when it cannot be read.
long long FileLengthOf(const std::string& sFile);

}  // namespace vq

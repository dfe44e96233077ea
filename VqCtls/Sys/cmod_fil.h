#pragma once

#include <string>

#include "DateTime.h"

// Paths, path macros, file probes, file dates and versions, and the numbered exchange files.
// Folders use "/" and a path has no drive: the drive part of every result is empty.
namespace vq {

void SplitPath(const std::string& sPath, std::string& sDrive, std::string& sDir,
               std::string& sName, std::string& sExt, std::string& sFull);
std::string ChangeExt(const std::string& sPath, const std::string& sExt);
std::string FileNameOnly(const std::string& sPath);
std::string FileNameWithExt(const std::string& sPath);
std::string FilePathOf(const std::string& sPath);
std::string PathWithoutExt(const std::string& sPath);

// Shell folder identifiers of the path macros.
inline constexpr int kFolderProgramFiles = 38;
inline constexpr int kFolderCommonAppData = 35;
inline constexpr int kFolderCommonDocuments = 46;
inline constexpr int kFolderAppData = 26;
inline constexpr int kFolderPersonal = 5;
inline constexpr int kFolderExePath = -1;  // the running program's folder
inline constexpr int kFolderNone = 0;

struct PathMacroHit {
    int iFolderId = kFolderNone;
    int iPos = 0;  // 1-based character position of the macro
    int iLen = 0;
};
PathMacroHit FindPathMacro(const std::string& sUpperPath);
// The folder a macro stands for, without a trailing "/".
std::string PathMacroFolder(int iFolderId);
std::string ExpandPathMacros(const std::string& sPath);

bool FileExists(const std::string& sFile);

// Configuration, login, key and exchange files are read only when they are regular files of at
// most this size (generous, since exchange files may carry large values).
inline constexpr long long kMaxConfigFileBytes = 256LL * 1024 * 1024;
// Reads a whole configuration file into bytes; an empty text, or why it cannot be read (not
// there, not a regular file such as a device or a folder, larger than iMaxBytes).
std::string ReadConfigFile(const std::string& sFile, std::string& bytes,
                           long long iMaxBytes = kMaxConfigFileBytes);
// The same checks without reading the content: empty when the file can be read as a
// configuration file or does not exist at all (nothing to lose by writing it), else why it
// cannot be read. A file that cannot be read must not be written over.
std::string ConfigFileProblem(const std::string& sFile, long long iMaxBytes = kMaxConfigFileBytes);
bool PrepareNewFile(const std::string& sFile);
bool FileDelete(const std::string& sFile);
// Last-write date-time of the file; 0 when it does not exist.
TDateTime FileDateTime(const std::string& sFile);
// "dd.mm.yyyy hh:nn:ss"; empty when the file does not exist.
std::string FileDateText(const std::string& sFile);
// The "FileVersion" of a program file's version resource; empty for a file without one. The
// running program answers from the resource it carries in memory, without reading its file;
// other files are searched in pieces.
std::string FileVersionText(const std::string& sFile);
// Called once at start-up by the version resource of a program (never of a shared library):
// the resource text, which then answers FileVersionText for the running program's file.
void RegisterProgramVersionResource(const char* sResource);
// The next free name sDir + sPrefix + four digits + "." + sExt, reserved by creating it empty
// (exclusively, with iMode narrowed by the umask; 0600 for files that carry request data):
// the caller writes over it. Files of that numbered form (and their companions with
// sCompanionExt) older than iLifetimeSec seconds are swept first; a lifetime below 0 counts as
// 0. Other files in the folder are left alone. Empty when no name could be reserved.
std::string NextFreeExchangeFile(const std::string& sDir, const std::string& sPrefix,
                                 const std::string& sExt, int iLifetimeSec,
                                 const std::string& sCompanionExt, int iMode = 0666);
std::string IntToFixedDigits(long long iValue, int iWidth);

}  // namespace vq

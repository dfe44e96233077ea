#pragma once

#include <string>

// Which spreadsheet library file a function code needs and where it is loaded from.
namespace vq {

// Library code of the workbook template library.
inline constexpr int kQelCodeXls = 4;

// 4 gives "Qel103.dll", 20001 "Qel102.dll", every other code "Qel101.dll" (the Windows names;
// LoadableQelFile maps them to the file on disk).
std::string QelDllFileName(int iCode);
// The folder to load from: sFolder (the program's folder); on the makers' own machines the
// folder named by environment variable W260_QEL_DEV_DIR when that is set.
std::string QelDllFolder(int iCode, const std::string& sFolder);
// The file on disk for a library name: "Qel103.dll" is "Qel103.so" (also tried:
// "libQel103.so", in any letter case of the name).
std::string LoadableQelFile(const std::string& sFolder, const std::string& sDllName);

}  // namespace vq

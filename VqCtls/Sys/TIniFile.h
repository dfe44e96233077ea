#pragma once

#include <string>
#include <vector>

#include "TCustomIniFile.h"

namespace vq {

// Stands in for the platform's plain INI file functions (the per-user input file, vqwin.ini):
// every WriteString goes to the file at once, keeping all other content (comments, order,
// other sections) as it is; sections and keys compare without regard to case; a new key goes at
// the end of its section, a new section at the end of the file. The file is read as UTF-8,
// UTF-16 or Windows-1252 (byte-order mark aware) and written as UTF-8 with CR LF line ends.
// A file that is there but cannot be read (not a regular file, too large, no permission) is
// read as empty and never written: a write leaves it as it is and reports why by LastError(),
// as it reports a file that cannot be written; nothing throws.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const std::string& FileName);

    std::string ReadString(const std::string& Section, const std::string& Ident,
                           const std::string& Default) override;
    void WriteString(const std::string& Section, const std::string& Ident,
                     const std::string& Value) override;
    void ReadSection(const std::string& Section, TStringList& Strings) override;
    void ReadSections(TStringList& Strings) override;
    void ReadSectionValues(const std::string& Section, TStringList& Strings) override;
    void EraseSection(const std::string& Section) override;
    void DeleteKey(const std::string& Section, const std::string& Ident) override;
    std::string UpdateFile() override;  // nothing pending: writes happen at once

    const std::string& LastError() const { return m_LastError; }

private:
    // The file's lines for a change; false (with LastError set) when it is there but cannot be
    // read.
    bool loadForWrite(std::vector<std::string>& lines);
    std::string m_LastError;
};

}  // namespace vq

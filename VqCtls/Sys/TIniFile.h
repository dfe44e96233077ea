#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TCustomIniFile.h"

namespace vq {

// Stands in for the platform's plain INI file functions (the per-user input file, vqwin.ini):
// every WriteString goes to the file at once, keeping all other content (comments, order,
// other sections) as it is; sections and keys compare without regard to case; a new key goes at
// the end of its section, a new section at the end of the file. The file is read as UTF-8,
// UTF-16 or Windows-1252 (byte-order mark aware) and written as UTF-8 with CR LF line ends.
// Each write is one locked read–change–write of the whole file (ChangeFileWhole): at a link's
// target, keeping mode, owner and group, whole or not at all; a new file gets the mode the umask
// gives. A file that is there but cannot be read (not a regular file, too large, no permission)
// is read as empty and never written: a write leaves it as it is and reports why by
// LastError(), as it reports a file that cannot be written; nothing throws.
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

    // Runs fn as one change of the file: the file is locked and read once, fn's reads and
    // writes work on what was read, and the file is written once, whole, when fn returns an
    // empty text and changed something. With bOnlyIniText, a file that is there but is no INI
    // text (see IniTextProblem) is refused and stays as it is, and fn does not run. Returns fn's
    // text, or why the file could not be read or written; empty on success.
    std::string Change(const std::function<std::string(TIniFile&)>& fn, bool bOnlyIniText = false);

    const std::string& LastError() const { return m_LastError; }

private:
    using Lines = std::vector<std::string>;
    // The lines to read: those of a running Change, else the file's.
    Lines current() const;
    // Applies edit to the file's lines (those of a running Change, else the file under its
    // lock); edit returns whether it changed anything.
    void edit(const std::function<bool(Lines&)>& change);

    std::string m_LastError;
    Lines* m_pChange = nullptr;
    bool m_bChanged = false;
};

// Why bytes that stand in a file without a crypt header are no INI text; empty when they are
// one. The text is decoded as the readers decode plain files (byte-order marks, else UTF-8, else
// Windows-1252); it must hold no control characters besides tabs and line ends, and each line
// that is not empty must be a section, a "key=value" entry or a comment.
std::string IniTextProblem(const std::string& bytes);

}  // namespace vq

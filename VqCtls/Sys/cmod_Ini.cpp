/*
 * Keeps a whole INI file in memory as a flat list of entries "section#key=value" and writes it
 * back only after a change. LoadFile reads the plain or crypt file through TVqCrypt::GetFileText,
 * and SetText turns its lines into entries. The readers match a key by its trimmed, upper-cased
 * name (findetLeser), and WriteString keeps exactly one entry per key. Every change goes through
 * ListChanged, and UpdateFile, which the destructor also calls, writes the sorted BuildFileText
 * through TVqCrypt::WriteFile only while that flag is set and writing is not suppressed. The free
 * functions test for files and folders and create the folders a file needs.
 */
#include "cmod_Ini.h"

#include <sys/stat.h>

#include <algorithm>

#include "Utf8.h"
#include "cmod_fil.h"
#include "notifier.h"

namespace vq {

namespace {

// The name part of an entry: everything before its first "=" (the whole entry without one).
std::string entryName(const std::string& entry) {
    std::size_t eq = entry.find('=');
    return eq == std::string::npos ? entry : entry.substr(0, eq);
}

// Compares character counts and UTF-8 text without regard to case, so the prefix "Main#" also
// matches "MAIN#User=x". Unlike findetLeser, the prefix is not trimmed.
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    return StrLength(text) >= StrLength(prefix) &&
           utf8::equalsNoCase(StrLeft(text, StrLength(prefix)), prefix);
}

// Whether the entry is one the readers find under target (upper case, trimmed section + "#" +
// key): its name before the first "=", trimmed, in any case; an entry without a name is none.
bool findetLeser(const std::string& entry, const std::string& target) {
    const std::size_t eq = entry.find('=');
    return eq != std::string::npos && eq >= 1 && UpperCase(Trim(entry.substr(0, eq))) == target;
}

// CR, LF and CRLF each end a line, and empty lines in between are kept. For example "a\r\n\r\nb"
// gives {"a", "", "b"}, and a trailing line without a break is kept only when it is not empty.
TStringList splitLines(const std::string& text) {
    TStringList lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // Skips the LF of a CRLF so that the pair ends only one line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

TCryIniFile::TCryIniFile(const std::string& FileName, TCryptMethode ACryptMethode, int AKeyNr)
    : TCustomIniFile(FileName), m_CryptMethode(ACryptMethode), m_KeyNr(AKeyNr) {
    LoadFile(FileName);
}

TCryIniFile::TCryIniFile(const std::string& FileName, NoRead) : TCustomIniFile(FileName) {}

TCryIniFile* TCryIniFile::CreateNoCrypt(const std::string& FileName, bool) {
    return new TCryIniFile(FileName, cymNo, 1);
}

TCryIniFile* TCryIniFile::CreateNoRead(const std::string& FileName) {
    return new TCryIniFile(FileName, NoRead{});
}

TCryIniFile::~TCryIniFile() {
    // Writes back only after a change; a destructor cannot return the error, so it goes to the
    // notifier.
    std::string error = UpdateFile();
    if (!error.empty()) os::notifier().error("", error);
}

void TCryIniFile::LoadFile(const std::string& FileName) {
    m_ListModified = false;
    m_bLoadFailed = false;
    m_bCheckValueMatched = true;
    m_LastError.clear();
    if (FileName.empty()) return;
    std::string text;
    // A name holding "*" or "?" counts as missing, and a missing file simply leaves the list empty
    // without setting m_bLoadFailed.
    if (FileExistsEx(FileName, false)) {
        TVqCrypt crypt;
        if (!crypt.GetFileText(FileName, text)) {
            text.clear();
            m_bLoadFailed = true;
            m_LastError = crypt.LastError().empty()
                              ? "Die Datei \"" + FileName + "\" kann nicht gelesen werden."
                              : crypt.LastError();
        }
        // Version-1 data sets m_bHalt, which also counts as not matching.
        m_bCheckValueMatched = crypt.CheckValueMatched() && !crypt.m_bHalt;
    }
    SetText(text);
    // SetText marks the list changed, so the flag is reset here; otherwise a freshly loaded file
    // would be written back on destruction.
    m_ListModified = false;
}

void TCryIniFile::SetText(const std::string& FileAsStr) {
    ListChanged();
    m_List.clear();
    std::string section;
    for (const auto& raw : splitLines(FileAsStr)) {
        std::string line = Trim(raw);
        // Blank lines and ";" comments are dropped, so they are lost on the next write.
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = Trim(line.substr(1, line.size() - 2));
            continue;
        }
        // Lines before any section header get an empty section ("#key=value"). Lines without "="
        // are kept here but dropped by BuildFileText.
        m_List.push_back(section + "#" + line);
    }
}

std::string TCryIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) {
    // An empty Ident returns the whole section as "key=value\r\n" lines.
    if (Ident.empty()) {
        TStringList lines;
        ReadSectionNamesAndValues(Section, lines);
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        return text;
    }
    // For example, Section "Main" and Ident "User" give "MAIN#USER". This finds the entry
    // "main#User = x" and returns "x", since the value is trimmed after the first "=".
    const std::string target = UpperCase(Trim(Section + "#" + Ident));
    for (const auto& entry : m_List)
        if (findetLeser(entry, target)) return Trim(entry.substr(entry.find('=') + 1));
    return Default;
}

void TCryIniFile::WriteString(const std::string& ASection, const std::string& AIdent,
                              const std::string& AValue) {
    // Each part ends at its first line break, so that no part adds keys or sections.
    const std::string Section = FirstLine(ASection);
    const std::string Ident = FirstLine(AIdent);
    const std::string Value = FirstLine(AValue);
    const std::string name = Section + "#" + Ident;
    // The entries the readers take for this key (names compared trimmed, without regard to
    // case): the first gets the value, and any further one goes, so that what is written is
    // what every reader reads.
    const std::string target = UpperCase(Trim(name));
    const auto sameKey = [&](const std::string& e) { return findetLeser(e, target); };
    const std::string entry = name + "=" + Value;
    auto first = std::find_if(m_List.begin(), m_List.end(), sameKey);
    if (first != m_List.end()) {
        // Searches only after first, so first stays valid while the duplicates are moved to the
        // end and erased.
        auto further = std::remove_if(std::next(first), m_List.end(), sameKey);
        if (further != m_List.end()) {
            m_List.erase(further, m_List.end());
            ListChanged();
        }
        // An empty value removes the key, so an empty value is never stored; DeleteKey relies on
        // this.
        if (Value.empty()) {
            m_List.erase(first);
            ListChanged();
        } else if (*first != entry) {
            *first = entry;
            ListChanged();
        }
    } else if (!Value.empty()) {
        m_List.push_back(entry);
        ListChanged();
    }
}

void TCryIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
    WriteString(Section, Ident, "");
}

void TCryIniFile::EraseSection(const std::string& Section) {
    const std::string prefix = Section + "#";
    auto removed = std::remove_if(m_List.begin(), m_List.end(), [&](const std::string& e) {
        return startsWithNoCase(e, prefix);
    });
    if (removed == m_List.end()) return;
    m_List.erase(removed, m_List.end());
    ListChanged();
}

void TCryIniFile::ReadSection(const std::string& Section, TStringList& Strings) {
    Strings.clear();
    const std::string prefix = Section + "#";
    const int skip = StrLength(prefix);
    for (const auto& e : m_List)
        if (startsWithNoCase(e, prefix)) Strings.push_back(StrFrom(entryName(e), skip + 1));
}

void TCryIniFile::ReadSectionValues(const std::string& Section, TStringList& Strings) {
    Strings.clear();
    const std::string prefix = Section + "#";
    for (const auto& e : m_List) {
        if (!startsWithNoCase(e, prefix)) continue;
        std::size_t eq = e.find('=');
        // An entry without "=" gives an empty value, so the result stays aligned with ReadSection.
        Strings.push_back(eq == std::string::npos ? std::string() : e.substr(eq + 1));
    }
}

void TCryIniFile::ReadSectionNamesAndValues(const std::string& Section, TStringList& Strings) {
    Strings.clear();
    const std::string prefix = Section + "#";
    const int skip = StrLength(prefix);
    for (const auto& e : m_List)
        if (startsWithNoCase(e, prefix)) Strings.push_back(StrFrom(e, skip + 1));
}

void TCryIniFile::ReadSections(TStringList& Strings) {
    Strings.clear();
    bool first = true;
    std::string last;
    for (const auto& e : m_List) {
        // Only neighbouring entries with the same section (compared without regard to case) are
        // merged. An unsorted list in which a section appears twice, apart, names it twice, and an
        // entry without "#" counts as a section of its own.
        std::string section = e.substr(0, e.find('#'));
        if (first || !utf8::equalsNoCase(section, last)) Strings.push_back(section);
        last = section;
        first = false;
    }
}

void TCryIniFile::RenameSection(const std::string& OldName, const std::string& ANewName) {
    // Only the new name is cut at its first line break; the old name is matched as a
    // case-insensitive prefix.
    const std::string NewName = FirstLine(ANewName);
    const std::string prefix = OldName + "#";
    const int skip = StrLength(prefix);
    for (auto& e : m_List) {
        if (!startsWithNoCase(e, prefix)) continue;
        e = NewName + "#" + StrFrom(e, skip + 1);
        ListChanged();
    }
}

void TCryIniFile::Clear() {
    // Clearing an empty list does not mark it changed.
    if (m_List.empty()) return;
    m_List.clear();
    ListChanged();
}

void TCryIniFile::SetList(const TStringList& list) {
    m_List = list;
    ListChanged();
}

void TCryIniFile::Assign(const TCryIniFile& Value) {
    Clear();
    m_List = Value.m_List;
    ListChanged();
    m_CryptMethode = Value.m_CryptMethode;
    SetKeyNr(Value.m_KeyNr);
}

void TCryIniFile::SetKeyNr(int keyNr) {
    // The same number does nothing; a different one rereads m_FileName and drops unsaved changes.
    if (keyNr == m_KeyNr) return;
    m_KeyNr = keyNr;
    LoadFile(m_FileName);
}

void TCryIniFile::ReloadFile() {
    LoadFile(m_FileName);
    m_ListModified = false;
}

std::string TCryIniFile::UpdateFile() {
    m_LastError.clear();
    // Nothing is written when the list is unchanged or writing is suppressed, and the result is
    // then empty.
    if (!m_ListModified || m_bDoNotUpdateFile) return {};
    m_LastError = DoWriteFile(m_FileName);
    // After a failed write the list stays marked as changed, so a later UpdateFile or the
    // destructor tries again.
    if (m_LastError.empty()) m_ListModified = false;
    return m_LastError;
}

std::string TCryIniFile::BuildFileText() {
    // Sorting whole entries without regard to case puts the entries of each section together with
    // their keys in order, and equal entries keep their order. The sort rearranges m_List itself.
    std::stable_sort(m_List.begin(), m_List.end(), [](const std::string& a, const std::string& b) {
        return utf8::compareNoCase(a, b) < 0;
    });
    std::string text, previous;
    for (const auto& raw : m_List) {
        std::string entry = Trim(raw);
        std::size_t hash = entry.find('#');
        if (entry.find('=') == std::string::npos || hash == std::string::npos) continue;
        std::string section = entry.substr(0, hash);
        // Sections are compared exactly here. Thus "Main#a", "MAIN#b" and "Main#c" sort together
        // yet get three headers.
        if (section != previous) {
            // A blank line separates each section from the one before it.
            if (!text.empty()) text += "\r\n";
            text += "[" + section + "]\r\n";
            previous = section;
        }
        text += entry.substr(hash + 1) + "\r\n";
    }
    return text;
}

std::string TCryIniFile::FileData(std::string& bytes) {
    TVqCrypt crypt;
    if (crypt.FileData(m_FileName, BuildFileText(), m_CryptMethode, bytes)) return {};
    return crypt.LastError();
}

std::string TCryIniFile::DoWriteFile(const std::string& AFileName) {
    if (AFileName.empty()) return {};
    // The parent folders must exist before the file can be written.
    ForceFileDirectory(AFileName);
    TVqCrypt crypt;
    if (!crypt.WriteFile(AFileName, BuildFileText(), m_CryptMethode)) {
        if (!crypt.LastError().empty()) return crypt.LastError();
        return "Die Datei \"" + AFileName + "\" konnte nicht geschrieben werden.";
    }
    return {};
}

bool FileExistsEx(const std::string& FileName, bool bAllowWildcards) {
    if (FileName.empty()) return false;
    if (!bAllowWildcards && FileName.find_first_of("*?") != std::string::npos) return false;
    return FileExists(FileName);
}

bool DirectoryExistsEx(const std::string& Path) {
    if (Path.empty()) return false;
    // Drops a trailing separator, except from a one-character path such as "/".
    std::string p = Path.size() > 1 ? RemoveBackslash(Path) : Path;
    struct stat st{};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ForceDirectoriesEx(const std::string& Path) {
    std::string p = RemoveBackslash(Path);
    // Stops at paths of two characters or fewer and at folders that exist. Errors from mkdir are
    // not checked.
    if (StrLength(p) <= 2 || DirectoryExistsEx(p)) return;
    std::size_t slash = p.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        std::string parent = p.substr(0, slash);
        // Creates the parents first, from the top down.
        if (parent != p) ForceDirectoriesEx(parent);
    }
    ::mkdir(p.c_str(), 0777);  // narrowed by the umask as usual
}

void ForceFileDirectory(const std::string& FileName) {
    // An existing file means its folder is there already.
    if (FileName.empty() || FileExists(FileName)) return;
    ForceDirectoriesEx(FilePathOf(FileName));
}

}  // namespace vq

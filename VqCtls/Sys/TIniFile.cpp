/*
 * Edits an INI file line by line, so comments, order and unknown lines survive. Small helpers
 * recognise header and entry lines and find a section's line range and a key's line within it.
 * Reads take their lines from current(): either the buffer of a running Change or a fresh load of
 * the file. Writes go through edit. Without a running Change, edit opens one, so each write
 * outside Change is one locked read, change and rewrite. IniTextProblem checks bytes before a
 * Change that asks for plain INI text.
 */
#include "TIniFile.h"

#include <optional>

#include "Cp1252.h"
#include "FileChange.h"
#include "Utf8.h"
#include "cmod_fil.h"
#include "cmod_string.h"

namespace vq {

namespace {

using Lines = std::vector<std::string>;

Lines linesOf(const std::string& bytes) {
    Lines lines;
    // CR LF, a lone CR and a lone LF each end one line: "a\r\nb\rc" gives a, b and c.
    const std::string text = cp1252::decodeFileText(bytes);
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // A last line without a break is kept; a break at the very end adds no empty line, so "a\n"
    // gives one line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The file as lines; a missing or unreadable file has none.
Lines loadLines(const std::string& fileName) {
    std::string bytes;
    // The read error text is dropped here; only Change reports it.
    if (!ReadConfigFile(fileName, bytes).empty()) return {};
    return linesOf(bytes);
}

std::string textOf(const Lines& lines) {
    std::string text;
    // Every line, the last one too, gets CR LF, so linesOf reads back exactly the lines written,
    // blank ones included.
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

// The section name of a header line "[name]"; nothing for any other line.
std::optional<std::string> sectionOf(const std::string& line) {
    std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return std::nullopt;
    std::size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    // Text after the closing bracket is ignored: "[ Main ] ;x" names Main.
    return Trim(t.substr(1, close - 1));
}

// Key and value of an entry line "key=value"; nothing for comments and other lines.
bool entryOf(const std::string& line, std::string& key, std::string& value) {
    std::string t = Trim(line);
    // Only ';' marks a comment here. The key is cut at the first '=', so "a=b=c" has key a and
    // value b=c, and "=x" is no entry.
    if (t.empty() || t[0] == ';') return false;
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return !key.empty();
}

// Line range [begin, end) of the first section of that name: begin is the header line.
struct SectionRange {
    std::size_t begin = 0, end = 0;
    bool found = false;
};

SectionRange findSection(const Lines& lines, const std::string& section) {
    SectionRange r;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto name = sectionOf(lines[i]);
        if (!name) continue;
        // The range ends at the next header of any name, so a later section of the same name lies
        // outside it and is never read or changed.
        if (r.found) {
            r.end = i;
            return r;
        }
        if (SameText(*name, section)) {
            r.found = true;
            r.begin = i;
        }
    }
    // A section that runs to the end of the file: ["[A]","x=1"] gives begin 0 and end 2.
    r.end = lines.size();
    return r;
}

// Index of the first entry line of the key inside the section; npos when there is none.
std::size_t findKey(const Lines& lines, const SectionRange& r, const std::string& ident) {
    if (!r.found) return std::string::npos;
    std::string key, value;
    // The first match wins; a repeated key further down stays hidden until the first one is
    // deleted.
    for (std::size_t i = r.begin + 1; i < r.end; ++i)
        if (entryOf(lines[i], key, value) && SameText(key, ident)) return i;
    return std::string::npos;
}

// A line break inside a value would start a new entry of the reader's choosing.
std::string oneLine(const std::string& value) {
    std::string out = value;
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

}  // namespace

TIniFile::TIniFile(const std::string& FileName) : TCustomIniFile(FileName) {}

TIniFile::Lines TIniFile::current() const {
    // A copy, so every read outside a Change loads the whole file again.
    return m_pChange ? *m_pChange : loadLines(m_FileName);
}

void TIniFile::edit(const std::function<bool(Lines&)>& change) {
    // Without a running Change the edit wraps itself in one; the inner call finds m_pChange set
    // and applies the edit once, under the file's lock.
    if (!m_pChange) {
        // One write: a change of its own.
        Change([&](TIniFile&) {
            edit(change);
            return std::string();
        });
        return;
    }
    // change is evaluated first so that it always runs; an earlier change in the same Change keeps
    // m_bChanged true.
    m_bChanged = change(*m_pChange) || m_bChanged;
}

std::string TIniFile::Change(const std::function<std::string(TIniFile&)>& fn, bool bOnlyIniText) {
    m_LastError = ChangeFileWhole(
        m_FileName, TFileMode{},
        [&](const std::string& target, bool exists, std::string& bytes, bool& write) {
            Lines lines;
            if (exists) {
                // What could not be read would be lost by writing the file anew.
                std::string error = ReadConfigFile(target, bytes);
                if (!error.empty()) return error + " Sie bleibt, wie sie war.";
                if (bOnlyIniText) error = IniTextProblem(bytes);
                if (!error.empty())
                    return "Die Datei \"" + m_FileName + "\" ist kein INI-Text (" + error +
                           "); sie bleibt unverändert.";
                lines = linesOf(bytes);
            }
            // fn's reads and edits see these lines through m_pChange; it is reset before the
            // callback returns, so later calls go back to the file.
            m_pChange = &lines;
            m_bChanged = false;
            std::string error = fn(*this);
            m_pChange = nullptr;
            // An error from fn, or edits that changed nothing, leave the file untouched; bytes are
            // filled either way.
            write = error.empty() && m_bChanged;
            bytes = textOf(lines);
            return error;
        });
    return m_LastError;
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) {
    Lines lines = current();
    std::size_t i = findKey(lines, findSection(lines, Section), Ident);
    // A key that is present with an empty value returns "", not Default.
    if (i == std::string::npos) return Default;
    std::string key, value;
    entryOf(lines[i], key, value);
    return value;
}

void TIniFile::WriteString(const std::string& ASection, const std::string& AIdent,
                           const std::string& Value) {
    // A line break in a section or key name would add lines of the caller's choosing.
    const std::string Section = FirstLine(ASection);
    const std::string Ident = FirstLine(AIdent);
    edit([&](Lines& lines) {
        std::string entry = Ident + "=" + oneLine(Value);
        SectionRange r = findSection(lines, Section);
        std::size_t i = findKey(lines, r, Ident);
        if (i != std::string::npos) {
            std::string key, old;
            entryOf(lines[i], key, old);
            // Keeps the key's spelling from the file: writing PORT over "Port = 1" gives "Port=…".
            // An identical line counts as no change, so the file is not rewritten.
            const std::string line = key + "=" + oneLine(Value);
            if (lines[i] == line) return false;
            lines[i] = line;
        } else if (r.found) {
            // After the section's last non-blank line, so that a blank separator line stays last.
            std::size_t at = r.end;
            while (at > r.begin + 1 && Trim(lines[at - 1]).empty()) --at;
            // With ["[A]","x=1","","[B]"] the end is 3; the blank line moves the insertion to 2,
            // so y=2 lands after x=1.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
        } else {
            // A blank line separates the new section from a non-blank last line.
            if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
            lines.push_back("[" + Section + "]");
            lines.push_back(entry);
        }
        return true;
    });
}

void TIniFile::ReadSection(const std::string& Section, TStringList& Strings) {
    Strings.clear();
    Lines lines = current();
    SectionRange r = findSection(lines, Section);
    if (!r.found) return;
    std::string key, value;
    // Keys in file order, repeated ones included; comments and other lines are skipped.
    for (std::size_t i = r.begin + 1; i < r.end; ++i)
        if (entryOf(lines[i], key, value)) Strings.push_back(key);
}

void TIniFile::ReadSections(TStringList& Strings) {
    Strings.clear();
    for (const std::string& line : current()) {
        auto name = sectionOf(line);
        if (!name) continue;
        bool known = false;
        // Case-insensitive, so [Main] and [MAIN] are listed once, in the spelling met first.
        for (const std::string& s : Strings) known = known || SameText(s, *name);
        if (!known) Strings.push_back(*name);
    }
}

void TIniFile::ReadSectionValues(const std::string& Section, TStringList& Strings) {
    Strings.clear();
    Lines lines = current();
    SectionRange r = findSection(lines, Section);
    if (!r.found) return;
    std::string key, value;
    // Entries come back rebuilt from the trimmed key and value, not as the raw line.
    for (std::size_t i = r.begin + 1; i < r.end; ++i)
        if (entryOf(lines[i], key, value)) Strings.push_back(key + "=" + value);
}

void TIniFile::EraseSection(const std::string& Section) {
    edit([&](Lines& lines) {
        SectionRange r = findSection(lines, Section);
        if (!r.found) return false;
        // Drops the header and everything up to the next header, comments and trailing blank lines
        // included, for the first section of that name only.
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(r.begin),
                    lines.begin() + static_cast<std::ptrdiff_t>(r.end));
        return true;
    });
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
    edit([&](Lines& lines) {
        std::size_t i = findKey(lines, findSection(lines, Section), Ident);
        if (i == std::string::npos) return false;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    });
}

std::string TIniFile::UpdateFile() {
    // Reports the outcome of the last Change, which every write runs.
    return m_LastError;
}

std::string IniTextProblem(const std::string& bytes) {
    const std::string text = cp1252::decodeFileText(bytes);
    for (std::size_t i = 0; i < text.size();) {
        // utf8::next advances i past one code point. C0 controls other than tab and line ends are
        // refused, and so are DEL and the C1 range.
        const char32_t cp = utf8::next(text, i);
        if ((cp < 0x20 && cp != '\t' && cp != '\r' && cp != '\n') || (cp >= 0x7F && cp <= 0x9F))
            return "sie enthält Null- oder Steuerbytes, wie eine Datenbank oder ein Programm";
    }
    int lineNo = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        ++lineNo;
        // CR LF counts as one break and a lone CR or LF as one each, so the line numbers match the
        // lines linesOf produces.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        // Unlike entryOf, this check also takes '#' as a comment.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        // A header must end in ']' once trimmed, so "[A] ;x" is no header for this check and is
        // refused because it holds no '='.
        if (line.front() == '[' && line.back() == ']') continue;
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && !Trim(line.substr(0, eq)).empty()) continue;
        return "Zeile " + std::to_string(lineNo) +
               " ist weder ein Abschnitt noch ein Eintrag Schlüssel=Wert noch ein Kommentar";
    }
    return {};
}

}  // namespace vq

#include "TIniFile.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "Cp1252.h"
#include "cmod_fil.h"
#include "cmod_string.h"

namespace vq {

namespace {

using Lines = std::vector<std::string>;

// The file as lines; a missing or unreadable file has none. error: why a file that is there
// cannot be read (empty for a missing file, which a write may create).
Lines loadLines(const std::string& fileName, std::string& error) {
    Lines lines;
    std::string bytes;
    error = ReadConfigFile(fileName, bytes);
    if (!error.empty()) {
        error = ConfigFileProblem(fileName).empty() ? std::string() : error;
        return lines;
    }
    std::string text = cp1252::decodeFileText(bytes);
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
    if (!line.empty()) lines.push_back(line);
    return lines;
}

Lines loadLines(const std::string& fileName) {
    std::string error;
    return loadLines(fileName, error);
}

std::string saveLines(const std::string& fileName, const Lines& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) return "Die Datei \"" + fileName + "\" konnte nicht geschrieben werden.";
    return {};
}

// The section name of a header line "[name]"; nothing for any other line.
std::optional<std::string> sectionOf(const std::string& line) {
    std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return std::nullopt;
    std::size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// Key and value of an entry line "key=value"; nothing for comments and other lines.
bool entryOf(const std::string& line, std::string& key, std::string& value) {
    std::string t = Trim(line);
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
        if (r.found) {
            r.end = i;
            return r;
        }
        if (SameText(*name, section)) {
            r.found = true;
            r.begin = i;
        }
    }
    r.end = lines.size();
    return r;
}

// Index of the first entry line of the key inside the section; npos when there is none.
std::size_t findKey(const Lines& lines, const SectionRange& r, const std::string& ident) {
    if (!r.found) return std::string::npos;
    std::string key, value;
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

bool TIniFile::loadForWrite(std::vector<std::string>& lines) {
    std::string error;
    lines = loadLines(m_FileName, error);
    // What could not be read would be lost by writing the file anew.
    if (!error.empty()) m_LastError = error + " Sie wird nicht überschrieben.";
    return error.empty();
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) {
    Lines lines = loadLines(m_FileName);
    std::size_t i = findKey(lines, findSection(lines, Section), Ident);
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
    Lines lines;
    if (!loadForWrite(lines)) return;
    std::string entry = Ident + "=" + oneLine(Value);
    SectionRange r = findSection(lines, Section);
    std::size_t i = findKey(lines, r, Ident);
    if (i != std::string::npos) {
        std::string key, old;
        entryOf(lines[i], key, old);
        lines[i] = key + "=" + oneLine(Value);
    } else if (r.found) {
        // After the section's last non-blank line, so that a blank separator line stays last.
        std::size_t at = r.end;
        while (at > r.begin + 1 && Trim(lines[at - 1]).empty()) --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    } else {
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
        lines.push_back("[" + Section + "]");
        lines.push_back(entry);
    }
    m_LastError = saveLines(m_FileName, lines);
}

void TIniFile::ReadSection(const std::string& Section, TStringList& Strings) {
    Strings.clear();
    Lines lines = loadLines(m_FileName);
    SectionRange r = findSection(lines, Section);
    if (!r.found) return;
    std::string key, value;
    for (std::size_t i = r.begin + 1; i < r.end; ++i)
        if (entryOf(lines[i], key, value)) Strings.push_back(key);
}

void TIniFile::ReadSections(TStringList& Strings) {
    Strings.clear();
    for (const std::string& line : loadLines(m_FileName)) {
        auto name = sectionOf(line);
        if (!name) continue;
        bool known = false;
        for (const std::string& s : Strings) known = known || SameText(s, *name);
        if (!known) Strings.push_back(*name);
    }
}

void TIniFile::ReadSectionValues(const std::string& Section, TStringList& Strings) {
    Strings.clear();
    Lines lines = loadLines(m_FileName);
    SectionRange r = findSection(lines, Section);
    if (!r.found) return;
    std::string key, value;
    for (std::size_t i = r.begin + 1; i < r.end; ++i)
        if (entryOf(lines[i], key, value)) Strings.push_back(key + "=" + value);
}

void TIniFile::EraseSection(const std::string& Section) {
    Lines lines;
    if (!loadForWrite(lines)) return;
    SectionRange r = findSection(lines, Section);
    if (!r.found) return;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(r.begin),
                lines.begin() + static_cast<std::ptrdiff_t>(r.end));
    m_LastError = saveLines(m_FileName, lines);
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
    Lines lines;
    if (!loadForWrite(lines)) return;
    std::size_t i = findKey(lines, findSection(lines, Section), Ident);
    if (i == std::string::npos) return;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    m_LastError = saveLines(m_FileName, lines);
}

std::string TIniFile::UpdateFile() {
    return m_LastError;
}

}  // namespace vq

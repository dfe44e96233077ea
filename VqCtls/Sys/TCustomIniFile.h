#pragma once

#include <string>

#include "DateTime.h"
#include "cmod_string.h"

namespace vq {

// The abstract INI file: text access is left to the derived classes, the typed readers and
// writers are built on ReadString/WriteString here. Numbers and dates use the German format;
// unreadable values give the caller's default. Section and key names compare without regard
// to case in every derived class.
class TCustomIniFile {
public:
    explicit TCustomIniFile(std::string fileName) : m_FileName(std::move(fileName)) {}
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    virtual std::string ReadString(const std::string& Section, const std::string& Ident,
                                   const std::string& Default) = 0;
    virtual void WriteString(const std::string& Section, const std::string& Ident,
                             const std::string& Value) = 0;
    virtual void ReadSection(const std::string& Section, TStringList& Strings) = 0;
    virtual void ReadSections(TStringList& Strings) = 0;
    virtual void ReadSectionValues(const std::string& Section, TStringList& Strings) = 0;
    virtual void EraseSection(const std::string& Section) = 0;
    virtual void DeleteKey(const std::string& Section, const std::string& Ident) = 0;
    // Writes pending changes; returns an empty text or why the file could not be written.
    virtual std::string UpdateFile() = 0;

    // Decimal; a value beginning with "0x" is hexadecimal; empty or invalid gives Default.
    int ReadInteger(const std::string& Section, const std::string& Ident, int Default);
    void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
    // Written "1"/"0"; read as the integer value being other than 0.
    bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
    double ReadFloat(const std::string& Section, const std::string& Ident, double Default);
    void WriteFloat(const std::string& Section, const std::string& Ident, double Value);
    TDateTime ReadDate(const std::string& Section, const std::string& Ident, TDateTime Default);
    void WriteDate(const std::string& Section, const std::string& Ident, TDateTime Value);
    TDateTime ReadDateTime(const std::string& Section, const std::string& Ident,
                           TDateTime Default);
    void WriteDateTime(const std::string& Section, const std::string& Ident, TDateTime Value);
    bool SectionExists(const std::string& Section);
    bool ValueExists(const std::string& Section, const std::string& Ident);

    const std::string& FileName() const { return m_FileName; }
    void SetFileName(const std::string& name) { m_FileName = name; }

protected:
    std::string m_FileName;
};

}  // namespace vq

#pragma once

#include <string>

#include "TCustomIniFile.h"
#include "cmod_Crypt.h"

namespace vq {

// The INI file of the login, configuration and exchange files: the whole file held in memory as
// entries section + "#" + key + "=" + value, read from a plain or crypt file when created and
// written back, sorted and enciphered with the chosen method, when updated or destroyed after
// a change. The destructor never throws: a failed write-back is reported through the
// notifier and kept as LastError() for callers that update explicitly.
class TCryIniFile : public TCustomIniFile {
public:
    TCryIniFile(const std::string& FileName, TCryptMethode ACryptMethode, int AKeyNr);
    // Create(FileName, cymNo, 1).
    static TCryIniFile* CreateNoCrypt(const std::string& FileName, bool bDummy = false);
    // Empty, cymBlowfish, key number 1, nothing read; filled with SetText, saved on destruction.
    static TCryIniFile* CreateNoRead(const std::string& FileName);
    ~TCryIniFile() override;

    std::string ReadString(const std::string& Section, const std::string& Ident,
                           const std::string& Default) override;
    void WriteString(const std::string& Section, const std::string& Ident,
                     const std::string& Value) override;
    void ReadSection(const std::string& Section, TStringList& Strings) override;
    void ReadSections(TStringList& Strings) override;
    void ReadSectionValues(const std::string& Section, TStringList& Strings) override;
    void ReadSectionNamesAndValues(const std::string& Section, TStringList& Strings);
    void EraseSection(const std::string& Section) override;
    void DeleteKey(const std::string& Section, const std::string& Ident) override;
    std::string UpdateFile() override;

    void RenameSection(const std::string& OldName, const std::string& NewName);
    void SetText(const std::string& FileAsStr);
    void Clear();
    void Assign(const TCryIniFile& Value);
    void ReloadFile();
    // Writes the sorted file text to AFileName with the object's crypt method; empty text on
    // success (also for an empty name, which writes nothing).
    std::string DoWriteFile(const std::string& AFileName);
    // The file text as it would be written (the list is sorted by this).
    std::string BuildFileText();
    // The bytes of the file as DoWriteFile would write them; empty text on success, else why
    // they cannot be made (an unusable key file).
    std::string FileData(std::string& bytes);

    bool Modified() const { return m_ListModified; }
    bool DoNotUpdateFile() const { return m_bDoNotUpdateFile; }
    void SetDoNotUpdateFile(bool v) { m_bDoNotUpdateFile = v; }
    const TStringList& List() const { return m_List; }
    void SetList(const TStringList& list);
    TCryptMethode CryptMethode() const { return m_CryptMethode; }
    void SetCryptMethode(TCryptMethode m) { m_CryptMethode = m; }
    int KeyNr() const { return m_KeyNr; }
    void SetKeyNr(int keyNr);  // a different key number reloads the file
    // Why the last load or write failed; empty after success.
    const std::string& LastError() const { return m_LastError; }
    // The file was there but could not be read (or is a crypt file with a bad header): the
    // object is empty, and writing it back would replace the file's content.
    bool LoadFailed() const { return m_bLoadFailed; }
    // False when the loaded crypt file's text does not match its check value (enciphered with
    // another installation's key, or damaged) or holds version-1 data: the object then does not
    // hold what the file holds. Readers go on as before; a tool that rewrites the file must not.
    bool CheckValueMatched() const { return m_bCheckValueMatched; }

private:
    struct NoRead {};
    TCryIniFile(const std::string& FileName, NoRead);
    void LoadFile(const std::string& FileName);
    void ListChanged() { m_ListModified = true; }

    TStringList m_List;
    bool m_ListModified = false;
    bool m_bDoNotUpdateFile = false;
    TCryptMethode m_CryptMethode = cymBlowfish;
    int m_KeyNr = 1;
    std::string m_LastError;
    bool m_bLoadFailed = false;
    bool m_bCheckValueMatched = true;
};

bool FileExistsEx(const std::string& FileName, bool bAllowWildcards);
bool DirectoryExistsEx(const std::string& Path);
void ForceDirectoriesEx(const std::string& Path);
void ForceFileDirectory(const std::string& FileName);

}  // namespace vq

#pragma once

#include <cstdint>
#include <string>

// The string cipher (Blowfish, 448-bit key, 8-bit cipher feedback, Base64 forms) and the crypt
// file format: 10-byte header ("VQCRYPT", 0, method code, 0), body, 4-byte CRC-32 check value.
// Texts are UTF-8 outside and Windows-1252 inside the cipher and the crypt files.
//
// The two key texts come from the key file named by environment variable W260_KEY_FILE
// (lines "KEY1=..." and "KEY2=...", 80 digits and lower-case letters each), else from the
// built-in defaults. A key file that is named but cannot be used is an error (CipherKeyError),
// never a fallback: nothing is then enciphered or deciphered. Nothing here throws: readers and
// writers report failure by their result.
namespace vq {

enum TCryptMethode { cymNo = 0, cymNot = 1, cymBlowfish = 2, cymvqblow = 3 };

class TVqCrypt_Basis {
public:
    virtual ~TVqCrypt_Basis() = default;

    // Reader hook for header code 2 (data of the earlier cipher version, no longer readable):
    // sets m_bHalt, shows the error box and gives an empty text.
    virtual std::string DeCryptFileVersion1(const std::string& FileName, const std::string& Text);
    // Body of a cymBlowfish file: EnCryptString(Text).
    virtual std::string EnCryptFileText(const std::string& FileName, const std::string& Text);
    // 3 for cymBlowfish, otherwise the method's value.
    virtual std::uint8_t GetHeaderCode(TCryptMethode CryptMethode);

    std::string Base64EncodeStr(const std::string& Value);
    std::string Base64DecodeStr(const std::string& Value);
    std::string EnCryptString(const std::string& Value);
    std::string DeCryptString(const std::string& Value);
    std::string EnCryptStringEx2(const std::string& Value);
    std::string DeCryptStringEx2(const std::string& Value);
    std::string EnCryptString2(const std::string& Value);
    std::string DeCryptString2(const std::string& Value);
    std::string EnCryptString3(const std::string& Value);
    std::string DeCryptString3(const std::string& Value);
    std::string MD5(const std::string& Value);

    // -1: the file could not be read; 0: under 10 bytes or no known marker; else the header code.
    int GetFileType(const std::string& FileName);
    // Reads a plain file or a crypt file into Text; false when the file cannot be opened or read
    // or is a crypt file with a bad header.
    bool GetFileText(const std::string& FileName, std::string& Text);
    // The whole file, one character per byte (bytes 0x80-0xFF as Windows-1252 characters).
    bool GetFileTextBin(const std::string& FileName, std::string& Text);
    bool GetFileText64(const std::string& FileName, std::string& Text);
    // The bytes of the file WriteFile writes: the text as it is (cymNo) or a crypt file. False
    // (with LastError) when the key file named by W260_KEY_FILE cannot be used.
    bool FileData(const std::string& fileName, const std::string& text,
                  TCryptMethode CryptMethode, std::string& data);
    // Writes a plain file (cymNo: the text as it is) or a crypt file, whole or not at all (see
    // ChangeFileWhole): at a link's target, keeping an existing file's owner and group, with
    // mode 0600, since these files may carry passwords. False when it cannot be written, with
    // the reason in LastError.
    bool WriteFile(const std::string& fileName, const std::string& text,
                   TCryptMethode CryptMethode);

    // Why the last read or write failed (a file that cannot be read, an unusable key file);
    // may be empty for a crypt file with a bad header.
    const std::string& LastError() const { return m_sLastError; }
    // After GetFileText: false for a crypt file whose deciphered text does not match its check
    // value (enciphered with another key, or damaged), for version-1 data and for a crypt file
    // too short to hold one; true for plain files. The readers ignore it, as before; a tool that
    // rewrites a file uses it to leave a file it cannot read truly alone.
    bool CheckValueMatched() const { return m_bCheckValueMatched; }

    bool m_bHalt = false;

protected:
    std::string m_sLastError;
    bool m_bCheckValueMatched = true;
};

class TVqCrypt : public TVqCrypt_Basis {};

// EnCryptString / DeCryptString of a fresh TVqCrypt; any failure gives an empty text.
std::string EnCryptText(const std::string& Text);
std::string DeCryptText(const std::string& Text);

// Table-driven CRC-32 (reflected polynomial EDB88320), register starting at iStart, no final
// inversion; iStart for no data.
std::uint32_t CRC32(std::uint32_t iStart, const void* Data, int iSize);

// The key texts in force (80 characters each; the first 56 are the Blowfish key); empty when
// the key file named by W260_KEY_FILE cannot be used.
std::string CipherKeyText(int iKeyNr);
// Empty, or why the key file named by W260_KEY_FILE cannot be used (missing, not a regular
// file, not two keys of 80 digits and lower-case letters).
std::string CipherKeyError();

}  // namespace vq

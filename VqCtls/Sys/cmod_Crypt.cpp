/*
 * Enciphers texts and files with Blowfish and reads them back. Each string cipher converts the
 * UTF-8 text to CP1252 and enciphers it in CFB mode with 8-bit feedback, under an initialisation
 * vector of 8 time digits. It stores base64(iv + base64(cipher)), and deciphering undoes these
 * steps in reverse. Keys are the built-in texts or, when W260_KEY_FILE names a file, the ones in
 * that file, read anew at each use. Encrypted files hold a 10-byte header with marker and method
 * code, the body, and a CRC32 of the 8-bit plain text; FileData and WriteFile write them,
 * GetFileText reads them, and m_sLastError keeps the last failure.
 */
#include "cmod_Crypt.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/base64.h>
#include <cryptopp/blowfish.h>
#include <cryptopp/filters.h>
#include <cryptopp/md5.h>
#include <cryptopp/modes.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "Cp1252.h"
#include "FileChange.h"
#include "cmod_fil.h"
#include "cmod_string.h"
#include "notifier.h"

namespace vq {

namespace {

// Built-in key texts; an installation may replace them through its key file. Only the first
// 56 characters of each form the Blowfish key.
const char* const kDefaultKey1 =
    "dbcc041rcby2y62fdm1ov9rtsdj078l4xeww6u1kt1artk3rhmfnzm3j2pifpb2gposls4utmlvzoj3s";
const char* const kDefaultKey2 =
    "zq6mtxm5mnlgqaxxkdf5x97ntkv9mmjziq4g5ojptdxs7pqc5hf6l436d6md8md2k3jhm7xjc8s5rudv";

constexpr std::size_t kKeyBytes = 56;
// The header is the 7-byte marker, a zero byte, the method code at offset 8 and another zero byte;
// the check value is the last 4 bytes of the file.
constexpr std::size_t kHeaderSize = 10;
constexpr std::size_t kCheckSize = 4;
// A file read back may begin with any of these markers; FileData writes only the first.
const char* const kMarkers[] = {"VQCRYPT", "RUCRYPT", "JWCRYPT"};

std::string base64Encode(const std::string& bytes) {
    std::string out;
    CryptoPP::StringSource ss(bytes, true,
                              new CryptoPP::Base64Encoder(new CryptoPP::StringSink(out), false));
    return out;
}

std::string base64Decode(const std::string& text) {
    std::string out;
    try {
        CryptoPP::StringSource ss(text, true,
                                  new CryptoPP::Base64Decoder(new CryptoPP::StringSink(out)));
    } catch (const CryptoPP::Exception&) {
        out.clear();
    }
    return out;
}

// The key texts in force and, when the key file named by W260_KEY_FILE cannot be used, why.
struct CipherKeys {
    std::string key1, key2, error;
};

bool isKeyText(const std::string& key) {
    if (key.size() != 80) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// Read at every use, so that a changed setting counts at once. A key file that is named but
// missing or malformed is an error, never a reason to fall back to the built-in keys.
CipherKeys currentKeys() {
    const char* path = std::getenv("W260_KEY_FILE");
    // An unset or empty variable selects the built-in keys with no error.
    if (!path || !*path) return {kDefaultKey1, kDefaultKey2, {}};
    const std::string prefix = "Schlüsseldatei aus W260_KEY_FILE: ";
    std::string bytes;
    std::string error = ReadConfigFile(path, bytes);
    if (!error.empty()) return {{}, {}, prefix + error};
    CipherKeys keys;
    bool seen1 = false, seen2 = false;
    std::size_t pos = 0;
    // Splits at each CR or LF. A CR LF pair leaves an empty line, which is skipped like any line
    // without '='. The <= lets the text after the last break, or an empty file, be looked at once.
    while (pos <= bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = bytes.size();
        std::string t = Trim(bytes.substr(pos, end - pos));
        pos = end + 1;
        std::size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        // Names match after trimming and upper-casing, so " key1 " counts. Only the first KEY1 and
        // the first KEY2 are taken; later ones are ignored.
        std::string name = UpperCase(Trim(t.substr(0, eq)));
        if (name == "KEY1" && !seen1) {
            keys.key1 = Trim(t.substr(eq + 1));
            seen1 = true;
        } else if (name == "KEY2" && !seen2) {
            keys.key2 = Trim(t.substr(eq + 1));
            seen2 = true;
        }
    }
    // A key missing from the file stays empty and fails this test like a malformed one.
    if (!isKeyText(keys.key1) || !isKeyText(keys.key2))
        return {{}, {},
                prefix + "Die Datei \"" + std::string(path) +
                    "\" enthält nicht die zwei Schlüssel KEY1 und KEY2 aus je 80 Ziffern und "
                    "Kleinbuchstaben."};
    return keys;
}

// The Blowfish key of key text 1 or 2; empty when the key file cannot be used.
std::string keyBytes(int keyNr) {
    std::string key = CipherKeyText(keyNr);
    // Key texts from currentKeys are 80 characters, so the Blowfish key is their first 56 bytes.
    if (key.size() > kKeyBytes) key.resize(kKeyBytes);
    return key;
}

// Blowfish, 8-bit cipher feedback, iv of 8 bytes.
std::string blowfishCfb8(const std::string& data, const std::string& key, const std::string& iv,
                         bool encrypt) {
    std::string out(data.size(), '\0');
    // Empty input returns empty before any key is set up.
    if (data.empty()) return out;
    try {
        // A feedback size of 1 byte makes the cipher work byte by byte, so the output is exactly
        // as long as the input and needs no padding.
        CryptoPP::AlgorithmParameters params =
            CryptoPP::MakeParameters(CryptoPP::Name::FeedbackSize(), 1)(
                CryptoPP::Name::IV(),
                CryptoPP::ConstByteArrayParameter(reinterpret_cast<const CryptoPP::byte*>(iv.data()),
                                                  iv.size()));
        const auto* in = reinterpret_cast<const CryptoPP::byte*>(data.data());
        auto* outBytes = reinterpret_cast<CryptoPP::byte*>(out.data());
        const auto* k = reinterpret_cast<const CryptoPP::byte*>(key.data());
        if (encrypt) {
            CryptoPP::CFB_Mode<CryptoPP::Blowfish>::Encryption enc;
            enc.SetKey(k, key.size(), params);
            enc.ProcessData(outBytes, in, data.size());
        } else {
            CryptoPP::CFB_Mode<CryptoPP::Blowfish>::Decryption dec;
            dec.SetKey(k, key.size(), params);
            dec.ProcessData(outBytes, in, data.size());
        }
    } catch (const CryptoPP::Exception&) {
        // A key or parameter the library rejects yields the empty string.
        return {};
    }
    return out;
}

// The 8-digit initialisation text: milliseconds, seconds, minutes and the first hour digit.
std::string initialisationText() { return StrLeft(FormatDateTime("zzzssnnhh", Now()), 8); }

// Empty when the key is not usable (see currentKeys); the callers that must tell that apart
// ask CipherKeyError first.
std::string encipher8(const std::string& plain8, int keyNr) {
    std::string key = keyBytes(keyNr);
    if (key.empty()) return {};
    std::string iv = initialisationText();
    std::string cipher = blowfishCfb8(plain8, key, iv, true);
    // The iv travels in the clear as the first 8 bytes inside the outer base64, which is where
    // decipher8 takes it from.
    return base64Encode(iv + base64Encode(cipher));
}

std::string encipher(const std::string& value, int keyNr) {
    return encipher8(cp1252::fromUtf8(value), keyNr);
}

// The deciphered 8-bit text.
std::string decipher8(const std::string& value, int keyNr) {
    std::string key = keyBytes(keyNr);
    if (key.empty()) return {};
    std::string outer = base64Decode(value);
    // Fewer than 8 decoded bytes cannot hold the iv; that case and any base64 failure give the
    // empty text.
    if (outer.size() < 8) return {};
    std::string iv = outer.substr(0, 8);
    std::string cipher = base64Decode(outer.substr(8));
    return blowfishCfb8(cipher, key, iv, false);
}

std::string decipher(const std::string& value, int keyNr) {
    return cp1252::toUtf8(decipher8(value, keyNr));
}

std::string randomDigits(std::size_t count) {
    static std::mt19937 rng(std::random_device{}());
    // Each draw is printed as five zero-padded digits; ten draws give 50 digits, the longest
    // filler padded asks for.
    std::uniform_int_distribution<int> below(0, 99998);
    std::string digits;
    for (int i = 0; i < 10; ++i) {
        char five[8];
        std::snprintf(five, sizeof five, "%05d", below(rng));
        digits += five;
    }
    return digits.substr(0, count);
}

// Length field, random filler up to 50 characters, then the text.
std::string padded(const std::string& value) {
    // E.g. "abc": a two-character length field for 3, 47 random digits, then "abc", 52 characters
    // in all. unpadded reads the 3 from the first two characters and keeps the last 3.
    int len = std::min(StrLength(value), 50);
    return IntToZeroText(len, 2, false, "*") + randomDigits(static_cast<std::size_t>(50 - len)) +
           value;
}

std::string unpadded(const std::string& text) {
    return StrRight(text, TextToInt(StrLeft(text, 2), 0));
}

bool readAll(const std::string& fileName, std::string& bytes, std::string& error) {
    error = ReadConfigFile(fileName, bytes);
    return error.empty();
}

bool hasMarker(const std::string& bytes) {
    // Only the first 7 bytes are compared, so a file shorter than a marker never counts as
    // encrypted.
    if (bytes.size() < 7) return false;
    for (const char* m : kMarkers)
        if (bytes.compare(0, 7, m) == 0) return true;
    return false;
}

}  // namespace

std::string CipherKeyText(int iKeyNr) {
    CipherKeys keys = currentKeys();
    // Any number other than 2 selects key 1.
    return iKeyNr == 2 ? keys.key2 : keys.key1;
}

std::string CipherKeyError() { return currentKeys().error; }

std::uint32_t CRC32(std::uint32_t iStart, const void* Data, int iSize) {
    // Table for the reflected CRC-32 polynomial 0xEDB88320, built once on the first call.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // A null pointer or a size of 0 or less returns iStart as it is. No initial or final inversion
    // is applied, so an earlier result passed as iStart continues the checksum over further data.
    if (!Data || iSize <= 0) return iStart;
    std::uint32_t crc = iStart;
    const auto* p = static_cast<const unsigned char*>(Data);
    for (int i = 0; i < iSize; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::string TVqCrypt_Basis::DeCryptFileVersion1(const std::string& FileName, const std::string&) {
    // m_bHalt tells the caller to stop processing; the user is told through the notifier, and the
    // text stays empty.
    m_bHalt = true;
    os::notifier().error("", "Zugriff auf Crypto-Daten aus Version 1 in Datei \"" + FileName +
                                 "\".\r\nDatei bitte vor der weiteren Verarbeitung konvertieren.");
    return {};
}

std::string TVqCrypt_Basis::EnCryptFileText(const std::string&, const std::string& Text) {
    return EnCryptString(Text);
}

std::uint8_t TVqCrypt_Basis::GetHeaderCode(TCryptMethode CryptMethode) {
    // cymBlowfish is stored as code 3, the code GetFileText deciphers; other methods store their
    // enum value.
    return CryptMethode == cymBlowfish ? 3 : static_cast<std::uint8_t>(CryptMethode);
}

std::string TVqCrypt_Basis::Base64EncodeStr(const std::string& Value) {
    // Encodes the text's CP1252 bytes, one per character; Base64DecodeStr reads the decoded bytes
    // back as CP1252.
    return cp1252::toUtf8(base64Encode(cp1252::fromUtf8(Value)));
}

std::string TVqCrypt_Basis::Base64DecodeStr(const std::string& Value) {
    return cp1252::toUtf8(base64Decode(cp1252::fromUtf8(Value)));
}

std::string TVqCrypt_Basis::EnCryptString(const std::string& Value) { return encipher(Value, 1); }
std::string TVqCrypt_Basis::DeCryptString(const std::string& Value) { return decipher(Value, 1); }
std::string TVqCrypt_Basis::EnCryptStringEx2(const std::string& Value) {
    return encipher(Value, 2);
}
std::string TVqCrypt_Basis::DeCryptStringEx2(const std::string& Value) {
    return decipher(Value, 2);
}
std::string TVqCrypt_Basis::EnCryptString2(const std::string& Value) {
    return encipher(padded(Value), 1);
}
std::string TVqCrypt_Basis::DeCryptString2(const std::string& Value) {
    return unpadded(decipher(Value, 1));
}
std::string TVqCrypt_Basis::EnCryptString3(const std::string& Value) {
    return encipher(padded(Value), 2);
}
std::string TVqCrypt_Basis::DeCryptString3(const std::string& Value) {
    // A blank value gives the empty text without deciphering; DeCryptString2 does not check for
    // this.
    if (Trim(Value).empty()) return {};
    return unpadded(decipher(Value, 2));
}

std::string TVqCrypt_Basis::MD5(const std::string& Value) {
    // Hashes the CP1252 bytes of the text and returns the 16-byte digest as 32 upper-case hex
    // digits.
    std::string bytes = cp1252::fromUtf8(Value);
    CryptoPP::byte digest[CryptoPP::Weak::MD5::DIGESTSIZE];
    CryptoPP::Weak::MD5().CalculateDigest(
        digest, reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    std::string hex;
    char two[3];
    for (auto b : digest) {
        std::snprintf(two, sizeof two, "%02X", b);
        hex += two;
    }
    return hex;
}

int TVqCrypt_Basis::GetFileType(const std::string& FileName) {
    std::string bytes;
    // Gives -1 when the file cannot be read (the reason is in m_sLastError), 0 for a plain file or
    // one too short for a header, and otherwise the method code at offset 8.
    if (!readAll(FileName, bytes, m_sLastError)) return -1;
    if (bytes.size() < kHeaderSize || !hasMarker(bytes)) return 0;
    return static_cast<unsigned char>(bytes[8]);
}

bool TVqCrypt_Basis::GetFileText(const std::string& FileName, std::string& Text) {
    Text.clear();
    // A plain file has no check value and counts as matched; once a marker is found, the flag
    // stays false until a stored check value agrees.
    m_bCheckValueMatched = true;
    std::string bytes;
    if (!readAll(FileName, bytes, m_sLastError)) return false;
    if (!hasMarker(bytes)) {
        Text = cp1252::decodeFileText(bytes);
        return true;
    }
    m_bCheckValueMatched = false;
    if (bytes.size() < kHeaderSize) {
        m_sLastError = "Die Datei \"" + FileName +
                       "\" ist beschädigt: sie beginnt wie eine verschlüsselte Datei, ist mit " +
                       std::to_string(bytes.size()) + " Byte aber kürzer als deren Kopf (" +
                       std::to_string(kHeaderSize) + " Byte).";
        return false;
    }
    const int code = static_cast<unsigned char>(bytes[8]);
    // Only codes 0 to 3 are known; a higher code is rejected before the body is touched.
    if (code > 3) {
        m_sLastError = "Die Datei \"" + FileName +
                       "\" ist beschädigt: ihr Kopf nennt ein unbekanntes Verschlüsselungsverfahren (" +
                       std::to_string(code) + ").";
        return false;
    }
    std::string body;
    // The body lies between the header and the 4-byte check value; a file of at most 14 bytes has
    // an empty body.
    if (bytes.size() > kHeaderSize + kCheckSize)
        body = bytes.substr(kHeaderSize, bytes.size() - kHeaderSize - kCheckSize);
    // The 8-bit text as it was before enciphering, for the check value.
    std::string plain8;
    switch (code) {
        case 1:
            plain8 = std::move(body);
            // Method 1 stores each byte inverted, so inverting it again gives back the 8-bit text.
            for (auto& c : plain8) c = static_cast<char>(~static_cast<unsigned char>(c));
            Text = cp1252::toUtf8(plain8);
            break;
        // Version-1 data are not read. The call reports them and sets m_bHalt, and the empty text
        // comes back as success with the check value unmatched.
        case 2: Text = DeCryptFileVersion1(FileName, body); return true;
        case 3:
            // A key file that cannot be used fails the read with its reason instead of deciphering
            // with no key.
            m_sLastError = CipherKeyError();
            if (!m_sLastError.empty()) return false;
            plain8 = decipher8(body, 1);
            Text = cp1252::toUtf8(plain8);
            break;
        default:
            plain8 = std::move(body);
            Text = cp1252::toUtf8(plain8);
            break;
    }
    // The check value is read low byte first and compared with the CRC32 of plain8. A file too
    // short to hold one leaves the flag false.
    if (bytes.size() >= kHeaderSize + kCheckSize) {
        const auto* check =
            reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size() - kCheckSize);
        const std::uint32_t stored = static_cast<std::uint32_t>(check[0]) |
                                     static_cast<std::uint32_t>(check[1]) << 8 |
                                     static_cast<std::uint32_t>(check[2]) << 16 |
                                     static_cast<std::uint32_t>(check[3]) << 24;
        m_bCheckValueMatched =
            stored == CRC32(0, plain8.data(), static_cast<int>(plain8.size()));
    }
    return true;
}

bool TVqCrypt_Basis::GetFileTextBin(const std::string& FileName, std::string& Text) {
    Text.clear();
    std::string bytes;
    if (!readAll(FileName, bytes, m_sLastError)) return false;
    // Takes the raw bytes as CP1252, with no marker handling or deciphering.
    Text = cp1252::toUtf8(bytes);
    return true;
}

bool TVqCrypt_Basis::GetFileText64(const std::string& FileName, std::string& Text) {
    if (!GetFileTextBin(FileName, Text)) return false;
    Text = Base64EncodeStr(Text);
    return true;
}

bool TVqCrypt_Basis::FileData(const std::string& fileName, const std::string& text,
                              TCryptMethode CryptMethode, std::string& data) {
    m_sLastError.clear();
    data.clear();
    // cymNo writes the text as it is: no header, no check value, no code-page conversion.
    if (CryptMethode == cymNo) {
        data = text;
        return true;
    }
    // Only the enciphering methods need usable keys; cymNot just inverts the bytes.
    if (CryptMethode != cymNot) {
        m_sLastError = CipherKeyError();
        if (!m_sLastError.empty()) return false;
    }
    // The check value is computed over these CP1252 bytes, the same 8-bit text that GetFileText
    // recomputes it from.
    const std::string plain8 = cp1252::fromUtf8(text);
    data = "VQCRYPT";
    data += '\0';
    data += static_cast<char>(GetHeaderCode(CryptMethode));
    data += '\0';
    switch (CryptMethode) {
        case cymNot:
            data.reserve(data.size() + plain8.size() + kCheckSize);
            for (char c : plain8) data += static_cast<char>(~static_cast<unsigned char>(c));
            break;
        // As defined in this class, EnCryptFileText enciphers with key 1, which the code-3 branch
        // of GetFileText deciphers; its base64 result is ASCII, which fromUtf8 keeps as it is.
        case cymBlowfish: data += cp1252::fromUtf8(EnCryptFileText(fileName, text)); break;
        default: data += encipher8(plain8, 1); break;
    }
    std::uint32_t crc = CRC32(0, plain8.data(), static_cast<int>(plain8.size()));
    // Appends the CRC low byte first, the order in which GetFileText reads it.
    for (int i = 0; i < 4; ++i) data += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return true;
}

bool TVqCrypt_Basis::WriteFile(const std::string& fileName, const std::string& text,
                               TCryptMethode CryptMethode) {
    std::string data;
    // An empty file name fails before any data are built.
    if (fileName.empty() || !FileData(fileName, text, CryptMethode, data)) return false;
    // A login or exchange file may carry a password: only its owner may read it, also where
    // it was there with another mode.
    m_sLastError = WriteFileWhole(fileName, data, TFileMode{0600, false});
    return m_sLastError.empty();
}

// Each call uses a fresh TVqCrypt and key 1.
std::string EnCryptText(const std::string& Text) { return TVqCrypt().EnCryptString(Text); }
std::string DeCryptText(const std::string& Text) { return TVqCrypt().DeCryptString(Text); }

}  // namespace vq

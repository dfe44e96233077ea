#include "cmod_Crypt.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <memory>

#include "clock.h"
#include "recorders.h"
#include "cmod_fil.h"
#include "temp_dir.h"
#include "test_values.h"

namespace vq {
namespace {

using testsupport::TempDir;

const std::string kTestKey1 =
    "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz01234567";
const std::string kTestKey2 =
    "zyxwvutsrqponmlkjihgfedcba9876543210zyxwvutsrqponmlkjihgfedcba987654321001234567";

std::string keyFileText(const std::string& key1, const std::string& key2) {
    return "KEY1=" + key1 + "\nKEY2=" + key2 + "\n";
}

// Runs Debian's Python with pycryptodome and returns what it prints.
std::string python(const std::string& script) {
    TempDir tmp;
    std::string path = tmp.write("kat.py", script);
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("/usr/bin/python3 " + path).c_str(), "r"),
                                               pclose);
    std::string out;
    std::array<char, 256> buf{};
    while (pipe && fgets(buf.data(), buf.size(), pipe.get())) out += buf.data();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// A fixed clock (so a fixed initialisation text) and a test key from a key file.
class CryptTest : public ::testing::Test {
protected:
    TempDir tmp;
    void SetUp() override {
        os::setClock([] { return os::LocalTime{2015, 3, 7, 14, 5, 9, 123}; });
        setenv("W260_KEY_FILE", tmp.write("keys", keyFileText(kTestKey1, kTestKey2)).c_str(), 1);
    }
    void TearDown() override {
        os::setClock({});
        unsetenv("W260_KEY_FILE");
    }
    std::string bytesOf(const std::string& path) { return testsupport::readFile(path); }
};

TEST_F(CryptTest, StringCipherMatchesAnIndependentBlowfishCfb8) {
    // Initialisation text of 14:05:09.123: "zzzssnnhh" = "123090514", first eight characters.
    const std::string text = "Prüfung: Straße 7";
    std::string expected = python(
        "import base64\n"
        "from Cryptodome.Cipher import Blowfish\n"
        "key = b'" + kTestKey1.substr(0, 56) + "'\n"
        "iv = b'12309051'\n"
        "c = Blowfish.new(key, Blowfish.MODE_CFB, iv=iv, segment_size=8)\n"
        "body = c.encrypt('" + text + "'.encode('cp1252'))\n"
        "print(base64.b64encode(iv + base64.b64encode(body)).decode())\n");
    ASSERT_FALSE(expected.empty()) << "python3-pycryptodome missing";
    TVqCrypt crypt;
    EXPECT_EQ(crypt.EnCryptString(text), expected);
    EXPECT_EQ(crypt.DeCryptString(expected), text);
    EXPECT_EQ(DeCryptText(EnCryptText(text)), text);
}

TEST_F(CryptTest, StringCipherEdgeCases) {
    TVqCrypt crypt;
    std::string empty = crypt.EnCryptString("");
    EXPECT_EQ(empty, "MTIzMDkwNTE=");  // Base64 of the initialisation text alone
    EXPECT_EQ(crypt.DeCryptString(empty), "");
    // Key text 2 is another key: the Ex2 forms do not read each other's texts.
    EXPECT_EQ(crypt.DeCryptStringEx2(crypt.EnCryptStringEx2("abc")), "abc");
    EXPECT_NE(crypt.DeCryptString(crypt.EnCryptStringEx2("abcdef")), "abcdef");
    // Characters outside the 8-bit code page are replaced.
    EXPECT_EQ(crypt.DeCryptString(crypt.EnCryptString("a\u4E2Db")), "a?b");
    // Garbage never crashes and gives no text or a wrong one, not an exception.
    EXPECT_NO_THROW(crypt.DeCryptString("%%%not base64%%%"));
    EXPECT_EQ(crypt.DeCryptString(""), "");
    EXPECT_EQ(crypt.Base64DecodeStr(crypt.Base64EncodeStr("Öl")), "Öl");
    EXPECT_EQ(crypt.Base64EncodeStr("abc"), "YWJj");
    EXPECT_EQ(crypt.MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(CryptTest, PaddedVariants) {
    TVqCrypt crypt;
    std::string ten = "0123456789";
    std::string enc = crypt.EnCryptString2(ten);
    EXPECT_EQ(crypt.DeCryptString(enc).size(), 52u);
    EXPECT_EQ(crypt.DeCryptString(enc).substr(0, 2), "10");
    EXPECT_EQ(crypt.DeCryptString2(enc), ten);
    EXPECT_EQ(crypt.DeCryptString3(crypt.EnCryptString3("geheim")), "geheim");
    EXPECT_EQ(crypt.DeCryptString3("   "), "");
    EXPECT_EQ(crypt.DeCryptString2(crypt.EnCryptString2("")), "");
}

TEST_F(CryptTest, CrcHasNoFinalInversion) {
    // Standard CRC-32 of "abc" is 352441C2; without the start and end inversions it differs.
    EXPECT_EQ(~CRC32(0xFFFFFFFFu, "abc", 3), 0x352441C2u);
    EXPECT_EQ(CRC32(7, nullptr, 3), 7u);
    EXPECT_EQ(CRC32(7, "abc", 0), 7u);
}

TEST_F(CryptTest, CryptFileBytes) {
    TVqCrypt crypt;
    std::string f = tmp.path() + "not.uli";
    ASSERT_TRUE(crypt.WriteFile(f, "abc", cymNot));
    std::string bytes = bytesOf(f);
    ASSERT_EQ(bytes.size(), 17u);
    EXPECT_EQ(bytes.substr(0, 10), std::string("VQCRYPT\0\1\0", 10));
    EXPECT_EQ(bytes.substr(10, 3), "\x9E\x9D\x9C");
    std::uint32_t crc = CRC32(0, "abc", 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<unsigned char>(bytes[13 + i]), (crc >> (8 * i)) & 0xFF);
    std::string text;
    ASSERT_TRUE(crypt.GetFileText(f, text));
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(crypt.CheckValueMatched());
    // Readers do not refuse a file whose check value does not match; they only tell.
    tmp.write("not.uli", bytes.substr(0, 13) + "XXXX");
    ASSERT_TRUE(crypt.GetFileText(f, text));
    EXPECT_EQ(text, "abc");
    EXPECT_FALSE(crypt.CheckValueMatched());

    struct stat st{};
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    ASSERT_TRUE(crypt.WriteFile(f, "abc", cymBlowfish));
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CryptTest, BothBlowfishMethodsWriteCodeThreeAndReadBack) {
    TVqCrypt crypt;
    for (TCryptMethode m : {cymBlowfish, cymvqblow}) {
        std::string f = tmp.path() + "bf" + std::to_string(m);
        const std::string text = "[USERLOGIN]\r\nDBTYPE=ADOMDB\r\nPASSWORT=Grüße\r\n";
        ASSERT_TRUE(crypt.WriteFile(f, text, m));
        EXPECT_EQ(bytesOf(f)[8], 3);
        EXPECT_EQ(crypt.GetFileType(f), 3);
        std::string back;
        ASSERT_TRUE(crypt.GetFileText(f, back));
        EXPECT_EQ(back, text);
    }
}

TEST_F(CryptTest, ReadersOfMarkersAndPlainFiles) {
    TVqCrypt crypt;
    std::string text;
    // Seven bytes of marker alone: a crypt file too short to read.
    EXPECT_FALSE(crypt.GetFileText(tmp.write("short", "VQCRYPT"), text));
    // Another accepted marker with a string-cipher body.
    std::string body = crypt.EnCryptString("x=1");
    ASSERT_TRUE(crypt.GetFileText(
        tmp.write("ru", std::string("RUCRYPT\0\3\0", 10) + body + "CRC!"), text));
    EXPECT_EQ(text, "x=1");
    // Header code above 3.
    EXPECT_FALSE(crypt.GetFileText(tmp.write("bad", std::string("VQCRYPT\0\7\0abcdCRC!", 18)), text));
    EXPECT_EQ(text, "");
    // The marker is case-sensitive: this is a plain file.
    ASSERT_TRUE(crypt.GetFileText(tmp.write("lower", "vqcrypt plain"), text));
    EXPECT_EQ(text, "vqcrypt plain");
    EXPECT_EQ(crypt.GetFileType(tmp.path() + "lower"), 0);
    // Plain files: Windows-1252, UTF-8 with and without BOM, UTF-16 LE.
    ASSERT_TRUE(crypt.GetFileText(tmp.write("ansi", "Gr\xFC\xDF" "e"), text));
    EXPECT_EQ(text, "Grüße");
    ASSERT_TRUE(crypt.GetFileText(tmp.write("utf8", "\xEF\xBB\xBFGrüße"), text));
    EXPECT_EQ(text, "Grüße");
    ASSERT_TRUE(crypt.GetFileText(tmp.write("utf16", std::string("\xFF\xFEG\0\xFC\0", 6)), text));
    EXPECT_EQ(text, "Gü");
    // Missing files are a failed read, not an exception.
    EXPECT_FALSE(crypt.GetFileText(tmp.path() + "fehlt", text));
    EXPECT_EQ(crypt.GetFileType(tmp.path() + "fehlt"), -1);
    EXPECT_FALSE(crypt.WriteFile(tmp.path() + "fehlt/x", "a", cymNo));
}

TEST_F(CryptTest, VersionOneDataHalts) {
    testsupport::RecordingNotifier notes;
    TVqCrypt crypt;
    std::string text = "stale";
    std::string f = tmp.write("v1", std::string("VQCRYPT\0\2\0abcdCRC!", 18));
    EXPECT_TRUE(crypt.GetFileText(f, text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(crypt.m_bHalt);
    EXPECT_EQ(notes.lines, std::vector<std::string>{
                               "E||Zugriff auf Crypto-Daten aus Version 1 in Datei \"" + f +
                               "\".\r\nDatei bitte vor der weiteren Verarbeitung konvertieren."});
}

TEST_F(CryptTest, CheckValueTellsAnotherKeyFromTheRightOne) {
    TVqCrypt crypt;
    const std::string text = "[USERLOGIN]\r\nPASSWORD=geheim\r\n";
    const std::string f = tmp.path() + "login.uli";
    ASSERT_TRUE(crypt.WriteFile(f, text, cymBlowfish));
    std::string back;
    ASSERT_TRUE(crypt.GetFileText(f, back));
    EXPECT_EQ(back, text);
    EXPECT_TRUE(crypt.CheckValueMatched());

    // Read with the other installation's keys: some text, but not the file's.
    setenv("W260_KEY_FILE", tmp.write("other", keyFileText(kTestKey2, kTestKey1)).c_str(), 1);
    ASSERT_TRUE(crypt.GetFileText(f, back));
    EXPECT_NE(back, text);
    EXPECT_FALSE(crypt.CheckValueMatched());

    // Version-1 data and plain files.
    testsupport::RecordingNotifier notes;
    crypt.GetFileText(tmp.write("v1", std::string("VQCRYPT\0\2\0abcdCRC!", 18)), back);
    EXPECT_FALSE(crypt.CheckValueMatched());
    ASSERT_TRUE(crypt.GetFileText(tmp.write("plain", "a=1"), back));
    EXPECT_TRUE(crypt.CheckValueMatched());
}

TEST(CipherKeys, BuiltInDefaultsWithoutKeyFile) {
    testsupport::ScopedEnv env("W260_KEY_FILE", nullptr);
    EXPECT_EQ(CipherKeyText(1).size(), 80u);
    EXPECT_EQ(CipherKeyText(2).size(), 80u);
    EXPECT_NE(CipherKeyText(1), CipherKeyText(2));
    EXPECT_EQ(CipherKeyError(), "");
}

// A key file that is named but cannot be used is an error: nothing is enciphered or deciphered
// with the built-in keys instead.
TEST(CipherKeys, NamedKeyFileThatCannotBeUsedIsAnError) {
    TempDir tmp;
    const std::string key(80, 'a');
    std::string enciphered;
    {
        testsupport::ScopedEnv env("W260_KEY_FILE", nullptr);
        enciphered = tmp.path() + "login.uli";
        ASSERT_TRUE(TVqCrypt().WriteFile(enciphered, "[S]\r\nK=V\r\n", cymBlowfish));
    }
    struct Case {
        std::string file, error;
    } cases[] = {
        {tmp.path() + "fehlt", "kann nicht gelesen werden"},
        {"/dev/zero", "keine gewöhnliche Datei"},
        {tmp.write("nur1", "KEY1=" + key + "\n"), "enthält nicht die zwei Schlüssel"},
        {tmp.write("kurz", keyFileText(key, key.substr(1))), "enthält nicht die zwei Schlüssel"},
        {tmp.write("gross", keyFileText(key, "A" + key.substr(1))),
         "enthält nicht die zwei Schlüssel"},
        {tmp.write("zeichen", keyFileText(key, "-" + key.substr(1))),
         "enthält nicht die zwei Schlüssel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::ScopedEnv env("W260_KEY_FILE", c.file.c_str());
        const std::string error = CipherKeyError();
        EXPECT_NE(error.find("W260_KEY_FILE"), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(CipherKeyText(1), "");
        TVqCrypt crypt;
        EXPECT_FALSE(crypt.WriteFile(tmp.path() + "neu.uli", "a=1", cymBlowfish));
        EXPECT_EQ(crypt.LastError(), error);
        EXPECT_FALSE(FileExists(tmp.path() + "neu.uli"));
        std::string text;
        EXPECT_FALSE(crypt.GetFileText(enciphered, text));
        EXPECT_EQ(text, "");
        EXPECT_EQ(EnCryptText("a"), "");
    }
    // A good key file with both keys is used.
    testsupport::ScopedEnv env("W260_KEY_FILE", tmp.write("gut", keyFileText(key, key)).c_str());
    EXPECT_EQ(CipherKeyError(), "");
    EXPECT_EQ(CipherKeyText(2), key);
}

}  // namespace
}  // namespace vq

/*
 * Loads the spreadsheet template library with dlopen and drives its C exports as the report server
 * does, then checks the workbooks it writes with openpyxl scripts run through runPython. Each test
 * gets a fresh folder with a template built by kMakeTemplate and, when describe is called, a
 * Bericht.ini beside it. The library is called in the order QelDllInit, XlsDllInit, XlsCreateEx2,
 * pokes and peeks, XlsDestroy, XlsDllFini, QelDllFini. Texts cross the boundary as UTF-16 through
 * u16 and u8, and kDump's lines come back as fields joined by "|".
 */
#include "Qel103.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Utf8.h"
#include "cmod_fil.h"
#include "python_reader.h"
#include "temp_dir.h"

namespace {

using sheettest::runPython;
using testsupport::TempDir;

// A code point at or above 0x10000 becomes a surrogate pair: U+1F600 leaves 0xF600 after the
// subtraction, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
std::u16string u16(const std::string& s) {
    std::u16string out;
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp = vq::utf8::next(s, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// A null pointer gives an empty string; a high surrogate followed by a low one joins into a single
// code point.
std::string u8(const char16_t* s) {
    std::string out;
    for (; s && *s; ++s) {
        char32_t cp = *s;
        // s[1] is read only after s[0] proved nonzero, and a terminating zero fails the
        // low-surrogate test, so the loop never reads past the end.
        if (cp >= 0xD800 && cp <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[1] - 0xDC00);
            ++s;
        }
        vq::utf8::append(out, cp);
    }
    return out;
}

// One list of every export, expanded with a different X each time: to look the names up, to check
// them, to declare a member each and to count the visible ones.
#define QEL_EXPORTS(X)                                                                          \
    X(QelDllInit)                                                                               \
    X(QelDllFini)                                                                               \
    X(QelDllFunction)                                                                           \
    X(XlsDllInit) X(XlsDllFini) X(XlsCreateEx2) X(XlsDestroy) X(XlsGetErrorText)                \
        X(XlsGetMusterDatei) X(XlsGetXlsDatei) X(XlsGetStand) X(XlsSetStand) X(XlsGetSheetNr)   \
            X(XlsSetSheetNr) X(XlsSetzePlanJahr) X(XlsIndexOf) X(XlsCreateNeueZeile) X(XlsPoke) \
                X(XlsPeak) X(XlsPeakB) X(XlsPeakD) X(XlsPeakI) X(XlsPeakR) X(XlsPeakS)          \
                    X(XlsParamS) X(XlsPokeBByName) X(XlsPokeDByName) X(XlsPokeIByName)          \
                        X(XlsPokeRByName) X(XlsPokeSByName) X(XlsPokeVByName) X(XlsZellBByName) \
                            X(XlsZellDByName) X(XlsZellIByName) X(XlsZellRByName)               \
                                X(XlsZellSByName) X(XlsZellVByName)

// The library as the report server uses it: loaded from its file, every export looked up by
// its name.
struct Qel103 {
    Qel103() {
        // If loading fails, every pointer stays null and complete() reports it; SetUp then shows
        // dlerror().
        handle = dlopen(QEL103_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
// Each pointer takes the type of the declaration in Qel103.h, so every call through it is checked
// against the header.
#define QEL_LOAD(name) name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));
        QEL_EXPORTS(QEL_LOAD)
#undef QEL_LOAD
    }
    ~Qel103() {
        if (handle) dlclose(handle);
    }
    Qel103(const Qel103&) = delete;
    Qel103& operator=(const Qel103&) = delete;

    // True only when the library loaded and every listed export was found.
    bool complete() const {
        bool all = handle != nullptr;
#define QEL_CHECK(name) all = all && name != nullptr;
        QEL_EXPORTS(QEL_CHECK)
#undef QEL_CHECK
        return all;
    }

    // The report server's order of calls around one workbook.
    int32_t open(const std::string& muster, const std::string& xls) {
        // Without XlsDllInit the library is not ready and XlsCreateEx2 returns 0 having opened
        // nothing, as BeforeInitEveryExportGivesItsNeutralValue shows.
        QelDllInit();
        XlsDllInit();
        return XlsCreateEx2(u16(muster).c_str(), u16(xls).c_str(), u"Bericht");
    }
    void finish() {
        // The output file appears only after these calls, as FillsTheTemplateAndSavesIt checks;
        // they undo open in reverse order.
        XlsDestroy();
        XlsDllFini();
        QelDllFini();
    }
    std::string errorText() {
        // The library returns its texts in one buffer it reuses, so u8 copies each one before the
        // next call.
        return u8(XlsGetErrorText());
    }
    std::string peakS(int row, int col) {
        return u8(XlsPeakS(row, col));
    }
    void pokeS(const std::string& var, const std::string& value) {
        XlsPokeSByName(u16(var).c_str(), u16(value).c_str());
    }

    // Null when dlopen failed; the destructor closes only a handle it got.
    void* handle = nullptr;
#define QEL_MEMBER(name) decltype(&::name) name = nullptr;
    QEL_EXPORTS(QEL_MEMBER)
#undef QEL_MEMBER
};

// The variant points into s without copying it, so s must outlive every use of the result, which
// is why the caller keeps abc in a named variable.
QelVariant textVariant(const std::u16string& s) {
    return {QEL_VAR_TEXT, 0, 0, 0.0, s.c_str()};
}

// A report template: title and stand cells, a header row, two styled content rows (4 and 5)
// each with a formula in column H, an empty row 6, totals in row 7 summing rows 4..6; a second
// sheet. args: path, title.
const char* const kMakeTemplate = R"PY(import openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Bericht'
ws['A1'] = args[1]
ws['A1'].font = Font(bold=True, size=14)
for col, text in zip('ABCDEFGH', ['Pos', 'Text', 'Menge', 'Betrag', 'Preis', 'Flag', 'Datum', 'Summe']):
    ws[col + '3'] = text
for row, font, color in ((4, Font(bold=True), 'FFFF00'), (5, Font(italic=True), '00FF00')):
    for col in 'ABCDEFGH':
        ws['%s%d' % (col, row)].fill = PatternFill('solid', fgColor=color)
    ws['B%d' % row] = 'Muster %d' % row
    ws['B%d' % row].font = font
    ws['C%d' % row].number_format = '#,##0.00'
    ws['G%d' % row].number_format = 'DD.MM.YYYY'
    ws['H%d' % row] = '=C%d+D%d' % (row, row)
ws['B7'] = 'Summe'
ws['C7'] = '=SUM(C4:C6)'
z = wb.create_sheet('Zweit')
z['A1'] = 'Zweites Blatt'
wb.save(args[0]))PY";

// Every value of both sheets, and the formats of rows 4 to 6 of the first.
const char* const kDump = R"PY(import openpyxl
wb = openpyxl.load_workbook(args[0])
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                emit(ws.title, c.coordinate, c.value)
ws = wb['Bericht']
for r in (4, 5, 6):
    b = ws['B%d' % r]
    emit('format', r, b.font.b, b.font.i, b.fill.fgColor.rgb, ws['C%d' % r].number_format, ws['H%d' % r].fill.fgColor.rgb))PY";

// Content rows 4 and 5, seven named columns, two named cells on sheets 1 and 2, rows 4 to 5
// deleted on saving, two parameters. It also checks tolerance: " Text " is trimmed, "spalte7"
// matches despite its case, and divisors 1,0005 and 1.0005 both end up as 1 while 1000 divides.
const char* const kDescription =
    "[Datei]\r\n"
    "Stand=2;1\r\n"
    "Planjahr=2;4\r\n"
    "Inhaltszeile=4\r\n"
    "Inhaltsanzahl=2\r\n"
    "AnzahlSpalten=7\r\n"
    "Spalte1=Pos\r\n"
    "Spalte2= Text \r\n"
    "Spalte3=Menge;1000\r\n"
    "Spalte4=Betrag;1,0005\r\n"
    "Spalte5=Preis;1.0005\r\n"
    "Spalte6=Flag\r\n"
    "spalte7=Datum\r\n"
    "AnzahlZellen=2\r\n"
    "Z1=Titel;1;1;1\r\n"
    "Z2=Zweit;2;3;2\r\n"
    "AnzahlLoeschen=1\r\n"
    "Loeschen1=4;5\r\n"
    "AnzahlParameter=2\r\n"
    "Parameter1=Hallo Welt\r\n"
    "Parameter2=Größe\r\n";

class Qel103Test : public ::testing::Test {
protected:
    // The template script emits nothing, so any text runPython returns is a failure.
    void SetUp() override {
        ASSERT_TRUE(qel.complete()) << dlerror();
        muster = dir.path() + "Bericht.xlsx";
        out = dir.path() + "Ergebnis.xlsx";
        ASSERT_EQ(runPython(kMakeTemplate, {muster, "Titel"}), "");
    }
    // Written beside the template under its base name before open; without it no column is named,
    // as TemplateWithoutDescriptionCopiesAfterRowOne shows.
    void describe(const std::string& ini) { dir.write("Bericht.ini", ini); }

    // Declared before qel, so the library is closed before the folder is removed.
    TempDir dir;
    Qel103 qel;
    std::string muster, out;
};

// Each emitted line ends in "\n", so a match must end exactly at a line end.
bool has(const std::string& text, const std::string& line) {
    return text.find(line + "\n") != std::string::npos;
}

TEST_F(Qel103Test, ExportsResolveByNameAndNothingElseIsVisible) {
    int found = 0;
// Each name found adds one through the bool-to-int conversion; 37 is the count of names in
// QEL_EXPORTS.
#define QEL_COUNT(name) found += dlsym(qel.handle, #name) != nullptr;
    QEL_EXPORTS(QEL_COUNT)
#undef QEL_COUNT
    EXPECT_EQ(found, 37);
    // Only the exports: neither the workbook engine nor the foundation shows through.
    EXPECT_EQ(
        dlsym(qel.handle, "_ZN2vq4TrimERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"),
        nullptr);
    // Like the internal symbol above, these names must not resolve: only the listed exports are
    // visible.
    EXPECT_EQ(dlsym(qel.handle, "w260_version_resource"), nullptr);
    EXPECT_EQ(dlsym(qel.handle, "XlsCreateEx"), nullptr);
    // The version text read from the library file itself.
    EXPECT_EQ(vq::FileVersionText(QEL103_LIBRARY), "1.0.0.0");
}

// Without XlsDllInit every getter gives its fixed neutral value and every setter, poke and
// XlsDestroy does nothing, so no output is written.
TEST_F(Qel103Test, BeforeInitEveryExportGivesItsNeutralValue) {
    describe(kDescription);
    // The error text is the one text export that is not empty while the library is not ready.
    EXPECT_EQ(qel.errorText(), "Fehler: Nicht initialisiert.");
    EXPECT_EQ(qel.XlsCreateEx2(u16(muster).c_str(), u16(out).c_str(), u"Bericht"), 0);
    EXPECT_FALSE(vq::FileExists(out));
    EXPECT_EQ(qel.XlsIndexOf(u"Pos"), -1);
    // The neutral peek is an integer 0, not an empty variant.
    QelVariant v = qel.XlsPeak(1, 1);
    EXPECT_EQ(v.kind, QEL_VAR_INTEGER);
    EXPECT_EQ(v.i, 0);
    EXPECT_EQ(qel.peakS(1, 1), "");
    EXPECT_FALSE(qel.XlsPeakB(1, 1));
    EXPECT_EQ(qel.XlsPeakD(1, 1), 0);
    EXPECT_EQ(qel.XlsPeakI(1, 1), 0);
    EXPECT_EQ(qel.XlsPeakR(1, 1), 0);
    EXPECT_EQ(qel.XlsGetStand(), 0);
    EXPECT_EQ(qel.XlsGetSheetNr(), 0);
    EXPECT_EQ(u8(qel.XlsParamS(1)), "");
    EXPECT_EQ(u8(qel.XlsGetMusterDatei()), "");
    EXPECT_EQ(u8(qel.XlsGetXlsDatei()), "");
    qel.XlsCreateNeueZeile(0);
    qel.pokeS("Text", "x");
    qel.XlsPoke(1, 1, nullptr);
    qel.XlsDestroy();
    // XlsDllFini returns 0 even with nothing to tear down.
    EXPECT_EQ(qel.XlsDllFini(), 0);
    EXPECT_FALSE(vq::FileExists(out));

    // The generic function: 4 does nothing; 1 leaves the library not ready.
    EXPECT_EQ(qel.QelDllFunction(0, 4, nullptr), 0);
    EXPECT_EQ(qel.errorText(), "Fehler: Nicht initialisiert.");
    // XlsDllInit alone makes the library ready, and the error text turns empty.
    EXPECT_EQ(qel.XlsDllInit(), 0);
    EXPECT_EQ(qel.errorText(), "");
    EXPECT_EQ(qel.QelDllFunction(0, 4, nullptr), 0);
    EXPECT_EQ(qel.errorText(), "");
    // Codes 1 to 3 build a data module and drop it again, so the library ends not ready even
    // though XlsDllInit ran before.
    EXPECT_EQ(qel.QelDllFunction(0, 1, nullptr), 0);
    EXPECT_EQ(qel.errorText(), "Fehler: Nicht initialisiert.");
}

// Fills three new rows, named cells, stand and plan year, saves, and checks values and formats in
// the dump.
TEST_F(Qel103Test, FillsTheTemplateAndSavesIt) {
    describe(kDescription);
    // The old output must be deleted as soon as open succeeds, before anything is saved.
    dir.write("Ergebnis.xlsx", "alt");  // an old output goes first
    ASSERT_EQ(qel.open(muster, out), 0) << qel.errorText();
    EXPECT_FALSE(vq::FileExists(out));
    EXPECT_EQ(u8(qel.XlsGetMusterDatei()), muster);
    EXPECT_EQ(u8(qel.XlsGetXlsDatei()), out);
    // Column names match ignoring case and surrounding spaces; the index counts from 0 in Spalte
    // order, so Menge (Spalte3) is 2 and Text (Spalte2) is 1.
    EXPECT_EQ(qel.XlsIndexOf(u" menge "), 2);
    EXPECT_EQ(qel.XlsIndexOf(u"TEXT"), 1);
    EXPECT_EQ(qel.XlsIndexOf(u"fehlt"), -1);
    // Parameters count from 1; 0 and 3 lie outside the two given and give empty text.
    EXPECT_EQ(u8(qel.XlsParamS(1)), "Hallo Welt");
    EXPECT_EQ(u8(qel.XlsParamS(2)), "Größe");
    EXPECT_EQ(u8(qel.XlsParamS(0)), "");
    EXPECT_EQ(u8(qel.XlsParamS(3)), "");

    // Row 6, a copy of row 4.
    qel.XlsCreateNeueZeile(0);
    // Lookup by name ignores case here too: "pos" finds Pos.
    qel.XlsPokeIByName(u"pos", 1);
    qel.pokeS("Text", "Müller & Söhne ✓");
    // Menge's divisor is 1000, so 5000 is stored as 5, which XlsPeakR(6, 3) reads back.
    qel.XlsPokeRByName(u"Menge", 5000);     // divided by 1000
    qel.XlsPokeRByName(u"Betrag", 1234.5);  // divisor 1,0005 counts as 1
    qel.XlsPokeRByName(u"Preis", 7.25);     // divisor 1.0005 counts as 1
    // True is written as "X", false (row 7 below) as "-".
    qel.XlsPokeBByName(u"Flag", true);
    qel.XlsPokeDByName(u"Datum", 45366);
    // An unknown name writes nothing; the dump checks that "nirgends" is absent.
    qel.XlsPokeSByName(u"Unbekannt", u"nirgends");
    // Peeks count rows and columns from 1: row 6 is the new row, column 2 is Text.
    EXPECT_EQ(qel.peakS(6, 2), "Müller & Söhne ✓");
    EXPECT_EQ(qel.XlsPeak(6, 2).kind, QEL_VAR_TEXT);
    EXPECT_EQ(u8(qel.XlsPeak(6, 2).s), "Müller & Söhne ✓");
    EXPECT_EQ(qel.XlsPeakR(6, 3), 5);
    EXPECT_EQ(qel.XlsPeakI(6, 1), 1);
    EXPECT_EQ(qel.peakS(6, 6), "X");
    EXPECT_EQ(qel.XlsPeakD(6, 7), 45366);
    // Cell A6 holds 1, which XlsPeakB reads as true.
    EXPECT_TRUE(qel.XlsPeakB(6, 1));
    // Row 7, a copy of row 5.
    qel.XlsCreateNeueZeile(1);
    qel.XlsPokeIByName(u"Pos", 2);
    qel.pokeS("Text", "Zweite Zeile");
    QelVariant null{QEL_VAR_NULL, 0, 0, 0.0, nullptr};
    // A Null variant is written as 0, seen as C5 in the dump.
    qel.XlsPokeVByName(u"Menge", &null);  // Null counts as 0
    qel.XlsPokeBByName(u"Flag", false);
    // Row 8, a copy of row 4.
    qel.XlsCreateNeueZeile(0);
    qel.XlsPokeIByName(u"Pos", 3);
    qel.pokeS("Text", "Dritte");
    std::u16string abc = u"abc";
    QelVariant text = textVariant(abc);
    // A text that is no number skips the divisor and is stored as it is, seen as C6 "abc".
    qel.XlsPokeVByName(u"Menge", &text);  // no number: written as it is
    QelVariant eight{QEL_VAR_INTEGER, 0, 8, 0.0, nullptr};
    // XlsPoke addresses a cell directly: row 8, column 5 gets 8, which after the deletion on
    // saving is E6.
    qel.XlsPoke(8, 5, &eight);

    // Stand=2;1 puts the label in A2, so 45366.75 ends as "Stand: 15.03.2024" there.
    qel.XlsSetStand(45366.75);
    EXPECT_EQ(qel.XlsGetStand(), 45366.75);
    // Planjahr=2;4 puts the year in D2.
    qel.XlsSetzePlanJahr(2024);
    // Z1 places Titel at sheet 1, row 1, column 1 (A1), and Z2 places Zweit at sheet 2, row 3,
    // column 2 (B3); writing a named cell makes its sheet active, as XlsGetSheetNr shows.
    qel.XlsZellSByName(u"titel", u"Kostenbericht 2024");
    EXPECT_EQ(qel.XlsGetSheetNr(), 1);
    qel.XlsZellRByName(u"Zweit", 99.5);
    EXPECT_EQ(qel.XlsGetSheetNr(), 2);
    // This lands in Zweit!B8: sheet 2 is active and row 8 is still the current row.
    qel.pokeS("Text", "auf Blatt 2");  // the named cell's sheet stays active
    // Sheet 1 is made active again before finishing.
    qel.XlsSetSheetNr(1);
    qel.finish();
    ASSERT_TRUE(vq::FileExists(out));

    // Deleting template rows 4 and 5 moves new rows 6, 7, 8 to 4, 5, 6; the totals move to 7 + 3 −
    // 2 = 8 and their range ends at 6 + 3 − 2 = 7. Each new row keeps the font, fill and number
    // format of its source row: FFFF00 and bold for copies of row 4, 00FF00 and italic for row
    // 5's.
    std::string d = runPython(kDump, {out});
    for (const char* line : {"Bericht|A1|Kostenbericht 2024",
                             "Bericht|A2|Stand: 15.03.2024",
                             "Bericht|D2|2024",
                             "Bericht|A4|1",
                             "Bericht|B4|Müller & Söhne ✓",
                             "Bericht|C4|5",
                             "Bericht|D4|1234.5",
                             "Bericht|E4|7.25",
                             "Bericht|F4|X",
                             "Bericht|G4|2024-03-15 00:00:00",
                             "Bericht|H4|=C4+D4",
                             "Bericht|A5|2",
                             "Bericht|B5|Zweite Zeile",
                             "Bericht|C5|0",
                             "Bericht|F5|-",
                             "Bericht|H5|=C5+D5",
                             "Bericht|A6|3",
                             "Bericht|B6|Dritte",
                             "Bericht|C6|abc",
                             "Bericht|E6|8",
                             "Bericht|H6|=C6+D6",
                             "Bericht|B8|Summe",
                             "Bericht|C8|=SUM(C4:C7)",
                             "Zweit|B3|99.5",
                             "Zweit|B8|auf Blatt 2",
                             "format|4|True|False|00FFFF00|#,##0.00|00FFFF00",
                             "format|5|False|True|0000FF00|#,##0.00|0000FF00",
                             "format|6|True|False|00FFFF00|#,##0.00|00FFFF00"})
        EXPECT_TRUE(has(d, line)) << line << "\n" << d;
    // The content rows of the template are gone, and nothing was written for unknown names.
    EXPECT_EQ(d.find("Muster"), std::string::npos) << d;
    EXPECT_EQ(d.find("nirgends"), std::string::npos) << d;
}

TEST_F(Qel103Test, FormularNamesTheOutputAndItsTemplate) {
    // Section and key names are read ignoring case, "[datei]" and "formular" as well as "[Datei]".
    describe("[datei]\r\nformular=Ausgabe\r\n");
    // The template named by formular lies beside the given one; its file name differs from Ausgabe
    // in case, and its A1 text shows which template was used.
    ASSERT_EQ(runPython(kMakeTemplate, {dir.path() + "AUSGABE.xlsx", "Ausgabe-Vorlage"}), "");
    std::filesystem::create_directory(dir.path() + "aus");
    // Outputs of the same pattern: a young one keeps its number, an old one is swept away.
    dir.write("aus/Ausgabe_0001.xlsx", "jung");
    // ageFile puts it 10 seconds back, while Ausgabe_0001 stays young.
    const std::string old = dir.write("aus/Ausgabe_0002.xlsx", "alt");
    testsupport::ageFile(old, 10);

    // The given name Bericht_0001 is not used: the output is named after formular in the same
    // folder and takes number 0002, whose old file is swept away, while XlsGetMusterDatei still
    // reports the given template.
    ASSERT_EQ(qel.open(muster, dir.path() + "aus/Bericht_0001.xlsx"), 0) << qel.errorText();
    EXPECT_EQ(u8(qel.XlsGetMusterDatei()), muster);
    EXPECT_EQ(u8(qel.XlsGetXlsDatei()), dir.path() + "aus/Ausgabe_0002.xlsx");
    EXPECT_EQ(qel.peakS(1, 1), "Ausgabe-Vorlage");
    qel.finish();
    // The young file keeps its content, and 0002 now holds the workbook made from AUSGABE.xlsx.
    EXPECT_EQ(testsupport::readFile(dir.path() + "aus/Ausgabe_0001.xlsx"), "jung");
    EXPECT_EQ(runPython("import openpyxl\nemit(openpyxl.load_workbook(args[0]).active['A1'].value)",
                        {dir.path() + "aus/Ausgabe_0002.xlsx"}),
              "Ausgabe-Vorlage\n");
}

TEST_F(Qel103Test, TemplatesThatCannotBeOpenedGiveAnErrorTextAndNoOutput) {
    struct Case {
        std::string muster;
        const char* expected;
    };
    // Eight fixed bytes followed by zeros, 512 bytes in all, which the library rejects with a text
    // about the binary format.
    const std::string xls = dir.write(
        "Alt.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
    // A missing file, that file, and an empty path, which counts as not found.
    for (const Case& c : {Case{dir.path() + "fehlt.xlsx", "nicht gefunden"},
                          Case{xls, "binären Format (.xls)"}, Case{"", "nicht gefunden"}}) {
        // An old output is laid down before each open to show that a failed open still deletes it.
        dir.write("Ergebnis.xlsx", "alt");
        // A failed open returns 1 and leaves no workbook, so the pokes and peeks that follow do
        // nothing and give empty text.
        EXPECT_EQ(qel.open(c.muster, out), 1) << c.muster;
        EXPECT_NE(qel.errorText().find(c.expected), std::string::npos) << qel.errorText();
        qel.XlsCreateNeueZeile(0);
        qel.pokeS("Text", "x");
        EXPECT_EQ(qel.peakS(1, 1), "");
        qel.finish();
        // The old output is gone even though nothing was saved.
        EXPECT_FALSE(vq::FileExists(out)) << c.muster;
    }
}

// With no description no column is named, so XlsIndexOf gives -1 and pokes by name write nothing;
// XlsCreateNeueZeile(0) copies row 1 into a new row 2, moving old rows 2 and 3 down to 3 and 4.
TEST_F(Qel103Test, TemplateWithoutDescriptionCopiesAfterRowOne) {
    ASSERT_EQ(qel.open(muster, out), 0);
    EXPECT_EQ(qel.XlsIndexOf(u"Text"), -1);
    qel.XlsCreateNeueZeile(0);  // row 1 copied into a new row 2
    qel.pokeS("Text", "nirgends");
    EXPECT_EQ(qel.peakS(2, 1), "Titel");
    EXPECT_EQ(qel.peakS(3, 1), "");
    EXPECT_EQ(qel.peakS(4, 1), "Pos");
    qel.finish();
    EXPECT_TRUE(vq::FileExists(out));
}

// A second XlsCreateEx2 on an open workbook replaces it unsaved, and an empty report name still
// opens; only the second, unchanged workbook is written by finish.
TEST_F(Qel103Test, SecondWorkbookWithoutDestroyLeavesTheFirstUnsaved) {
    describe(kDescription);
    const std::string first = dir.path() + "Erste.xlsx";
    ASSERT_EQ(qel.open(muster, first), 0);
    qel.XlsCreateNeueZeile(0);
    ASSERT_EQ(qel.XlsCreateEx2(u16(muster).c_str(), u16(out).c_str(), u""), 0);
    EXPECT_EQ(qel.peakS(6, 2), "");  // the second workbook is the template as it was
    qel.finish();
    EXPECT_FALSE(vq::FileExists(first));
    EXPECT_TRUE(vq::FileExists(out));
}

// Rows 1..12 numbered in column A; two ranges deleted on saving, listed in either order.
class DeletionOrderTest : public Qel103Test, public ::testing::WithParamInterface<const char*> {};

// Deleting 5..7 and 10 from rows 1..12 leaves 1, 2, 3, 4, 8, 9, 11, 12; going top-down would move
// 10 up to row 7 first, so row 10 would no longer hold it.
TEST_P(DeletionOrderTest, DeletesFromTheBottomUp) {
    ASSERT_EQ(runPython("import openpyxl\nwb = openpyxl.Workbook()\nfor r in range(1, 13):\n"
                        "    wb.active.cell(row=r, column=1, value=r)\nwb.save(args[0])",
                        {muster}),
              "");
    // Stand=1;2 puts the label in B1; with no stand set it holds just "Stand: ". Lines end in "\n"
    // alone here.
    describe(std::string("[Datei]\nStand=1;2\nAnzahlLoeschen=2\n") + GetParam());
    ASSERT_EQ(qel.open(muster, out), 0);
    qel.finish();
    EXPECT_EQ(runPython("import openpyxl\nws = openpyxl.load_workbook(args[0]).active\n"
                        "emit(*[c.value for c in ws['A']])\nemit(repr(ws['B1'].value))",
                        {out}),
              "1|2|3|4|8|9|11|12\n'Stand: '\n");
}

// Names each instance by its index, in the order of the values.
INSTANTIATE_TEST_SUITE_P(Qel103, DeletionOrderTest,
                         ::testing::Values("Loeschen1=5;7\nLoeschen2=10;10\n",
                                           "Loeschen1=10;10\nLoeschen2=5;7\n"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("ListedTopDown")
                                                    : std::string("ListedBottomUp");
                         });

}  // namespace

/*
 * Checks Biff8Writer by filling sheets through Biff8Sheet setters, saving, and reading the file
 * back with xlrd in a separate Python process, then comparing the printed lines with expected
 * text. Every setter and save answers an empty string on success and an error text otherwise. A
 * refused write is remembered, and save then returns that first error without creating the file.
 * python() runs any script and collects its output, dump() prints a whole workbook through
 * kDumpScript, and containerOf() reads layout counts straight from the saved bytes.
 */
#include "biff8_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "cmod_fil.h"
#include "temp_dir.h"

namespace sheet {
namespace {

using testsupport::TempDir;

// Prints every sheet, column width and cell of a workbook as xlrd sees it, one line each:
// "sheet|name|rows|cols", "width|col|units", "r,c|kind:value|format|bold".
const char* const kDumpScript = R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
limit = int(sys.argv[2])
for sh in book.sheets():
    print('sheet|%s|%d|%d' % (sh.name, sh.nrows, sh.ncols))
    for c, info in sorted(sh.colinfo_map.items()):
        print('width|%d|%d' % (c, info.width))
    for r in range(min(sh.nrows, limit)):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            t = cell.ctype
            if t == xlrd.XL_CELL_EMPTY:
                continue
            xf = book.xf_list[cell.xf_index]
            fmt = book.format_map[xf.format_key].format_str
            bold = 'bold' if book.font_list[xf.font_index].bold else ''
            if t == xlrd.XL_CELL_TEXT:
                v = 'text:' + cell.value
            elif t == xlrd.XL_CELL_NUMBER:
                v = 'num:' + repr(cell.value)
            elif t == xlrd.XL_CELL_DATE:
                v = 'date:%04d-%02d-%02d %02d:%02d:%02d' % xlrd.xldate_as_tuple(cell.value, book.datemode)
            elif t == xlrd.XL_CELL_BOOLEAN:
                v = 'bool:%d' % cell.value
            else:
                v = 'error:' + xlrd.error_text_from_code[cell.value]
            print('%d,%d|%s|%s|%s' % (r, c, v, fmt, bold))
)";

// Runs a script with Debian's Python (which has xlrd) and returns its output lines; a failing
// script shows its error output as the last lines.
std::vector<std::string> python(const std::string& script, const std::string& args) {
    // The script file lives in this temporary directory for as long as the call runs.
    TempDir tmp;
    std::string path = tmp.write("check.py", script);
    // PYTHONIOENCODING makes the output UTF-8, so sheet names and texts with umlauts compare byte
    // for byte with the UTF-8 literals in the expectations. Arguments are pasted into the shell
    // command as given, so callers must quote them where needed.
    std::string cmd = "PYTHONIOENCODING=utf-8 /usr/bin/python3 " + path + " " + args + " 2>&1";
    // If popen fails, the pointer is null, the deleter is never called, and the loop's pipe check
    // gives an empty result. Because pipe is declared after tmp, its pclose, which waits for the
    // child, runs before tmp is destroyed.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buf{};
    while (pipe && fgets(buf.data(), buf.size(), pipe.get())) out += buf.data();
    std::vector<std::string> lines;
    std::istringstream in(out);
    // getline drops each newline, and a trailing newline adds no empty last element.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// rowLimit caps only the rows whose cells are printed; sheet and width lines always appear. The
// single quotes keep a path containing spaces together as one shell argument.
std::vector<std::string> dump(const std::string& file, int rowLimit = 100) {
    return python(kDumpScript, "'" + file + "' " + std::to_string(rowLimit));
}

// Compound-document facts from the file's header: size of the "Workbook" stream (second
// directory entry), mini FAT sectors, extra FAT index sectors.
struct Container {
    // All counts stay zero unless containerOf fills them from a saved file.
    std::uint32_t streamSize = 0, miniFatSectors = 0, difatSectors = 0;
};
Container containerOf(const std::string& file) {
    std::string b = testsupport::readFile(file);
    auto u32 = [&b](std::size_t at) {
        std::uint32_t v = 0;
        // Builds a little-endian value from the highest byte down: bytes 01 02 00 00 give 0x0201 =
        // 513. at() throws std::out_of_range when the file is too short for the offset.
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
        return v;
    };
    // The header field at 0x30 names the first directory sector. The 512-byte header comes first
    // and sectors are taken as 512 bytes, so sector n starts at 512 + n*512; sector 1, for
    // example, starts at 1024.
    std::size_t dir = 512 + std::size_t{u32(0x30)} * 512;
    // Directory entries are 128 bytes long, so dir + 128 is the second entry, and +120 reaches its
    // stream size, of which only the low 32 bits are read. The header fields at 0x40 and 0x48 give
    // the two sector counts.
    return {u32(dir + 128 + 120), u32(0x40), u32(0x48)};
}

// The milliseconds are zero. If encoding fails, the EXPECT marks the test failed and 0 is
// returned.
vq::TDateTime stamp(int y, int mo, int d, int h, int mi, int s) {
    vq::TDateTime t = 0;
    EXPECT_TRUE(vq::TryEncodeDateTime({y, mo, d, h, mi, s, 0}, t));
    return t;
}

class Biff8WriterTest : public ::testing::Test {
protected:
    TempDir tmp;
    // The name is appended without a separator, so these tests rely on path() ending with one.
    std::string file(const std::string& name) { return tmp.path() + name; }
};

TEST_F(Biff8WriterTest, ValuesFormatsFontsAndWidthsReadBackWithXlrd) {
    Biff8Writer book;
    // Both references are used after the second addSheet, so adding a sheet must leave earlier
    // sheets where they are.
    Biff8Sheet& first = book.addSheet("Übersicht");
    Biff8Sheet& second = book.addSheet("Daten");
    EXPECT_EQ(first.setText(0, 0, "Prüfung: Größe Ä Ö Ü ß", true), "");
    EXPECT_EQ(first.setText(0, 1, "<&> \"x\" 'y'"), "");
    EXPECT_EQ(first.setText(0, 2, "€ 5 𝄞"), "");  // beyond Latin-1, beyond the 16-bit plane
    // An empty text still makes a cell: the dump lists it as "text:".
    EXPECT_EQ(first.setText(0, 3, ""), "");
    EXPECT_EQ(first.setNumber(1, 0, 1234.5), "");
    EXPECT_EQ(first.setNumber(1, 1, -1234567.891, "#,##0.00"), "");
    EXPECT_EQ(first.setNumber(1, 2, 42, "#,##0.00", true), "");
    // NaN cannot be stored as a number; the expectation reads it back as the error #NUM!.
    EXPECT_EQ(first.setNumber(1, 3, std::nan("")), "");
    EXPECT_EQ(first.setBool(2, 0, true), "");
    EXPECT_EQ(first.setBool(2, 1, false, true), "");
    // In the expectations, the first date gets dd.mm.yyyy. The second, with the last argument
    // true, adds hh:mm:ss and is not bold, unlike the flag on the text, number and bool setters.
    EXPECT_EQ(first.setDate(3, 0, stamp(2015, 3, 7, 0, 0, 0)), "");
    EXPECT_EQ(first.setDate(3, 1, stamp(2015, 3, 7, 14, 5, 9), true), "");
    EXPECT_EQ(first.setText(3, 2, "überschrieben"), "");
    EXPECT_EQ(first.setNumber(3, 2, 7), "");  // the last write counts
    // Widths come back in 1/256 of a character: 30 gives 7680, and 12.5 gives 3200 for column 2.
    EXPECT_EQ(first.setColumnWidth(0, 30), "");
    EXPECT_EQ(first.setColumnWidth(2, 12.5), "");
    // Written out of order, with a text shared with the first sheet.
    EXPECT_EQ(second.setText(5, 1, "<&> \"x\" 'y'"), "");
    // Row 0 is written after row 5. The dump still lists it first, and the sheet's size 6x2
    // follows from the highest row 5 and column 1.
    EXPECT_EQ(second.setNumber(0, 0, 0.1), "");
    std::string path = file("werte.xls");
    ASSERT_EQ(book.save(path), "");

    std::vector<std::string> expected = {
        "sheet|Übersicht|4|4",
        "width|0|7680",
        "width|2|3200",
        "0,0|text:Prüfung: Größe Ä Ö Ü ß|General|bold",
        "0,1|text:<&> \"x\" 'y'|General|",
        "0,2|text:€ 5 𝄞|General|",
        "0,3|text:|General|",
        "1,0|num:1234.5|General|",
        "1,1|num:-1234567.891|#,##0.00|",
        "1,2|num:42.0|#,##0.00|bold",
        "1,3|error:#NUM!|General|",
        "2,0|bool:1|General|",
        "2,1|bool:0|General|bold",
        "3,0|date:2015-03-07 00:00:00|dd\\.mm\\.yyyy|",
        "3,1|date:2015-03-07 14:05:09|dd\\.mm\\.yyyy hh:mm:ss|",
        "3,2|num:7.0|General|",
        "sheet|Daten|6|2",
        "0,0|num:0.1|General|",
        "5,1|text:<&> \"x\" 'y'|General|",
    };
    EXPECT_EQ(dump(path), expected);
}

// Each case pairs a wanted name with the stored one.
TEST_F(Biff8WriterTest, SheetNamesAreMadeValidAndUnique) {
    struct Case {
        std::string wanted, stored;
    };
    const std::vector<Case> cases = {
        {"Kosten/Plan: [2015]?*\\", "Kosten_Plan_ _2015____"},
        {"Ein sehr langer Blattname über 31 Zeichen", "Ein sehr langer Blattname über "},
        {"", "Tabelle3"},
        {"'Zitat'", "_Zitat_"},
        {"kosten_plan_ _2015____", "kosten_plan_ _2015____ (2)"},
        {"Ein sehr langer Blattname über 31", "Ein sehr langer Blattname ü (2)"},
    };
    Biff8Writer book;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(book.addSheet(c.wanted).name(), c.stored) << c.wanted;
        // The sheets get no cells, so each reads back with 0 rows and 0 columns.
        expected.push_back("sheet|" + c.stored + "|0|0");
    }
    std::string path = file("namen.xls");
    ASSERT_EQ(book.save(path), "");
    EXPECT_EQ(dump(path), expected);
}

// How fast this goes is measured by bench_sheet.
TEST_F(Biff8WriterTest, HundredThousandCellsAreComplete) {
    // 100,000 cells in all: even columns hold texts with non-ASCII characters, and odd columns
    // hold formatted numbers.
    const int rows = 5000, cols = 20;
    std::string path = file("gross.xls");
    Biff8Writer book;
    Biff8Sheet& s = book.addSheet("Liste");
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (c % 2 == 0) {
                ASSERT_EQ(
                    s.setText(r, c, "Zeile " + std::to_string(r) + " Größe " + std::to_string(c)),
                    "");
            } else {
                // Every value is a whole number plus 0.25, exactly representable as a double, so
                // Python can compare with !=; for example, r=4999 and c=19 give 4999019.25.
                ASSERT_EQ(s.setNumber(r, c, r * 1000 + c + 0.25, "#,##0.00"), "");
            }
        }
    ASSERT_EQ(book.save(path), "");

    // The script lists at most the first three mismatching cells, so a correct file prints "5000
    // 20 []".
    std::vector<std::string> result = python(
        "import sys, xlrd\n"
        "sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "bad = [(r, c) for r in range(sh.nrows) for c in range(sh.ncols)\n"
        "       if sh.cell_value(r, c) != (('Zeile %d Größe %d' % (r, c)) if c % 2 == 0\n"
        "                                   else r * 1000 + c + 0.25)]\n"
        "print(sh.nrows, sh.ncols, bad[:3])\n",
        path);
    EXPECT_EQ(result, std::vector<std::string>{"5000 20 []"});
}

TEST_F(Biff8WriterTest, RowsAndColumnsBeyondTheFormatAreRefusedAndNothingIsWritten) {
    Biff8Writer book;
    Biff8Sheet& s = book.addSheet("Daten");
    // Indexes start at 0, so (65535, 255) is the last cell an XLS sheet has. The error texts count
    // from 1, which is why row index 65536 is reported as row 65537.
    EXPECT_EQ(s.setText(65535, 255, "letzte Zelle"), "");
    EXPECT_EQ(s.setText(65536, 0, "zu weit"),
              "Zeile 65537 passt nicht in das Blatt \"Daten\": eine XLS-Datei hat höchstens "
              "65536 Zeilen je Blatt.");
    EXPECT_EQ(s.setNumber(0, 256, 1),
              "Spalte 257 passt nicht in das Blatt \"Daten\": eine XLS-Datei hat höchstens 256 "
              "Spalten je Blatt.");
    // Negative indexes and columns beyond 255 are refused too, including for column widths.
    EXPECT_NE(s.setBool(-1, 0, true), "");
    EXPECT_NE(s.setColumnWidth(300, 10), "");
    // The first refusal stops the save: a file with silently missing rows is no export.
    std::string path = file("zuviel.xls");
    // save returns the remembered error unchanged. That error is the row refusal, the first of the
    // four, not a later one.
    EXPECT_EQ(book.save(path), book.firstError());
    EXPECT_NE(book.firstError().find("65536 Zeilen"), std::string::npos);
    EXPECT_FALSE(vq::FileExists(path));

    Biff8Writer full;
    ASSERT_EQ(full.addSheet("Lang").setText(65535, 0, "letzte Zeile"), "");
    ASSERT_EQ(full.addSheet("Breit").setText(0, 255, "letzte Spalte"), "");
    ASSERT_EQ(full.save(path), "");
    // A row limit of 0 prints only the sheet lines; 65536 rows and 256 columns show that both
    // extremes were kept.
    EXPECT_EQ(dump(path, 0), (std::vector<std::string>{"sheet|Lang|65536|1", "sheet|Breit|1|256"}));
}

// Streams below 4096 bytes must sit in the mini stream; from 4096 bytes on they take regular
// sectors and the file has no mini FAT. The text length steers the stream size byte by byte.
TEST_F(Biff8WriterTest, StreamsAroundTheMiniStreamLimitReadBack) {
    // Writes a one-cell workbook whose text is textLength times 'x' and returns its path.
    auto write = [this](std::size_t textLength) {
        Biff8Writer book;
        book.addSheet("Klein").setText(0, 0, std::string(textLength, 'x'));
        std::string path = file("k" + std::to_string(textLength) + ".xls");
        EXPECT_EQ(book.save(path), "");
        return path;
    };
    // base is the stream size with a one-character text.
    const std::uint32_t base = containerOf(write(1)).streamSize;
    ASSERT_LT(base, 4000u);
    for (std::uint32_t size : {base, 4095u, 4096u, 4097u}) {
        // Each extra 'x' adds one byte to the stream, so 1 + size - base characters hit size
        // exactly; if base were 1500, size 4096 would take 2597 characters.
        std::size_t length = 1 + size - base;
        std::string path = write(length);
        Container c = containerOf(path);
        EXPECT_EQ(c.streamSize, size);
        // Below 4096 bytes the file must have one mini FAT sector; at 4096 and above it must have
        // none.
        EXPECT_EQ(c.miniFatSectors, size < 4096 ? 1u : 0u) << size;
        // The container is made of whole 512-byte sectors.
        EXPECT_EQ(testsupport::readFile(path).size() % 512, 0u);
        EXPECT_EQ(dump(path),
                  (std::vector<std::string>{"sheet|Klein|1|1",
                                            "0,0|text:" + std::string(length, 'x') + "|General|"}))
            << size;
    }

    // A workbook without sheets still opens: it gets one empty sheet.
    std::string empty = file("leer.xls");
    // With no sheet added, save still writes one sheet named Tabelle1.
    ASSERT_EQ(Biff8Writer().save(empty), "");
    EXPECT_EQ(dump(empty), std::vector<std::string>{"sheet|Tabelle1|0|0"});
}

// Long texts run over many CONTINUE records (8-bit and 16-bit characters, the flag repeated in
// each), and a file of this size needs FAT sectors beyond the 109 the header can list.
TEST_F(Biff8WriterTest, LongTextsAcrossRecordsAndALargeFatReadBack) {
    Biff8Writer book;
    Biff8Sheet& s = book.addSheet("Texte");
    const int count = 1100;
    for (int i = 0; i < count; ++i) {
        // Odd rows use "ä€", whose € lies outside Latin-1 and so needs 16-bit characters; even
        // rows stay 8-bit. Each text holds 8000 characters after its number prefix.
        std::string unit = i % 2 ? "ä€" : "ab";
        std::string text = std::to_string(i) + ":";
        for (int k = 0; k < 4000; ++k) text += unit;
        ASSERT_EQ(s.setText(i, 0, text), "");
    }
    ASSERT_EQ(s.setText(count, 0, std::string(40000, 'z')), "");  // cut to 32767
    std::string path = file("lang.xls");
    ASSERT_EQ(book.save(path), "");
    // A nonzero count shows that FAT index sectors beyond the header's own list were written.
    EXPECT_GT(containerOf(path).difatSectors, 0u);

    std::vector<std::string> result = python(
        "import sys, xlrd\n"
        "sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "bad = [i for i in range(1100)\n"
        "       if sh.cell_value(i, 0) != '%d:' % i + ('ä€' if i % 2 else 'ab') * 4000]\n"
        "print(sh.nrows, bad[:3], sh.cell_value(1100, 0) == 'z' * 32767)\n",
        path);
    // "1101 [] True" means all rows were read, no long text differs, and the 40000-character text
    // came back cut to 32767.
    EXPECT_EQ(result, std::vector<std::string>{"1101 [] True"});
}

TEST_F(Biff8WriterTest, UnwritablePathGivesAnErrorText) {
    Biff8Writer book;
    ASSERT_EQ(book.addSheet("Daten").setText(0, 0, "x"), "");
    // The subdirectories do not exist, and save does not create them.
    std::string path = tmp.path() + "fehlt/unter/mappe.xls";
    std::string error = book.save(path);
    EXPECT_NE(error.find("Die Datei \"" + path + "\" kann nicht geschrieben werden"),
              std::string::npos)
        << error;
    // A failed save leaves no partial file behind.
    EXPECT_FALSE(vq::FileExists(path));
    // An empty path is refused with an error text as well.
    EXPECT_NE(book.save(""), "");
}

}  // namespace
}  // namespace sheet

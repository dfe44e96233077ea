// Fills 100,000 rows into a report template through the library Qel103 (loaded with dlopen, as
// the report server loads it) and lets openpyxl write the same rows into the same template;
// prints processor and elapsed time and peak memory of both, each side in a child process of its
// own, the two by turns (medians of three runs each). Both clocks start where the template is
// to be loaded (library and interpreter loaded) and end with the workbook saved. Exit code 1
// when the library is the slower one. With W260_BENCH_REFERENCE set, the written cells (as
// openpyxl reads them) are kept in / compared with that folder.
//
// Usage: bench_qel103 [rows] [--library-only [<copy of the workbook>]]
// (Debian's /usr/bin/python3 with openpyxl is needed, also for making the template)
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../Qel103.h"
#include "bench_support.h"
#include "process.h"

namespace {

// Python script that takes the template path as its one argument and builds the sheet 'Bericht':
// headings in row 3, a formatted prototype row 4 (fill, number formats, the formula F4 = C4*D4)
// and a sum in row 6.
const char* const kTemplate = R"PY(import sys, openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Bericht'
ws['A1'] = 'Kostenbericht'
ws['A1'].font = Font(bold=True, size=14)
for col, text in zip('ABCDEF', ['Pos', 'Text', 'Menge', 'Preis', 'Datum', 'Betrag']):
    ws[col + '3'] = text
    ws[col + '3'].font = Font(bold=True)
fill = PatternFill('solid', fgColor='DDEBF7')
for col in 'ABCDEF':
    ws[col + '4'].fill = fill
ws['C4'].number_format = '#,##0.00'
ws['D4'].number_format = '#,##0.00'
ws['E4'].number_format = 'DD.MM.YYYY'
ws['F4'] = '=C4*D4'
ws['F4'].number_format = '#,##0.00'
ws['E6'] = 'Summe'
ws['F6'] = '=SUM(F4:F5)'
wb.save(sys.argv[1])
)PY";

// Takes the template, the output path and the row count, in that order. Both clocks start before
// load_workbook. Row r = 7 + i copies the style of prototype row 4 column by column, and the
// script ends by printing the line "SECONDS <cpu> <wall>".
const char* const kOpenpyxlFill = R"PY(import sys, time, datetime, copy, openpyxl
start, wall = time.process_time(), time.perf_counter()
rows = int(sys.argv[3])
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
proto = [ws.cell(row=4, column=c) for c in range(1, 7)]
base = datetime.datetime(2024, 1, 1)
for i in range(rows):
    r = 7 + i
    values = [i + 1, 'Position %d Größe' % (i + 1), (i % 100) / 4, 12.5, base + datetime.timedelta(days=i % 365), '=C%d*D%d' % (r, r)]
    for c, v in enumerate(values):
        cell = ws.cell(row=r, column=c + 1, value=v)
        cell._style = copy.copy(proto[c]._style)
wb.save(sys.argv[2])
print('SECONDS %.6f %.6f' % (time.process_time() - start, time.perf_counter() - wall))
)PY";

// Written as Bericht.ini beside the template, where TXlsPatch::Init finds it by giving the
// template the extension "ini". Inhaltszeile=4 and Inhaltsanzahl=1 make the current row start at 4
// + 1 - 1 = 4. The five names map to columns 1 to 5, each with factor 1 because no factor token is
// given. Loeschen1=4;4 deletes the prototype row 4 at save.
const char* const kDescription =
    "[Datei]\r\n"
    "Inhaltszeile=4\r\n"
    "Inhaltsanzahl=1\r\n"
    "AnzahlSpalten=5\r\n"
    "Spalte1=POS\r\n"
    "Spalte2=TEXT\r\n"
    "Spalte3=MENGE\r\n"
    "Spalte4=PREIS\r\n"
    "Spalte5=DATUM\r\n"
    "AnzahlLoeschen=1\r\n"
    "Loeschen1=4;4\r\n";

// Binary mode writes the "\r\n" line ends unchanged.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Widens each byte to one char16_t, so only ASCII text converts correctly; the mkdtemp paths and
// digit strings given to it are ASCII.
std::u16string utf16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Uses steady_clock, so changes to the system clock do not affect the result.
double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Casts the export to the pointer type the caller names. A missing export ends the process with 2,
// the exit code of every setup failure here.
template <class T>
T sym(void* lib, const char* name) {
    void* p = dlsym(lib, name);
    if (!p) {
        std::fprintf(stderr, "bench_qel103: export %s fehlt\n", name);
        std::exit(2);
    }
    return reinterpret_cast<T>(p);
}

const char* const kDumpCells = R"PY(import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print('[%s]' % ws.title)
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                print(c.coordinate, repr(c.value), c.number_format)
)PY";

// The parent: the library and openpyxl each in a child process, side by side.
int compare(const std::string& self, int rows) {
    // mkdtemp overwrites the XXXXXX in place, so tmpl names the created folder afterwards.
    char tmpl[] = "/tmp/bench_qel103.XXXXXX";
    if (!mkdtemp(tmpl)) return 2;
    const std::string dir = std::string(tmpl) + "/";
    const std::string kept = dir + "kept.xlsx";
    writeFile(dir + "template.py", kTemplate);
    writeFile(dir + "fill.py", kOpenpyxlFill);
    writeFile(dir + "dump.py", kDumpCells);
    const std::string muster = dir + "Bericht.xlsx";
    if (!os::startProcess("/usr/bin/python3", {dir + "template.py", muster}, dir, true).empty())
        return 2;
    // Entry 0 runs this program in library-only mode and has it copy its workbook to kept for the
    // dump below. Entry 1 runs the openpyxl script on the same template with the same row count.
    // The code below reads index 0 as the library and index 1 as openpyxl.
    const std::vector<bench::Figure> both =
        bench::runByTurns({{self, std::to_string(rows), "--library-only", kept},
                           {"/usr/bin/python3", dir + "fill.py", muster,
                            dir + "Bericht_openpyxl.xlsx", std::to_string(rows)}},
                          3);
    if (!bench::allRan(both)) {
        std::fprintf(stderr, "bench_qel103: %s run failed\n",
                     both[0].exitCode != 0 ? "the library" : "the openpyxl");
        return 2;
    }
    const bench::Figure &lib = both[0], &py = both[1];
    std::printf("%d rows; medians of 3 runs by turns, each in a child process\n", rows);
    bench::printHeader();
    bench::printRow("Qel103: load, fill, save", lib, "openpyxl, same rows", py);
    std::printf("%s", bench::withoutSeconds(lib.output).c_str());
    // The dump lists every non-empty cell of the library's workbook with its coordinate, value and
    // number format. The reference name carries the row count, so runs with different counts are
    // compared with different files.
    bench::checkReference("bench_qel103_" + std::to_string(rows) + ".txt",
                          bench::outputOf({"/usr/bin/python3", dir + "dump.py", kept}));
    std::filesystem::remove_all(dir);
    // Exit code 0 only when the library is strictly faster; a tie gives 1.
    return lib.seconds < py.seconds ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument gives 0 rows.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const bool libraryOnly = argc > 2 && std::string(argv[2]) == "--library-only";
    if (!libraryOnly) {
        char exe[4096];
        // readlink writes no NUL, so the string is built from the length n. sizeof - 1 leaves room
        // for one more byte.
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) return 2;
        return compare(std::string(exe, static_cast<size_t>(n)), rows);
    }
    const std::string keep = argc > 3 ? argv[3] : "";
    char tmpl[] = "/tmp/bench_qel103.XXXXXX";
    if (!mkdtemp(tmpl)) return 2;
    const std::string dir = std::string(tmpl) + "/";
    const std::string muster = dir + "Bericht.xlsx";

    writeFile(dir + "template.py", kTemplate);
    writeFile(dir + "fill.py", kOpenpyxlFill);
    // Named after the template, so the library finds this description.
    writeFile(dir + "Bericht.ini", kDescription);
    std::string err =
        os::startProcess("/usr/bin/python3", {dir + "template.py", muster}, dir, true);
    if (!err.empty() || !std::filesystem::exists(muster)) {
        std::fprintf(stderr, "bench_qel103: Vorlage nicht erzeugt (python3 + openpyxl?) %s\n",
                     err.c_str());
        return 2;
    }

    // RTLD_NOW resolves all symbols at load, so a missing dependency fails here and not partway
    // through the timed run.
    void* lib = dlopen(QEL103_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "bench_qel103: %s\n", dlerror());
        return 2;
    }
    auto qelInit = sym<void (*)()>(lib, "QelDllInit");
    auto qelFini = sym<void (*)()>(lib, "QelDllFini");
    auto dllInit = sym<int32_t (*)()>(lib, "XlsDllInit");
    auto dllFini = sym<int32_t (*)()>(lib, "XlsDllFini");
    auto create =
        sym<int32_t (*)(const char16_t*, const char16_t*, const char16_t*)>(lib, "XlsCreateEx2");
    auto destroy = sym<void (*)()>(lib, "XlsDestroy");
    auto errorText = sym<const char16_t* (*)()>(lib, "XlsGetErrorText");
    auto neueZeile = sym<void (*)(int32_t)>(lib, "XlsCreateNeueZeile");
    auto pokeI = sym<void (*)(const char16_t*, int32_t)>(lib, "XlsPokeIByName");
    auto pokeS = sym<void (*)(const char16_t*, const char16_t*)>(lib, "XlsPokeSByName");
    auto pokeR = sym<void (*)(const char16_t*, double)>(lib, "XlsPokeRByName");
    auto pokeD = sym<void (*)(const char16_t*, double)>(lib, "XlsPokeDByName");

    const std::string out = dir + "Bericht_qel.xlsx";
    // Both clocks start after the library is loaded and its exports are looked up, so the init
    // calls and the template load are timed.
    const auto t0 = std::chrono::steady_clock::now();
    const bench::Clock clock;
    // Per the header, the Xls exports return only neutral values before XlsDllInit. Teardown below
    // runs in the reverse order.
    qelInit();
    dllInit();
    // The temporary UTF-16 strings live until the end of the full expression, which covers the
    // call; the header requires no longer.
    if (create(utf16(muster).c_str(), utf16(out).c_str(), u"Bericht") != 0) {
        // Copied at once, because the returned text stays valid only until the next export call.
        std::u16string e = errorText();
        std::fprintf(stderr, "bench_qel103: XlsCreateEx2 fehlgeschlagen (%zu Zeichen Fehlertext)\n",
                     e.size());
        return 2;
    }
    const double firstDay = 45292;  // 01.01.2024
    for (int i = 0; i < rows; ++i) {
        // Each row starts with a new row; the pokes by name then write into that current row.
        neueZeile(0);
        pokeI(u"POS", i + 1);
        // The non-ASCII letters test the UTF-16 path with the same text that openpyxl writes as
        // 'Größe'.
        std::u16string text = u"Position " + utf16(std::to_string(i + 1)) + u" Gr\u00f6\u00dfe";
        pokeS(u"TEXT", text.c_str());
        // Steps of 0.25 from 0 to 24.75 (for example i = 103 gives 0.75), the same values as
        // Python's true division (i % 100) / 4.
        pokeR(u"MENGE", (i % 100) / 4.0);
        pokeR(u"PREIS", 12.5);
        pokeD(u"DATUM", firstDay + i % 365);
    }
    // The time after this point covers XlsDestroy, after which the output file is checked below;
    // it is reported as save and close.
    const double fillTime = seconds(t0);
    destroy();
    // Read before XlsDllFini, because after it the error text is always the non-empty "not
    // initialised" text.
    std::u16string e = errorText();
    dllFini();
    qelFini();
    const double libTime = seconds(t0);
    const double cpu = clock.cpu(), wall = clock.wall();
    dlclose(lib);
    // Failure when the library left an error text or wrote no output file.
    if (!e.empty() || !std::filesystem::exists(out)) {
        std::fprintf(stderr, "bench_qel103: Speichern fehlgeschlagen\n");
        return 2;
    }

    bench::reportSeconds(cpu, wall);
    std::printf("Qel103 (load, fill, save): elapsed %.3f s (fill %.3f s, save and close %.3f s)\n",
                libTime, fillTime, libTime - fillTime);
    // Overwriting lets repeated runs keep their copy under the same path.
    if (!keep.empty())
        std::filesystem::copy_file(out, keep, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(dir);
    return 0;
}

/*
 * Builds a binary .xls workbook in memory and writes it to disk. Biff8Sheet setters check the
 * cell, then append an unsorted Cell keyed by row and column. Along the way they register its text
 * in the book's shared strings and its format and bold pair in the book's cell-format list. On
 * save(), buildStream() sorts and de-duplicates each sheet's cells, writes the workbook-globals
 * records and then one substream per sheet, patching each sheet's stream position into its
 * BOUNDSHEET record. compoundFile() wraps that byte string in a compound document, and
 * writeWhole() writes it through a temporary file and a rename; any refused call makes save()
 * return its first error instead.
 */
#include "biff8_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Utf8.h"

namespace sheet {
namespace {

// Record types of the workbook stream.
constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kCodepage = 0x0042, kWindow1 = 0x003D,
                        kDate1904 = 0x0022, kPrecision = 0x000E, kFont = 0x0031, kFormat = 0x041E,
                        kXf = 0x00E0, kStyle = 0x0293, kBoundSheet = 0x0085, kSst = 0x00FC,
                        kContinue = 0x003C, kExtSst = 0x00FF, kDefColWidth = 0x0055,
                        kColInfo = 0x007D, kDimensions = 0x0200, kRow = 0x0208, kNumber = 0x0203,
                        kLabelSst = 0x00FD, kBoolErr = 0x0205, kWindow2 = 0x023E;

// Largest body of one record; longer contents go on in CONTINUE records.
constexpr std::size_t kMaxRecordBody = 8224;
// The 15 style formats and the standard cell format come first; ours follow.
constexpr std::uint16_t kStandardXf = 15, kFirstOwnXf = 16;
// Number format indexes below this are built in; xfFor numbers custom codes from here in order of
// first use, and the FORMAT records carry the same numbers.
constexpr std::uint16_t kFirstCustomFormat = 164;
// Most UTF-16 units a cell text keeps; sharedString cuts longer texts at this length.
constexpr std::size_t kMaxCellText = 32767;
constexpr double kErrorNum = 0x24;  // #NUM!

// The backslashes make the dots literal characters of the format code.
const char* const kDateFormat = "dd\\.mm\\.yyyy";
const char* const kDateTimeFormat = "dd\\.mm\\.yyyy hh:mm:ss";

// Little-endian byte buffer with BIFF record framing.
class Out {
public:
    // The whole stream built so far; an offset into it is a stream position, which BOUNDSHEET and
    // EXTSST store.
    std::string bytes;

    void u8(unsigned v) { bytes.push_back(static_cast<char>(v & 0xFF)); }
    // Every multi-byte value goes least significant byte first.
    void u16(unsigned v) {
        const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
        bytes.append(b, 2);
    }
    void u32(std::uint32_t v) {
        const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
        bytes.append(b, 4);
    }
    // Copies the double's bit pattern and writes its low 32 bits first, giving the 8-byte
    // little-endian value on a host with IEEE 754 doubles.
    void f64(double d) {
        std::uint64_t v;
        std::memcpy(&v, &d, sizeof v);
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void zeros(std::size_t n) { bytes.append(n, '\0'); }
    // Overwrites four bytes already written, for a value known only later such as a sheet's stream
    // position; at must lie at least four bytes before the end.
    void patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

    // Records are not nested: one is open from begin() to end(), and the zero length written here
    // is filled in by end().
    void begin(std::uint16_t type) {
        recordStart_ = bytes.size();
        u16(type);
        u16(0);
    }
    void end() {
        // The length counts the body only; e.g. begin at offset 100 plus ten body bytes gives size
        // 114 and length 114-100-4 = 10. It is stored in 16 bits, so a body must stay within
        // kMaxRecordBody.
        std::size_t len = bytes.size() - recordStart_ - 4;
        bytes[recordStart_ + 2] = static_cast<char>(len & 0xFF);
        bytes[recordStart_ + 3] = static_cast<char>(len >> 8);
    }
    std::size_t recordStart() const { return recordStart_; }
    // Bytes still free in the open record's body; putSst uses it to decide where to split into
    // CONTINUE records.
    std::size_t room() const { return kMaxRecordBody - (bytes.size() - recordStart_ - 4); }

private:
    std::size_t recordStart_ = 0;
};

// Decodes UTF-8 code points and re-encodes them as UTF-16, stopping at the first character that
// would exceed maxUnits, so a surrogate pair is never cut in half.
std::u16string toUtf16(const std::string& s, std::size_t maxUnits) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = vq::utf8::next(s, i);
        // Values beyond Unicode and lone surrogate code points become U+FFFD.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp >= 0x10000) {
            if (out.size() + 2 > maxUnits) break;
            // Example: U+1F600 minus 0x10000 is 0xF600; its top ten bits give 0xD800+0x3D =
            // 0xD83D, its low ten bits 0xDC00+0x200 = 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            if (out.size() + 1 > maxUnits) break;
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// Characters up to U+00FF may be stored one byte each ("compressed").
bool fitsInBytes(const std::u16string& s) {
    // An empty string counts as fitting and is written compressed.
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c <= 0xFF; });
}

void putChars(Out& o, const std::u16string& s, std::size_t from, std::size_t count, bool wide) {
    // In compressed form only the low byte is written, which is why callers pass wide whenever any
    // unit is above 0xFF.
    for (std::size_t i = from; i < from + count; ++i) wide ? o.u16(s[i]) : o.u8(s[i]);
}

// Unicode string with an 8-bit (lenBytes 1) or 16-bit character count, not split.
void putString(Out& o, const std::u16string& s, int lenBytes) {
    // The string goes whole into the open record, so callers keep it short: sheet names are cut to
    // 31 units and format codes to 255; with lenBytes 1 the count must be at most 255.
    bool wide = !fitsInBytes(s);
    lenBytes == 1 ? o.u8(static_cast<unsigned>(s.size())) : o.u16(static_cast<unsigned>(s.size()));
    o.u8(wide ? 1 : 0);
    putChars(o, s, 0, s.size(), wide);
}

// kind is the substream type: buildStream passes 0x0005 for the workbook globals and 0x0010 for
// each worksheet.
void putBof(Out& o, std::uint16_t kind) {
    o.begin(kBof);
    o.u16(0x0600);  // BIFF8
    o.u16(kind);
    o.u16(0x0DBB);  // build
    o.u16(0x07CC);  // year
    o.u32(0);       // file history
    o.u32(0x06);    // lowest version that reads every record
    o.end();
}

void putEof(Out& o) {
    o.begin(kEof);
    o.end();
}

// Called four times in buildStream; only the second call is bold, which is why bold cell formats
// use font index 1.
void putFont(Out& o, bool bold) {
    o.begin(kFont);
    o.u16(200);           // 10 pt in twips
    o.u16(bold ? 1 : 0);  // the old bold bit, which some readers still take; no italic
    o.u16(0x7FFF);
    o.u16(bold ? 700 : 400);
    o.u16(0);  // no super-/subscript
    o.u8(0);   // no underline
    o.u8(2);   // family swiss
    o.u8(0);   // character set ANSI
    o.u8(0);
    // Five characters below 0x100, so the name is stored compressed with a one-byte count.
    putString(o, u"Arial", 1);
    o.end();
}

// The last 10 bytes of every format: no borders, automatic pattern colours.
void putXfTail(Out& o) {
    o.u32(0);
    o.u32(0);
    o.u16(0x40 | (0x41 << 7));
}

// Fills the 15 style-format slots 0 to 14 that precede the first cell format; all are identical.
void putStyleXf(Out& o) {
    o.begin(kXf);
    o.u16(0);       // font
    o.u16(0);       // number format
    o.u16(0xFFF5);  // locked, style format, no parent
    o.u8(0x20);     // bottom aligned
    o.u8(0);
    o.u8(0);
    o.u8(0);
    putXfTail(o);
    o.end();
}

// bold selects font 1, the bold font; format 0 is General.
void putCellXf(Out& o, std::uint16_t format, bool bold) {
    o.begin(kXf);
    o.u16(bold ? 1 : 0);
    o.u16(format);
    o.u16(0x0001);  // locked, parent is the Normal style
    o.u8(0x20);
    o.u8(0);
    o.u8(0);
    // Number format and font are this cell format's own, not the style's.
    o.u8((format != 0 ? 0x04 : 0) | (bold ? 0x08 : 0));
    putXfTail(o);
    o.end();
}

// Shared strings. Each string starts in the record that holds its header and first character;
// when a string runs over a record, the CONTINUE record starts with its character-size flag.
// The stream positions of every n-th string go to EXTSST, which readers use to seek.
void putSst(Out& o, const std::vector<std::u16string>& strings, std::uint32_t references) {
    // Strings per EXTSST bucket: at least 8, else about one 128th of the count; e.g. 5,000 strings
    // give 5000/128+1 = 40, and 300 strings give 8.
    const std::size_t perBucket = std::max<std::size_t>(8, strings.size() / 128 + 1);
    std::vector<std::pair<std::uint32_t, std::uint16_t>> buckets;

    o.begin(kSst);
    // Total of text cells, then the number of distinct strings.
    o.u32(references);
    o.u32(static_cast<std::uint32_t>(strings.size()));
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const std::u16string& s = strings[i];
        bool wide = !fitsInBytes(s);
        std::size_t unit = wide ? 2 : 1;
        // A string's header (2-byte count, 1-byte flag) and its first character, 3+unit bytes,
        // must share a record, so when they do not fit the record ends here.
        if (o.room() < 3 + unit) {
            o.end();
            o.begin(kContinue);
        }
        // Taken after any record switch, so the entry points at this string's header: its stream
        // position and its offset from the start of the current record, 4-byte header included.
        if (i % perBucket == 0)
            buckets.emplace_back(static_cast<std::uint32_t>(o.bytes.size()),
                                 static_cast<std::uint16_t>(o.bytes.size() - o.recordStart()));
        o.u16(static_cast<unsigned>(s.size()));
        o.u8(wide ? 1 : 0);
        std::size_t done = 0;
        while (true) {
            // As many characters as fit; a wide string takes room/2, so an odd last byte stays
            // empty rather than splitting a character. An empty string writes nothing and leaves
            // at once.
            std::size_t n = std::min(s.size() - done, o.room() / unit);
            putChars(o, s, done, n, wide);
            done += n;
            if (done == s.size()) break;
            o.end();
            o.begin(kContinue);
            // The continued part starts with the wide/compressed flag again.
            o.u8(wide ? 1 : 0);
        }
    }
    o.end();

    o.begin(kExtSst);
    // Then one 8-byte entry per bucket: stream position, offset in its record, a zero.
    o.u16(static_cast<unsigned>(perBucket));
    for (const auto& [position, offset] : buckets) {
        o.u32(position);
        o.u16(offset);
        o.u16(0);
    }
    o.end();
}

// ---- Compound document (OLE2) container ----

constexpr std::uint32_t kFreeSect = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD,
                        kDifSect = 0xFFFFFFFC, kNoStream = 0xFFFFFFFF;
// Streams under kMiniCutoff bytes go into the mini stream; kIdsPerSector is 128 four-byte sector
// ids per 512-byte sector.
constexpr std::size_t kSector = 512, kMiniSector = 64, kMiniCutoff = 4096;
constexpr std::size_t kIdsPerSector = kSector / 4;
// The header lists the first 109 FAT sectors; further ones go in DIFAT sectors of 127 ids plus a
// link to the next.
constexpr std::size_t kHeaderDifat = 109;

// Rounds up; e.g. 3,000 bytes in 64-byte mini sectors is 47.
std::size_t ceilDiv(std::size_t a, std::size_t b) {
    return (a + b - 1) / b;
}

// Writes one 128-byte directory entry: name padded to 64 bytes, name length, type, colour, two
// sibling links set to none, child, then start sector and size. Four entries fill the one
// directory sector.
void putDirEntry(Out& o, const std::u16string& name, unsigned type, std::uint32_t child,
                 std::uint32_t start, std::uint32_t size) {
    for (char16_t c : name) o.u16(c);
    o.zeros(64 - name.size() * 2);
    // The length includes the terminating zero: "Workbook" gives (8+1)*2 = 18.
    o.u16(name.empty() ? 0 : static_cast<unsigned>((name.size() + 1) * 2));
    o.u8(type);
    o.u8(1);  // black in the red-black tree
    o.u32(kNoStream);
    o.u32(kNoStream);
    o.u32(child);
    o.zeros(16 + 4 + 8 + 8);  // class id, state bits, creation and modification time
    o.u32(start);
    o.u32(size);
    o.u32(0);
}

// Wraps the workbook stream in a compound document with 512-byte sectors. Sector order: FAT,
// extra FAT index (DIFAT), directory, mini FAT, then the data. A stream below 4096 bytes must
// live in the mini stream (64-byte sectors held in the root entry's own stream); a larger one
// gets regular sectors and no mini FAT at all.
std::string compoundFile(const std::string& stream) {
    const bool mini = stream.size() < kMiniCutoff;
    // Example: a 3,000-byte stream takes 47 mini sectors, 3,008 bytes, which fill 6 regular
    // sectors and need one mini-FAT sector.
    const std::size_t miniSectors = mini ? ceilDiv(stream.size(), kMiniSector) : 0;
    const std::size_t dataBytes = mini ? miniSectors * kMiniSector : stream.size();
    const std::size_t dataSectors = ceilDiv(dataBytes, kSector);
    const std::size_t miniFatSectors = ceilDiv(miniSectors, kIdsPerSector);

    // The FAT must also map its own sectors and the DIFAT's, so the counts are raised until they
    // stop changing. Example: 100,000 bytes need 196 data sectors; with the directory that is 197
    // sectors, needing 2 FAT sectors; 199 sectors still need 2, so FAT is 0-1, directory 2, data
    // 3-198.
    std::size_t fatSectors = 0, difatSectors = 0;
    while (true) {
        std::size_t total = fatSectors + difatSectors + 1 + miniFatSectors + dataSectors;
        std::size_t needFat = ceilDiv(total, kIdsPerSector);
        std::size_t needDifat =
            needFat > kHeaderDifat ? ceilDiv(needFat - kHeaderDifat, kIdsPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    // Sector numbers count from the first sector after the 512-byte header, so sector n starts at
    // file offset (n+1)*512.
    const std::uint32_t firstDifat = static_cast<std::uint32_t>(fatSectors);
    const std::uint32_t dirSector = static_cast<std::uint32_t>(fatSectors + difatSectors);
    const std::uint32_t firstMiniFat = dirSector + 1;
    const std::uint32_t firstData = firstMiniFat + static_cast<std::uint32_t>(miniFatSectors);
    const std::size_t totalSectors = firstData + dataSectors;

    // The FAT sectors themselves come first, from sector 0; unused entries of the last FAT sector
    // stay free.
    std::vector<std::uint32_t> fat(fatSectors * kIdsPerSector, kFreeSect);
    for (std::size_t i = 0; i < fatSectors; ++i) fat[i] = kFatSect;
    for (std::size_t i = 0; i < difatSectors; ++i) fat[firstDifat + i] = kDifSect;
    // The directory is one sector, enough for the four entries written below.
    fat[dirSector] = kEndOfChain;
    // Links count sectors from first in sequence and marks the last as end of chain; a count of 0
    // writes nothing, as for the mini FAT of a large stream.
    auto chain = [&fat](std::uint32_t first, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            fat[first + i] =
                i + 1 < count ? static_cast<std::uint32_t>(first + i + 1) : kEndOfChain;
    };
    chain(firstMiniFat, miniFatSectors);
    chain(firstData, dataSectors);

    Out o;
    o.bytes.reserve((totalSectors + 1) * kSector);
    // Header.
    for (unsigned b : {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) o.u8(b);
    o.zeros(16);
    o.u16(0x003E);  // minor version
    o.u16(0x0003);  // major version: 512-byte sectors
    o.u16(0xFFFE);  // little-endian
    o.u16(9);       // sector size 2^9
    o.u16(6);       // mini sector size 2^6
    o.zeros(6);
    o.u32(0);  // directory sectors (not counted in version 3)
    o.u32(static_cast<std::uint32_t>(fatSectors));
    o.u32(dirSector);
    o.u32(0);
    o.u32(static_cast<std::uint32_t>(kMiniCutoff));
    o.u32(miniFatSectors ? firstMiniFat : kEndOfChain);
    o.u32(static_cast<std::uint32_t>(miniFatSectors));
    o.u32(difatSectors ? firstDifat : kEndOfChain);
    o.u32(static_cast<std::uint32_t>(difatSectors));
    // The first 109 FAT sectors are listed here; any further ones in the DIFAT sectors after the
    // FAT.
    for (std::size_t i = 0; i < kHeaderDifat; ++i)
        o.u32(i < fatSectors ? static_cast<std::uint32_t>(i) : kFreeSect);

    for (std::uint32_t id : fat) o.u32(id);
    for (std::size_t d = 0; d < difatSectors; ++d) {
        for (std::size_t k = 0; k < kIdsPerSector - 1; ++k) {
            // DIFAT sector d goes on where the header list stopped, 127 ids each; its last slot
            // links to the next DIFAT sector or ends the chain.
            std::size_t fatIndex = kHeaderDifat + d * (kIdsPerSector - 1) + k;
            o.u32(fatIndex < fatSectors ? static_cast<std::uint32_t>(fatIndex) : kFreeSect);
        }
        o.u32(d + 1 < difatSectors ? static_cast<std::uint32_t>(firstDifat + d + 1) : kEndOfChain);
    }

    // For a small workbook the root's stream is the mini stream and the workbook, its child entry
    // 1, starts at mini sector 0; otherwise the root's stream is empty.
    putDirEntry(o, u"Root Entry", 5, 1, mini ? firstData : kEndOfChain,
                static_cast<std::uint32_t>(mini ? dataBytes : 0));
    putDirEntry(o, u"Workbook", 2, kNoStream, mini ? 0 : firstData,
                static_cast<std::uint32_t>(stream.size()));
    putDirEntry(o, u"", 0, kNoStream, 0, 0);
    putDirEntry(o, u"", 0, kNoStream, 0, 0);

    // Chains mini sectors 0 to miniSectors-1 in order; for the 3,000-byte example 0, 1, ... 46,
    // then end of chain.
    for (std::size_t i = 0; i < miniFatSectors * kIdsPerSector; ++i)
        o.u32(i < miniSectors
                  ? (i + 1 < miniSectors ? static_cast<std::uint32_t>(i + 1) : kEndOfChain)
                  : kFreeSect);

    // The stream fills the data sectors directly in both cases, since the mini stream's sectors
    // also run from its start in order.
    o.bytes += stream;
    // Pads to the header plus totalSectors whole sectors, e.g. (199+1)*512 = 102,400 bytes for the
    // 100,000-byte example.
    o.zeros(totalSectors * kSector + kSector - o.bytes.size());
    return std::move(o.bytes);
}

// Returns an error text in German, empty on success. The temporary file sits beside the target so
// that rename() replaces the target in one step on the same file system.
std::string writeWhole(const std::string& path, const std::string& bytes) {
    auto failure = [&path](int err) {
        return "Die Datei \"" + path + "\" kann nicht geschrieben werden: " + std::strerror(err);
    };
    if (path.empty()) return "Für die XLS-Datei ist kein Dateiname angegeben.";
    // The process id and a counter shared by all threads keep simultaneous saves apart; O_EXCL
    // makes open() fail rather than reuse an existing file.
    static std::atomic<unsigned> counter{0};
    std::string tmp = path + ".~" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    // 0666 before the umask, as for any file a user saves.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return failure(errno);
    int err = 0;
    // Loops over short writes, retries on EINTR and treats a write of 0 bytes as EIO so the loop
    // cannot spin.
    for (std::size_t done = 0; !err && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            err = n < 0 ? errno : EIO;
        else
            done += static_cast<std::size_t>(n);
    }
    // close() can report a write error too; the first error is kept.
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && std::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
    // On any failure the temporary file is removed and the target is left as it was.
    if (err) {
        ::unlink(tmp.c_str());
        return failure(err);
    }
    return {};
}

// 1-based for messages; widened to long long so that row+1 cannot overflow int.
std::string cellName(int row, int col) {
    return "Zeile " + std::to_string(static_cast<long long>(row) + 1) + ", Spalte " +
           std::to_string(static_cast<long long>(col) + 1);
}

}  // namespace

// ---- Biff8Sheet ----

std::string Biff8Sheet::checkCell(int row, int col) {
    std::string error;
    // Negative indexes are reported before the upper limits; each refusal also goes to the
    // workbook, whose first one save() returns.
    if (row < 0 || col < 0)
        error = "Ungültige Zelle (" + cellName(row, col) + ") im Blatt \"" + name_ + "\".";
    else if (row >= kMaxRows)
        error = "Zeile " + std::to_string(row + 1) + " passt nicht in das Blatt \"" + name_ +
                "\": eine XLS-Datei hat höchstens 65536 Zeilen je Blatt.";
    else if (col >= kMaxColumns)
        error = "Spalte " + std::to_string(col + 1) + " passt nicht in das Blatt \"" + name_ +
                "\": eine XLS-Datei hat höchstens 256 Spalten je Blatt.";
    if (!error.empty()) book_.refuse(error);
    return error;
}

void Biff8Sheet::put(int row, int col, Kind kind, std::uint16_t xf, std::uint32_t sst,
                     double number) {
    // key = row*256+col, e.g. row 2, column 3 gives 515; the largest, 65535*256+255, fits in 32
    // bits. Cells are only appended; sorting and dropping overwritten ones wait for buildStream.
    cells_.push_back(
        Cell{static_cast<std::uint32_t>(row) * kMaxColumns + static_cast<std::uint32_t>(col), xf,
             kind, sst, number});
}

std::string Biff8Sheet::setText(int row, int col, const std::string& text, bool bold) {
    std::string error = checkCell(row, col);
    // The text is registered only once the cell is accepted; equal texts share one string index.
    if (error.empty())
        put(row, col, Kind::Text, book_.xfFor({}, bold), book_.sharedString(text), 0);
    return error;
}

std::string Biff8Sheet::setNumber(int row, int col, double value, const std::string& format,
                                  bool bold) {
    std::string error = checkCell(row, col);
    if (!error.empty()) return error;
    // NaN and infinities become the #NUM! error but keep the cell format of the requested format.
    if (std::isfinite(value))
        put(row, col, Kind::Number, book_.xfFor(format, bold), 0, value);
    else
        put(row, col, Kind::Error, book_.xfFor(format, bold), 0, kErrorNum);
    return {};
}

std::string Biff8Sheet::setBool(int row, int col, bool value, bool bold) {
    std::string error = checkCell(row, col);
    if (error.empty()) put(row, col, Kind::Bool, book_.xfFor({}, bold), 0, value ? 1 : 0);
    return error;
}

std::string Biff8Sheet::setDate(int row, int col, vq::TDateTime value, bool withTime, bool bold) {
    return setNumber(row, col, value, withTime ? kDateTimeFormat : kDateFormat, bold);
}

std::string Biff8Sheet::setColumnWidth(int col, double characters) {
    // Row 0 always passes, so only the column is checked, and a bad column becomes the workbook's
    // first error like a bad cell.
    std::string error = checkCell(0, col);
    if (!error.empty()) return error;
    // Example: 12.5 characters give 3,200 units; a non-finite width gives 0 and values beyond
    // 65,535 are clamped.
    double units = std::isfinite(characters) ? std::round(characters * 256) : 0;
    auto width = static_cast<std::uint16_t>(std::clamp(units, 0.0, 65535.0));
    auto c = static_cast<std::uint16_t>(col);
    // A second call for the same column replaces its width.
    auto it = std::find_if(widths_.begin(), widths_.end(), [c](auto& w) { return w.first == c; });
    if (it != widths_.end())
        it->second = width;
    else
        widths_.emplace_back(c, width);
    return {};
}

// ---- Biff8Writer ----

Biff8Writer::~Biff8Writer() = default;

Biff8Sheet& Biff8Writer::addSheet(const std::string& wanted) {
    std::string name;
    for (std::size_t i = 0; i < wanted.size();) {
        char32_t cp = vq::utf8::next(wanted, i);
        bool bad = std::u32string_view(U":\\/?*[]").find(cp) != std::u32string_view::npos;
        vq::utf8::append(name, bad ? U'_' : cp);
    }
    // The cut comes after the replacing and the apostrophe rule after the cut, so a quote left
    // last by the cut is caught too.
    name = vq::utf8::substr(name, 0, 31);
    if (!name.empty() && name.front() == '\'') name.front() = '_';
    if (!name.empty() && name.back() == '\'') name.back() = '_';
    // n is the new sheet's position, e.g. "Tabelle3" for the third sheet.
    if (name.empty()) name = "Tabelle" + std::to_string(sheets_.size() + 1);
    auto taken = [this](const std::string& n) {
        return std::any_of(sheets_.begin(), sheets_.end(),
                           [&n](auto& s) { return vq::utf8::equalsNoCase(s->name(), n); });
    };
    std::string unique = name;
    // Each try suffixes the same base, cut to leave room: "Liste" taken gives "Liste (2)", then
    // "Liste (3)"; a 31-character base is cut to 27 for " (2)".
    for (int k = 2; taken(unique); ++k) {
        std::string suffix = " (" + std::to_string(k) + ")";
        unique = vq::utf8::substr(name, 0, 31 - suffix.size()) + suffix;
    }
    // The constructor is private, so the sheet is made with new; owning it through unique_ptr
    // keeps the returned reference valid as sheets_ grows.
    sheets_.push_back(std::unique_ptr<Biff8Sheet>(new Biff8Sheet(*this, unique)));
    return *sheets_.back();
}

void Biff8Writer::refuse(const std::string& error) {
    if (firstError_.empty()) firstError_ = error;
}

std::uint16_t Biff8Writer::xfFor(const std::string& format, bool bold) {
    std::uint16_t ifmt = 0;
    // Custom codes are numbered from 164 by first use: "#,##0.00" first and a date code second get
    // 164 and 165. Empty and "General" mean format 0.
    if (!format.empty() && format != "General") {
        auto [it, added] = formatIndex_.try_emplace(
            format, static_cast<std::uint16_t>(kFirstCustomFormat + formats_.size()));
        if (added) formats_.push_back(toUtf16(format, 255));
        ifmt = it->second;
    }
    // Plain cells use the standard format 15 and add nothing; other format and bold pairs are
    // searched linearly and added once as 16 + position, the order buildStream writes them in. In
    // the benchmark's sheet, texts get 15 and numbers 16.
    if (ifmt == 0 && !bold) return kStandardXf;
    for (std::size_t i = 0; i < xfs_.size(); ++i)
        if (xfs_[i].first == ifmt && xfs_[i].second == bold)
            return static_cast<std::uint16_t>(kFirstOwnXf + i);
    xfs_.emplace_back(ifmt, bold);
    return static_cast<std::uint16_t>(kFirstOwnXf + xfs_.size() - 1);
}

std::uint32_t Biff8Writer::sharedString(const std::string& text) {
    // Keyed by the exact UTF-8 bytes; a new string gets the next index and is stored cut to 32,767
    // units.
    auto [it, added] = stringIndex_.try_emplace(text, static_cast<std::uint32_t>(strings_.size()));
    if (added) strings_.push_back(toUtf16(text, kMaxCellText));
    return it->second;
}

std::string Biff8Writer::buildStream() const {
    struct SheetCells {
        std::string name;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> widths;
        std::vector<Biff8Sheet::Cell> cells;  // in file order, one per position
    };
    std::vector<SheetCells> sheets;
    std::uint32_t references = 0;
    for (const auto& s : sheets_) {
        // Copies each sheet's data, since this method is const and leaves the sheet's own cells
        // unsorted.
        SheetCells sc{s->name_, s->widths_, s->cells_};
        auto byKey = [](const Biff8Sheet::Cell& a, const Biff8Sheet::Cell& b) {
            return a.key < b.key;
        };
        // Cells written row by row are already in order and skip the sort; stable_sort keeps
        // repeated writes of a cell in call order, which the next loop relies on.
        if (!std::is_sorted(sc.cells.begin(), sc.cells.end(), byKey))
            std::stable_sort(sc.cells.begin(), sc.cells.end(), byKey);
        // Of cells written more than once the last one counts.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < sc.cells.size(); ++i) {
            // Keeps the last of each run of equal keys: for keys 5, 5, 7 the second 5 overwrites
            // the first and 5, 7 remain.
            if (kept > 0 && sc.cells[kept - 1].key == sc.cells[i].key) --kept;
            sc.cells[kept++] = sc.cells[i];
        }
        sc.cells.resize(kept);
        // The SST's reference total counts only the text cells left after dropping overwritten
        // ones.
        for (const auto& c : sc.cells) references += c.kind == Biff8Sheet::Kind::Text;
        sheets.push_back(std::move(sc));
    }
    if (sheets.empty()) sheets.push_back({"Tabelle1", {}, {}});

    Out o;
    // Workbook globals.
    putBof(o, 0x0005);
    o.begin(kCodepage);
    o.u16(1200);  // texts are UTF-16
    o.end();
    o.begin(kWindow1);
    o.u16(0);
    o.u16(0);
    o.u16(0x4000);
    o.u16(0x2000);
    o.u16(0x0038);  // scroll bars and sheet tabs shown
    o.u16(0);       // first sheet active
    o.u16(0);
    o.u16(1);
    o.u16(600);
    o.end();
    o.begin(kDate1904);
    o.u16(0);  // dates count from 1900
    o.end();
    o.begin(kPrecision);
    o.u16(1);
    o.end();
    // Font index 4 does not exist in this format, so four fonts fill 0-3: 1 is the bold one.
    putFont(o, false);
    putFont(o, true);
    putFont(o, false);
    putFont(o, false);
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        o.begin(kFormat);
        o.u16(static_cast<unsigned>(kFirstCustomFormat + i));
        putString(o, formats_[i], 2);
        o.end();
    }
    // The order must match xfFor's indexes: 15 style formats, the standard cell format as 15, then
    // xfs_ from 16 on.
    for (int i = 0; i < kStandardXf; ++i) putStyleXf(o);
    putCellXf(o, 0, false);
    for (const auto& [ifmt, bold] : xfs_) putCellXf(o, ifmt, bold);
    o.begin(kStyle);
    o.u16(0x8000);  // built-in style of format 0: "Normal"
    o.u8(0);
    o.u8(0xFF);
    o.end();
    std::vector<std::size_t> sheetPositionAt;
    for (const auto& sc : sheets) {
        o.begin(kBoundSheet);
        // Offset of the position field, patched once the sheet's BOF is written after the globals.
        sheetPositionAt.push_back(o.bytes.size());
        o.u32(0);  // stream position of the sheet's BOF, set below
        o.u8(0);   // visible
        o.u8(0);   // worksheet
        putString(o, toUtf16(sc.name, 31), 1);
        o.end();
    }
    putSst(o, strings_, references);
    putEof(o);

    for (std::size_t si = 0; si < sheets.size(); ++si) {
        const auto& sc = sheets[si];
        // The stream is built from offset 0, so the current size is the sheet's stream position.
        o.patch32(sheetPositionAt[si], static_cast<std::uint32_t>(o.bytes.size()));
        putBof(o, 0x0010);
        o.begin(kDefColWidth);
        o.u16(8);
        o.end();
        auto widths = sc.widths;
        // COLINFO records go in ascending column order, one column each.
        std::sort(widths.begin(), widths.end());
        for (const auto& [col, width] : widths) {
            o.begin(kColInfo);
            o.u16(col);
            o.u16(col);
            o.u16(width);
            o.u16(kStandardXf);
            o.u16(0);
            o.u16(0);
            o.end();
        }

        // Last row and column are stored one past the end; e.g. cells at (2,3) and (4,1) give rows
        // 2-5 and columns 1-4. A sheet without cells keeps all zeros.
        std::uint32_t rowFirst = 0, rowLast = 0, colFirst = 0, colLast = 0;
        if (!sc.cells.empty()) {
            // Keys are sorted, so the first and last cells give the rows; the columns need the
            // scan.
            rowFirst = sc.cells.front().key / Biff8Sheet::kMaxColumns;
            rowLast = sc.cells.back().key / Biff8Sheet::kMaxColumns + 1;
            colFirst = Biff8Sheet::kMaxColumns;
            for (const auto& c : sc.cells) {
                colFirst = std::min(colFirst, c.key % Biff8Sheet::kMaxColumns);
                colLast = std::max(colLast, c.key % Biff8Sheet::kMaxColumns + 1);
            }
        }
        o.begin(kDimensions);
        o.u32(rowFirst);
        o.u32(rowLast);
        o.u16(colFirst);
        o.u16(colLast);
        o.u16(0);
        o.end();

        // Rows go in blocks of 32: the ROW records of a block, then its cells.
        const auto& cells = sc.cells;
        for (std::size_t i = 0; i < cells.size();) {
            // block = row/32, e.g. row 40 falls in block 1 (rows 32-63).
            std::uint32_t block = cells[i].key / Biff8Sheet::kMaxColumns / 32;
            std::size_t blockEnd = i;
            while (blockEnd < cells.size() &&
                   cells[blockEnd].key / Biff8Sheet::kMaxColumns / 32 == block)
                ++blockEnd;
            for (std::size_t r = i; r < blockEnd;) {
                std::uint32_t row = cells[r].key / Biff8Sheet::kMaxColumns;
                std::size_t rowEnd = r;
                while (rowEnd < blockEnd && cells[rowEnd].key / Biff8Sheet::kMaxColumns == row)
                    ++rowEnd;
                o.begin(kRow);
                o.u16(row);
                // Sorted keys make the row's first cell its lowest column and rowEnd-1 its
                // highest; the last column is stored plus one.
                o.u16(cells[r].key % Biff8Sheet::kMaxColumns);
                o.u16(cells[rowEnd - 1].key % Biff8Sheet::kMaxColumns + 1);
                o.u16(0x00FF);  // standard height
                o.u32(0);
                o.u32(0x000F0100);
                o.end();
                r = rowEnd;
            }
            for (; i < blockEnd; ++i) {
                const auto& c = cells[i];
                // Bool and Error share the BOOLERR record, told apart by its second byte.
                std::uint16_t type = c.kind == Biff8Sheet::Kind::Number ? kNumber
                                     : c.kind == Biff8Sheet::Kind::Text ? kLabelSst
                                                                        : kBoolErr;
                o.begin(type);
                o.u16(c.key / Biff8Sheet::kMaxColumns);
                o.u16(c.key % Biff8Sheet::kMaxColumns);
                o.u16(c.xf);
                switch (c.kind) {
                    case Biff8Sheet::Kind::Number:
                        o.f64(c.number);
                        break;
                    case Biff8Sheet::Kind::Text:
                        o.u32(c.sst);
                        break;
                    case Biff8Sheet::Kind::Bool:
                    case Biff8Sheet::Kind::Error:
                        // 0 or 1 for Bool, the error code 0x24 for Error.
                        o.u8(static_cast<unsigned>(c.number));
                        o.u8(c.kind == Biff8Sheet::Kind::Error ? 1 : 0);
                        break;
                }
                o.end();
            }
        }

        o.begin(kWindow2);
        // Grid, headers, zeros, outline symbols; the first sheet is selected and shown.
        o.u16(si == 0 ? 0x06B6 : 0x00B6);
        o.u16(0);
        o.u16(0);
        o.u16(0x40);
        o.u16(0);
        o.u16(0);
        o.u16(0);
        o.u32(0);
        o.end();
        putEof(o);
    }
    return std::move(o.bytes);
}

std::string Biff8Writer::save(const std::string& path) const {
    // A refused call stops the save before anything is built or written.
    if (!firstError_.empty()) return firstError_;
    return writeWhole(path, compoundFile(buildStream()));
}

}  // namespace sheet

/*
 * Reads a workbook's zip archive from a caller's buffer and writes a changed workbook by copying
 * the original bytes and editing only the named entries. open builds a read-only libzip archive
 * and caches the entry names in index order; find and read rely on that cache, and close or a new
 * open resets both. write is static and works apart from any open archive. It builds a temporary
 * file beside the target and renames it over the target only after every step has succeeded.
 * Errors come back as message texts, empty on success.
 */
#include "xlsx_package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>

#include "Utf8.h"

namespace sheet::detail {

namespace {

// Builds the German message shared by every failure in write.
std::string cannotWrite(const std::string& fileName, const std::string& why) {
    return "Die Datei \"" + fileName + "\" konnte nicht geschrieben werden: " + why;
}

// Loops because write may take fewer bytes than asked; interrupted calls are retried, and other
// errors return false with errno set.
bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Parts written anew are compressed fast: they can be large (filled sheets), and speed matters
// more here than the last percent of size.
constexpr zip_uint32_t kCompressionLevel = 1;

}  // namespace

Package::~Package() {
    close();
}

std::string Package::open(const std::string& bytes) {
    close();
    zip_error_t err;
    zip_error_init(&err);
    // A free flag of 0 makes the source point into bytes without copying them, which is why bytes
    // must outlive the package.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    if (!src) {
        std::string why = zip_error_strerror(&err);
        zip_error_fini(&err);
        return why;
    }
    zip_ = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!zip_) {
        std::string why = zip_error_strerror(&err);
        // On failure the archive did not take the source, so it is freed here; after success,
        // zip_discard in close frees both.
        zip_source_free(src);
        zip_error_fini(&err);
        return why;
    }
    zip_error_fini(&err);
    zip_int64_t n = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // Raw names keep the stored bytes, so find returns names that zip_stat and zip_fopen
        // accept with ZIP_FL_ENC_RAW; a missing name becomes empty.
        const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        names_.push_back(name ? name : "");
    }
    return {};
}

void Package::close() {
    if (zip_) zip_discard(zip_);
    zip_ = nullptr;
    names_.clear();
}

// An exact match wins over a case-insensitive one, so names that differ only in case can still be
// reached exactly.
std::string Package::find(const std::string& partName) const {
    for (const std::string& n : names_)
        if (n == partName) return n;
    for (const std::string& n : names_)
        if (vq::utf8::equalsNoCase(n, partName)) return n;
    return {};
}

// Reads the whole part in 64 KiB chunks; the stat size, when known, only reserves space in out.
std::string Package::read(const std::string& partName, std::string& out) const {
    out.clear();
    std::string name = find(partName);
    if (!zip_ || name.empty()) return "Der Teil \"" + partName + "\" fehlt in der Arbeitsmappe.";
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip_, name.c_str(), ZIP_FL_ENC_RAW, &st) != 0)
        return "Der Teil \"" + partName + "\" ist nicht lesbar.";
    zip_file_t* f = zip_fopen(zip_, name.c_str(), ZIP_FL_ENC_RAW);
    if (!f) return "Der Teil \"" + partName + "\" ist nicht lesbar.";
    if (st.valid & ZIP_STAT_SIZE) out.reserve(static_cast<std::size_t>(st.size));
    char buf[65536];
    zip_int64_t n = 0;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    zip_fclose(f);
    // A negative read result is an error; 0 marks the end of the part.
    if (n < 0) return "Der Teil \"" + partName + "\" ist nicht lesbar.";
    return {};
}

std::string Package::write(const std::string& original, const std::string& fileName,
                           const std::map<std::string, std::string>& replace,
                           const std::vector<std::string>& remove) {
    // mkstemp replaces the X's and creates the file with owner-only permissions in the target's
    // folder, so the final rename stays on one file system.
    std::string tmp = fileName + ".w260.XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return cannotWrite(fileName, std::strerror(errno));
    // A workbook is an ordinary document: the usual permissions, not those of a temporary file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    bool ok = writeAll(fd, original);
    // errno is kept before close, which could overwrite it.
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        return cannotWrite(fileName, std::strerror(saved));
    }
    // With nothing to change, the copy is already the result.
    if (replace.empty() && remove.empty()) {
        if (rename(tmp.c_str(), fileName.c_str()) != 0) {
            saved = errno;
            unlink(tmp.c_str());
            return cannotWrite(fileName, std::strerror(saved));
        }
        return {};
    }

    int zerr = 0;
    // The copy is opened in place; changes reach the file only through zip_close.
    zip_t* za = zip_open(tmp.c_str(), 0, &zerr);
    if (!za) {
        unlink(tmp.c_str());
        zip_error_t e;
        zip_error_init_with_code(&e, zerr);
        std::string why = zip_error_strerror(&e);
        zip_error_fini(&e);
        return cannotWrite(fileName, why);
    }
    auto fail = [&](const std::string& why) {
        zip_discard(za);
        unlink(tmp.c_str());
        return cannotWrite(fileName, why);
    };
    // Names not found in the archive are skipped.
    for (const std::string& name : remove) {
        zip_int64_t idx = zip_name_locate(za, name.c_str(), ZIP_FL_ENC_RAW);
        if (idx >= 0 && zip_delete(za, static_cast<zip_uint64_t>(idx)) != 0)
            return fail(zip_strerror(za));
    }
    for (const auto& [name, data] : replace) {
        // The source points into the map's strings without copying; they stay alive until
        // zip_close, which runs within this call.
        zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
        if (!src) return fail(zip_strerror(za));
        zip_int64_t idx = zip_name_locate(za, name.c_str(), ZIP_FL_ENC_RAW);
        if (idx >= 0) {
            if (zip_file_replace(za, static_cast<zip_uint64_t>(idx), src, 0) != 0) {
                // A failed replace or add does not take the source, so it is freed here.
                zip_source_free(src);
                return fail(zip_strerror(za));
            }
        } else {
            idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
            if (idx < 0) {
                zip_source_free(src);
                return fail(zip_strerror(za));
            }
        }
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE,
                                 kCompressionLevel);
    }
    // zip_close writes every change; if it fails, fail discards the archive and removes the copy.
    if (zip_close(za) != 0) return fail(zip_strerror(za));
    if (rename(tmp.c_str(), fileName.c_str()) != 0) {
        saved = errno;
        unlink(tmp.c_str());
        return cannotWrite(fileName, std::strerror(saved));
    }
    return {};
}

}  // namespace sheet::detail

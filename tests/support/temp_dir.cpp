/*
 * Gives each test its own scratch folder, removed recursively when the object goes, with helpers
 * to write files into it, read a file back whole and backdate a file's times.
 */
#include "temp_dir.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp replaces the XXXXXX in place, so tmpl then holds
    // the folder's real name.
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/w260test.XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    std::string full = path_ + name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    // The temporary stream is flushed and closed at the end of this statement, before the path is
    // returned.
    std::ofstream(full, std::ios::binary) << content;
    return full;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ageFile(const std::string& path, long long seconds) {
    timeval times[2];
    // Both access and modification time are set; seconds = 10 gives now minus 10.
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(std::time(nullptr) - seconds);
    times[0].tv_usec = times[1].tv_usec = 0;
    utimes(path.c_str(), times);
}

}  // namespace testsupport

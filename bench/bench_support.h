#pragma once

// Small helpers of the benchmark programs: every figure is measured in a child process of its
// own, so that its peak memory (the child's maximum resident set, from wait4) is its own; each
// figure is the median of a few runs and is printed beside the baseline measured in the same
// run. Times are processor time (user + system), which a busy shared machine disturbs far less
// than elapsed time; the elapsed time is printed too. A child may report the processor time of
// its inner work on a line "SECONDS <s>"; without one, the figure is the child's whole run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct Figure {
    double seconds = 0;     // processor time: the inner time the child reported, else its whole
    double wall = 0;        // from start to end of the child
    double peakMb = 0;      // maximum resident set of the child
    std::string output;     // its standard output
    int exitCode = -1;
};

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of this process so far (all threads).
// The path of this benchmark program, for starting it again as a child; "" when unknown.
inline std::string ownProgram() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    return n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
}

inline double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Tells the parent the time of the inner work (to be called once by a child).
inline void reportSeconds(double s) {
    std::printf("SECONDS %.6f\n", s);
    std::fflush(stdout);
}

// Runs the program with the arguments (no shell), waits for it and measures it.
inline Figure runOnce(const std::vector<std::string>& args) {
    Figure f;
    char outName[] = "/tmp/bench_out.XXXXXX";
    int fd = mkstemp(outName);
    if (fd < 0) return f;
    unlink(outName);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        close(fd);
        return f;
    }
    int status = 0;
    struct rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    f.wall = secondsSince(start);
    f.peakMb = usage.ru_maxrss / 1024.0;
    f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) f.output.append(buf, static_cast<size_t>(n));
    close(fd);
    f.seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const auto at = f.output.rfind("SECONDS ");
    if (at != std::string::npos) f.seconds = std::atof(f.output.c_str() + at + 8);
    return f;
}

// A child's output without its "SECONDS" line.
inline std::string withoutSeconds(const std::string& output) {
    std::string out;
    std::size_t pos = 0;
    while (pos < output.size()) {
        std::size_t end = output.find('\n', pos);
        if (end == std::string::npos) end = output.size() - 1;
        if (output.compare(pos, 8, "SECONDS ") != 0) out += output.substr(pos, end + 1 - pos);
        pos = end + 1;
    }
    return out;
}

// The median of several runs (by time); the peak memory is the largest of the runs.
inline Figure runMedian(const std::vector<std::string>& args, int runs) {
    std::vector<Figure> all;
    for (int i = 0; i < runs; ++i) {
        all.push_back(runOnce(args));
        if (all.back().exitCode != 0) return all.back();
    }
    std::sort(all.begin(), all.end(),
              [](const Figure& a, const Figure& b) { return a.seconds < b.seconds; });
    Figure m = all[all.size() / 2];
    for (const auto& f : all) m.peakMb = std::max(m.peakMb, f.peakMb);
    return m;
}

// One line of the table: the figure, its baseline, the ratio and both peaks.
inline void printRow(const char* what, const Figure& f, const char* baseline, const Figure& b) {
    std::printf("%-42s %7.3f s %7.2f s %7.1f MB | %-34s %7.3f s %7.2f s %7.1f MB | %5.2fx\n", what,
                f.seconds, f.wall, f.peakMb, baseline, b.seconds, b.wall, b.peakMb,
                b.seconds > 0 ? f.seconds / b.seconds : 0);
    std::fflush(stdout);
}

inline void printHeader() {
    std::printf("%-42s %9s %9s %10s | %-34s %9s %9s %10s | %6s\n", "figure", "cpu", "elapsed",
                "peak", "baseline (same run)", "cpu", "elapsed", "peak", "ratio");
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Compares an output (its text form) with the one kept in the reference folder named by
// W260_BENCH_REFERENCE: the first run keeps it there, later runs say whether it is the same.
// Nothing happens without that setting.
inline void checkReference(const std::string& name, const std::string& text) {
    const char* dir = std::getenv("W260_BENCH_REFERENCE");
    if (!dir || !*dir) return;
    const std::string path = std::string(dir) + "/" + name;
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        writeFile(path, text);
        std::printf("output %s: kept as reference (%zu bytes)\n", name.c_str(), text.size());
    } else {
        const bool same = readFile(path) == text;
        std::printf("output %s: %s the reference\n", name.c_str(),
                    same ? "identical to" : "DIFFERENT FROM");
    }
    std::fflush(stdout);
}

// A PDF's text as compared with a reference: blanks collapsed (the layout's spacing follows the
// glyph widths) and typographic ligatures written as their letters.
inline std::string comparableText(std::string text) {
    const std::pair<const char*, const char*> ligatures[] = {
        {"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"},
        {"\xEF\xAC\x83", "ffi"}, {"\xEF\xAC\x84", "ffl"}};
    for (const auto& [from, to] : ligatures)
        for (std::size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, std::strlen(from), to);
    std::string out;
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        if (c == '\n' && !out.empty() && out.back() == ' ') out.pop_back();
        out += c;
    }
    return out;
}

// The standard output of a program (no shell); empty when it fails.
inline std::string outputOf(const std::vector<std::string>& args) {
    Figure f = runOnce(args);
    return f.exitCode == 0 ? f.output : std::string();
}

// The page count of a PDF as pdfinfo reads it; 0 when it cannot.
inline int pdfPages(const std::string& pdf) {
    const std::string info = outputOf({"/usr/bin/pdfinfo", pdf});
    const auto at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

}  // namespace bench

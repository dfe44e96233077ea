#pragma once

// Small helpers of the benchmark programs: every figure is measured in a child process of its
// own; figure and baseline run by turns (figure, baseline, figure, …), so that a change in the
// machine's load falls on both alike, and each is the median of its runs. Two times are printed
// for each, taken over the same work: processor time (user + system), which a busy shared
// machine disturbs far less, and elapsed time, which is what a user waits. A child reports the
// times of its inner work on a line "SECONDS <processor> <elapsed>" (a Clock started where the
// work starts); without one, both are the child's whole run, from its start to its end. Further
// lines "STEP <name> <processor> <elapsed>" name the times of its steps.
//
// Peak memory is the child's alone: the high-water mark of the resident set of the program the
// child runs (VmHWM of its own address space), read at the moment it ends and before it is
// reaped. The maximum resident set that wait4 reports would not do: it includes the memory of
// the process the child was started from (a started child counts its parent's resident set
// until it runs its own program).
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace bench {

struct Figure {
    double seconds = 0;  // processor time: of the inner work the child reported, else its whole
    double wall = 0;     // elapsed time of the same work
    double peakMb = 0;   // high-water mark of the child's own resident set
    std::string output;  // its standard output
    int exitCode = -1;
    // From the child's start to the first line of its output that begins with the marker
    // runOnce was given (a program that tells when its window is painted): processor and
    // elapsed time; -1 when no such line came.
    double markCpu = -1;
    double markWall = -1;
};

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The path of this benchmark program, for starting it again as a child; "" when unknown.
inline std::string ownProgram() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    return n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
}

// Processor time of this process so far (all threads).
inline double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Processor and elapsed time of a piece of work, both started at the same point: where the
// clock is made or restarted.
class Clock {
public:
    Clock() { restart(); }
    void restart() {
        cpu0_ = cpuSeconds();
        wall0_ = std::chrono::steady_clock::now();
    }
    double cpu() const { return cpuSeconds() - cpu0_; }
    double wall() const { return secondsSince(wall0_); }
    // Tells the parent both times of the work so far (to be called once by a child, at the end
    // of the work measured).
    void report() const {
        std::printf("SECONDS %.6f %.6f\n", cpu(), wall());
        std::fflush(stdout);
    }
    // Tells the parent both times of a step (since the clock's start).
    void reportStep(const char* name) const {
        std::printf("STEP %s %.6f %.6f\n", name, cpu(), wall());
        std::fflush(stdout);
    }

private:
    double cpu0_ = 0;
    std::chrono::steady_clock::time_point wall0_;
};

// Tells the parent the times of the inner work (to be called once by a child).
inline void reportSeconds(double cpu, double wall) {
    std::printf("SECONDS %.6f %.6f\n", cpu, wall);
    std::fflush(stdout);
}

// The high-water mark of a process's resident set in MB (VmHWM); -1 when it cannot be read.
inline double residentPeakMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

// The processor time (user + system, all threads) a running process has taken so far; -1 when
// it cannot be read.
inline double processCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the program name (which may hold blanks) in brackets; utime and stime
    // are the 14th and 15th field.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i >= 14) ticks += std::atof(field.c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Runs the program with the arguments (no shell), waits for it and measures it. The child is
// traced only so that it stops once as it ends, while its memory is still there to be read;
// signals it gets are passed on unchanged. With a marker, the child's output is watched as it
// comes, and the times up to the first line that begins with the marker are taken too.
inline Figure runOnce(const std::vector<std::string>& args, const std::string& marker = "") {
    Figure f;
    int pipeFds[2] = {-1, -1};
    int fd = -1;
    if (marker.empty()) {
        char outName[] = "/tmp/bench_out.XXXXXX";
        fd = mkstemp(outName);
        if (fd < 0) return f;
        unlink(outName);
    } else {
        if (pipe(pipeFds) != 0) return f;
        fd = pipeFds[1];
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fd);
        if (pipeFds[0] >= 0) close(pipeFds[0]);
        return f;
    }
    if (pid == 0) {
        dup2(fd, 1);
        if (pipeFds[0] >= 0) close(pipeFds[0]);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The output as it comes, while this thread waits for the child's end.
    std::thread reader;
    if (!marker.empty()) {
        close(pipeFds[1]);
        reader = std::thread([&f, &marker, pid, start, in = pipeFds[0]] {
            char buf[4096];
            ssize_t n;
            while ((n = read(in, buf, sizeof buf)) > 0) {
                f.output.append(buf, static_cast<size_t>(n));
                if (f.markWall >= 0) continue;
                const bool marked = f.output.rfind(marker, 0) == 0 ||
                                    f.output.find("\n" + marker) != std::string::npos;
                if (marked) {
                    f.markWall = secondsSince(start);
                    f.markCpu = processCpuSeconds(pid);
                }
            }
            close(in);
        });
    }
    int status = 0;
    struct rusage usage {};
    f.peakMb = -1;
    bool traced = false;
    for (;;) {
        if (wait4(pid, &status, 0, &usage) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status)) continue;
        int sig = WSTOPSIG(status);
        if (!traced) {
            // The stop after the program was started: from here on only its end stops it.
            ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                   reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
            traced = true;
            sig = 0;
        } else if (sig == SIGTRAP && (status >> 16) == PTRACE_EVENT_EXIT) {
            f.peakMb = residentPeakMb(pid);
            sig = 0;
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(sig)));
    }
    f.wall = secondsSince(start);
    f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (reader.joinable()) {
        reader.join();
    } else {
        lseek(fd, 0, SEEK_SET);
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) f.output.append(buf, static_cast<size_t>(n));
        close(fd);
    }
    f.seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // The inner work's times, when the child reported them: both over the same work.
    const auto at = f.output.rfind("SECONDS ");
    if (at != std::string::npos) {
        char* end = nullptr;
        f.seconds = std::strtod(f.output.c_str() + at + 8, &end);
        const double wall = std::strtod(end, &end);
        if (wall > 0) f.wall = wall;
    }
    return f;
}

// The processor time (or with wall, the elapsed time) of a step a child reported on a line
// "STEP <name> <processor> <elapsed>"; -1 when there is none.
inline double stepSeconds(const Figure& f, const std::string& name, bool wall = false) {
    const std::string key = "STEP " + name + " ";
    const auto at = f.output.find(key);
    if (at == std::string::npos) return -1;
    char* end = nullptr;
    const double cpu = std::strtod(f.output.c_str() + at + key.size(), &end);
    return wall ? std::strtod(end, nullptr) : cpu;
}

// Tells the parent the times of a step (to be called by a child).
inline void reportStep(const char* name, double cpu, double wall) {
    std::printf("STEP %s %.6f %.6f\n", name, cpu, wall);
    std::fflush(stdout);
}

// A child's output without its "SECONDS" and "STEP" lines.
inline std::string withoutSeconds(const std::string& output) {
    std::string out;
    std::size_t pos = 0;
    while (pos < output.size()) {
        std::size_t end = output.find('\n', pos);
        if (end == std::string::npos) end = output.size() - 1;
        if (output.compare(pos, 8, "SECONDS ") != 0 && output.compare(pos, 5, "STEP ") != 0)
            out += output.substr(pos, end + 1 - pos);
        pos = end + 1;
    }
    return out;
}

inline double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The medians of several runs: of the processor times and, on their own, of the elapsed times
// (the output is that of the run with the median processor time); the peak memory is the
// largest of the runs.
inline Figure medianOf(std::vector<Figure> all) {
    if (all.empty()) return {};
    std::vector<double> walls, markCpus, markWalls;
    for (const auto& f : all) {
        walls.push_back(f.wall);
        markCpus.push_back(f.markCpu);
        markWalls.push_back(f.markWall);
    }
    std::sort(all.begin(), all.end(),
              [](const Figure& a, const Figure& b) { return a.seconds < b.seconds; });
    Figure m = all[all.size() / 2];
    m.wall = median(walls);
    m.markCpu = median(markCpus);
    m.markWall = median(markWalls);
    for (const auto& f : all) m.peakMb = std::max(m.peakMb, f.peakMb);
    return m;
}

// The median of a step's processor time (or elapsed time) over several runs.
inline double medianStep(const std::vector<Figure>& all, const std::string& name,
                         bool wall = false) {
    std::vector<double> t;
    for (const auto& f : all) t.push_back(stepSeconds(f, name, wall));
    return median(t);
}

// Runs several programs by turns (the first, the second, …, the first again), so that a change
// in the machine's load falls on all alike; answers the median of each (medianOf). A failing
// run stops it: its figure stands in the place of that program, the others are left empty.
// The markers (one per program, none for a program without one) are passed to runOnce.
inline std::vector<Figure> runByTurns(const std::vector<std::vector<std::string>>& programs,
                                      int runs, const std::vector<std::string>& markers = {}) {
    std::vector<std::vector<Figure>> all(programs.size());
    for (int i = 0; i < runs; ++i)
        for (size_t p = 0; p < programs.size(); ++p) {
            all[p].push_back(runOnce(programs[p], p < markers.size() ? markers[p] : ""));
            if (all[p].back().exitCode != 0) {
                std::vector<Figure> failed(programs.size());
                failed[p] = all[p].back();
                return failed;
            }
        }
    std::vector<Figure> medians;
    for (auto& runsOfOne : all) medians.push_back(medianOf(std::move(runsOfOne)));
    return medians;
}

// True when every figure of runByTurns ran to its end.
inline bool allRan(const std::vector<Figure>& figures) {
    return std::all_of(figures.begin(), figures.end(),
                       [](const Figure& f) { return f.exitCode == 0; });
}

// Runs a figure and its baseline by turns (figure, baseline, figure, …), so that a change in the
// machine's load falls on both alike; answers all runs of each. Stops at the first failure.
inline bool runAlternating(const std::vector<std::string>& figure,
                           const std::vector<std::string>& baseline, int runs,
                           std::vector<Figure>& figures, std::vector<Figure>& baselines) {
    for (int i = 0; i < runs; ++i) {
        figures.push_back(runOnce(figure));
        if (figures.back().exitCode != 0) return false;
        baselines.push_back(runOnce(baseline));
        if (baselines.back().exitCode != 0) return false;
    }
    return true;
}

// One line of the table: the figure and its baseline, each with processor time, elapsed time
// and peak memory, and the ratios of both times.
inline void printRow(const char* what, const Figure& f, const char* baseline, const Figure& b) {
    std::printf("%-42s %7.3f s %7.3f s %7.1f MB | %-34s %7.3f s %7.3f s %7.1f MB | %5.2fx %5.2fx\n",
                what, f.seconds, f.wall, f.peakMb, baseline, b.seconds, b.wall, b.peakMb,
                b.seconds > 0 ? f.seconds / b.seconds : 0, b.wall > 0 ? f.wall / b.wall : 0);
    std::fflush(stdout);
}

inline void printHeader() {
    std::printf(
        "cpu: processor time (user + system); elapsed: time on the clock, of the same "
        "work; peak: the child's own resident set\n");
    std::printf("%-42s %9s %9s %10s | %-34s %9s %9s %10s | %6s %6s\n", "figure", "cpu", "elapsed",
                "peak", "baseline (same run)", "cpu", "elapsed", "peak", "cpu", "elapsed");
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
    const std::pair<const char*, const char*> ligatures[] = {{"\xEF\xAC\x80", "ff"},
                                                             {"\xEF\xAC\x81", "fi"},
                                                             {"\xEF\xAC\x82", "fl"},
                                                             {"\xEF\xAC\x83", "ffi"},
                                                             {"\xEF\xAC\x84", "ffl"}};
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

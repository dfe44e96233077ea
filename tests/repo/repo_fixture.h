#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pas_ParamRpc.h"
#include "run_program.h"
#include "temp_dir.h"

// Helpers of the report-server tests: no display for this program and its children, the demo
// database made once per test program, a server folder with W260Repo, Qel103 and a login file,
// and the independent readers of the written files.
namespace repotest {

// Nothing in the report-server tests may show a window: the report engine then runs without a
// display (exports work, preview and designer answer with an error), in this process and in
// every W260Repo started from it. No desktop opener either.
class NoDisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        setenv("W260_NO_SHELL_OPEN", "1", 1);
    }
};

inline bool FileThere(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

inline long long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

inline int FileMode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// The names of the files in a folder, sorted.
inline std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// True when every named template is in the folder; otherwise the failure names the missing ones,
// so that a wrong templates folder fails the tests instead of letting them pass unseen.
inline ::testing::AssertionResult TemplatesIn(const std::string& dir,
                                              const std::vector<std::string>& names) {
    std::string missing;
    for (const auto& n : names)
        if (!FileThere(dir + n)) missing += (missing.empty() ? "" : ", ") + n;
    if (missing.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "report templates missing in " << dir << ": "
                                         << missing;
}

// The text of a PDF file as pdftotext reads it (layout order).
inline std::string PdfText(const std::string& pdf) {
    auto r = testsupport::runProgram("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    return r.exitCode == 0 ? r.stdoutText : std::string();
}

// Runs a Python script with Debian's interpreter (which has openpyxl); its standard output.
inline testsupport::ProgramResult Python(const std::string& script) {
    return testsupport::runProgram("/usr/bin/python3", {"-c", script});
}

// True when every text occurs in the haystack, in this order.
inline ::testing::AssertionResult InOrder(const std::string& hay,
                                          const std::vector<std::string>& texts) {
    std::size_t pos = 0;
    for (const auto& t : texts) {
        std::size_t p = hay.find(t, pos);
        if (p == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << t << "\" not found (in order) in:\n"
                                                 << hay;
        pos = p + t.size();
    }
    return ::testing::AssertionSuccess();
}

// The answer the server wrote into an exchange file.
inline vq::TParamRpcResponse ReadResponse(const std::string& file) {
    vq::TParamRpc back;
    EXPECT_TRUE(back.LoadIni(file)) << file;
    return *back.Pr_Response();
}

// The demo database, made once per test program with the project's own tool.
inline const std::string& DemoDatabase() {
    static testsupport::TempDir dir;
    static std::string file = [] {
        std::string f = dir.path() + "demo.mdb";
        auto r = testsupport::runProgram(W260_MAKE_DEMO_DB, {f});
        if (r.exitCode != 0) ADD_FAILURE() << "demo database: " << r.stderrText;
        return f;
    }();
    return file;
}

inline void CopyFile(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(to, std::filesystem::perms::owner_all);
}

// A program file: a hard link where the folders share a file system (the program then still
// runs from the link's folder), else a copy.
inline void LinkProgram(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::create_hard_link(from, to, ec);
    if (ec) CopyFile(from, to);
}

// A folder holding a copy of W260Repo with Qel103 and the opener's watching program beside it
// and its own login file, so that the program reads this login file and loads this library
// "from its own folder". Its report folder
// is the source tree's unless another is given.
struct ServerFolder {
    explicit ServerFolder(bool withLibrary = true, std::string reportsDir = {}) {
        if (reportsDir.empty()) reportsDir = std::string(W260_REPORTS_DIR) + "/";
        program = tmp.path() + "W260Repo";
        LinkProgram(W260REPO_PROGRAM, program);
        if (withLibrary) LinkProgram(QEL103_LIBRARY, tmp.path() + "Qel103.so");
        LinkProgram(OPEN_WATCH_PROGRAM, tmp.path() + "w260_open_watch");
        serverTemp = tmp.path() + "srvtemp/";
        std::filesystem::create_directories(serverTemp);
        tmp.write("W260Repo.uli",
                  "[USERLOGIN]\r\nDIRTEMP=$" + serverTemp + "\r\nDIRREPO=$" + reportsDir + "\r\n");
    }
    testsupport::ProgramResult Run(const std::vector<std::string>& args) const {
        return testsupport::runProgram(program, args);
    }
    // Runs the program under a time limit with these environment variables added, so that a run
    // that never ends fails the test (exit code 124) instead of holding it.
    testsupport::ProgramResult RunLimited(
        const std::string& exchangeFile,
        const std::vector<std::pair<std::string, std::string>>& env) const {
        return testsupport::runProgram("/usr/bin/timeout", {"-k", "10", "120", program, exchangeFile},
                                       env);
    }

    testsupport::TempDir tmp;
    std::string program;
    std::string serverTemp;
};

}  // namespace repotest

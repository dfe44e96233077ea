/*
 * Runs a program directly through posix_spawn, with no shell, and collects what it printed. Its
 * standard input comes from a file in a temporary folder that holds stdinText, and its output and
 * error streams go to two more files there, which are read back after the child has been waited
 * for. The environment is the test process's own, with each given variable replacing any inherited
 * entry of the same name.
 */
#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "temp_dir.h"

extern char** environ;

namespace testsupport {

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& stdinText) {
    ProgramResult result;
    TempDir io;
    const std::string in = io.write("stdin", stdinText);
    const std::string out = io.path() + "stdout";
    const std::string err = io.path() + "stderr";

    // argStore owns the strings, so the char pointers in argv stay valid until the spawn; argv[0]
    // is the program path itself.
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        // An inherited entry is dropped when it begins with "KEY=", so a given variable appears
        // once: env {"LANG","C"} drops "LANG=de_DE.UTF-8" and appends "LANG=C" below.
        for (const auto& [k, v] : env) replaced = replaced || entry.rfind(k + "=", 0) == 0;
        if (!replaced) envStore.push_back(entry);
    }
    for (const auto& [k, v] : env) envStore.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // When the program cannot be started, exitCode stays -1 and both texts stay empty.
    if (rc != 0) return result;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A child ended by a signal leaves exitCode at -1; the files are read only now, so they hold
    // everything it wrote.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.stdoutText = readFile(out);
    result.stderrText = readFile(err);
    return result;
}

}  // namespace testsupport

#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ProgramResult {
    int exitCode = -1;  // -1 when the program could not be started or did not exit normally
    std::string stdoutText;
    std::string stderrText;
};

// Runs a program with an argument list (no shell), feeding stdinText to its standard input and
// setting the given environment variables on top of the test's own; waits for it.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env = {},
                         const std::string& stdinText = "");

}  // namespace testsupport

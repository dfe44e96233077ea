#pragma once

#include <string>
#include <vector>

#include "run_program.h"

// Workbooks are made and checked by an independent program: Debian's Python with openpyxl.
// A test hands over the body of a Python function that reads its arguments from `args` and
// reports lines with `emit(...)` (parts joined by "|"); the lines come back as one text, or
// "PYTHON-ERROR" and the trace when the program failed.
namespace sheettest {

inline std::string runPython(const std::string& body, const std::vector<std::string>& args = {}) {
    std::string script =
        "import sys\n"
        "def emit(*parts):\n"
        "    print('|'.join(str(p) for p in parts))\n"
        "def main(args):\n";
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        script += "    " + body.substr(start, end - start) + "\n";
        start = end + 1;
    }
    script += "    pass\nmain(sys.argv[1:])\n";
    std::vector<std::string> argv{"-"};
    argv.insert(argv.end(), args.begin(), args.end());
    testsupport::ProgramResult r =
        testsupport::runProgram("/usr/bin/python3", argv, {{"PYTHONIOENCODING", "utf-8"}}, script);
    if (r.exitCode != 0) return "PYTHON-ERROR\n" + r.stderrText;
    return r.stdoutText;
}

}  // namespace sheettest

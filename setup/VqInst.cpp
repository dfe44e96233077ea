// VqInst: the set-up tool an installer starts with a command word.
//
//   VqInst CRYPATCH <file> <section> <key> [<value> | -]
//   VqInst REGINI <name> <path>
//   VqInst CENTRALULI <central file> <folder of the product login files>
//
// A value of "-" is read from standard input (first line, stored as typed), so that a secret
// need not stand on the command line where other users of the machine can see it; an empty
// first line, or one the file cannot hold as typed, is refused.
// Exit code 0 when done (also when the word is unknown: nothing to do), 1 when a file could not
// be read or written, is no INI file, or the value from standard input was refused.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "dat_VqInst.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    vq::TdatVqInst module(args);
    std::string error = module.ReadValueFromInput(std::cin);
    if (error.empty()) error = module.Run();
    if (!error.empty()) {
        std::fprintf(stderr, "VqInst: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

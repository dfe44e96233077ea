// Test helper: writes its arguments, one per line, into "args.txt" in its working folder.
#include <fstream>

int main(int argc, char** argv) {
    std::ofstream out("args.txt", std::ios::binary);
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
    return 0;
}

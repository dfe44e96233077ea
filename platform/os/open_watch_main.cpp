// w260_open_watch <program> [arguments]: waits for the desktop's opener on behalf of a program
// that ends before it (see open_watch.h).
#include "open_watch.h"

int main(int argc, char** argv) {
    return os::runOpenWatch(argc, argv);
}

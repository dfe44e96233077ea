#pragma once

#include <string>

#include "process.h"

namespace os {

// The outcome file of an opener that outlives the program which started it. That program (the
// report server) answers and ends while the desktop's opener may still be deciding, or runs
// the viewer itself and waits for it. So the opener is started by a small program of its own,
// w260_open_watch, which waits for it without time limit and writes how it ended into this file.
//
// The file holds one record of fixed length, written in place: "running" until the opener
// ends, then how it ended. The watching program holds an exclusive lock (flock) on the file
// from before it starts until it has written the record, so a reader that gets a shared lock
// reads a finished record, or "running" when the watching program was ended before it could
// write (nobody knows then how the opener ended).
constexpr const char* kOpenWatchProgram = "w260_open_watch";

// The record: how the opener ended, or "running" for nullptr.
std::string openWatchRecord(const ProcessExit* how);
// Reads the record of a file descriptor; true when it says how the opener ended.
bool readOpenWatchRecord(int fd, ProcessExit& how);

// The watching program: starts the program args[0] with the further arguments (looked up along
// PATH), waits until it ends, and writes the record into descriptor 3. Neither the program it
// starts nor anything that one starts holds the file (or its lock). The exit code.
int runOpenWatch(int argc, char** argv);

}  // namespace os

#pragma once

namespace vq {

// The program's waits for its database, in a program with a window: a database file that
// another program holds locked (up to a few seconds), a server that has not answered for a
// moment or a connect to it (up to the connection's time-outs). The cursor shows that the
// program is busy, and the program's windows are painted anew every little while, so that a
// window uncovered meanwhile does not stay blank. Nothing else runs during the wait (no input,
// timer or queued call is handled), so no database work can start inside it.
//
// InstallDbBusyWait makes every database connection of the program wait this way (it installs
// the handler of sqldrv::WaitNotice).
void InstallDbBusyWait();

}  // namespace vq

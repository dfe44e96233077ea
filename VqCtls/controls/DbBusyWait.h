#pragma once

namespace vq {

// The wait for a database file that another program holds locked (up to a few seconds), in a
// program with a window: the cursor shows that the program is busy, and the program's windows
// are painted anew every little while, so that a window uncovered meanwhile does not stay blank.
// Nothing else runs during the wait (no input, timer or queued call is handled), so no database
// work can start inside it.
//
// InstallDbBusyWait makes every database-file connection of the program wait this way.
void InstallDbBusyWait();

}  // namespace vq

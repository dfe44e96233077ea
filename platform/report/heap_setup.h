#pragma once

namespace report {

// Tunes the heap of a program that makes reports: the engine allocates and frees large buffers
// for every page, and handing freed memory back to the system each time (and taking it again
// for the next page) costs more than it saves in a program that makes its report and ends.
// Freed memory then stays with the process for reuse. Called once at start-up, before the
// first report.
void KeepFreedMemoryForReuse();

}  // namespace report

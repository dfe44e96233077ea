#pragma once

#include <functional>
#include <string>

namespace vq {

// One change of a file: reads the file at sTarget itself when bExists (sTarget is the locked
// file, the link's target where the name was a link), fills sBytes with the whole new content
// and leaves bWrite true to have it written (false: nothing to write). A non-empty result
// refuses the change; the file then stays as it is.
using TFileChangeStep =
    std::function<std::string(const std::string& sTarget, bool bExists, std::string& sBytes,
                              bool& bWrite)>;

// The mode a written file gets.
struct TFileMode {
    // A new file: this, narrowed by the umask.
    unsigned iNew = 0666;
    // A file that is there keeps its own mode; where not (files that carry a password in a form
    // anyone could read back), it gets iNew as well.
    bool bKeep = true;
};

// Runs one read–change–write of a configuration or exchange file the way a database writes its
// file: whole or not at all.
// - A symbolic link is followed to its target; the target is written in its own folder and the
//   link stays a link.
// - The target is locked (an exclusive lock on the file, or on its folder while the file is not
//   there yet) from before the read until after the write, so that runs at the same moment take
//   turns and none loses the value another wrote. Readers take no lock: they see the old file
//   or the new one, never a part.
// - The new content goes into a temporary file beside the target, with the target's owner and
//   group and the mode Mode gives, is flushed to disk and renamed over the target. Where the owner cannot be kept (a file of another user that the
//   runner may write) or the file has further hard links, the file is written in place instead,
//   after the space it needs has been reserved, so that both stay.
// - A folder, a device or a file the runner may not write is refused before anything is
//   written. On any failure (a full disk, a size limit) the temporary file goes and the target
//   is left byte for byte as it was.
// Returns empty on success, else the German reason, naming the file as sFile gives it.
std::string ChangeFileWhole(const std::string& sFile, TFileMode Mode,
                            const TFileChangeStep& change);

// The whole file replaced by sBytes the same way, without reading it.
std::string WriteFileWhole(const std::string& sFile, const std::string& sBytes, TFileMode Mode);

}  // namespace vq

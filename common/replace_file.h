// Writing a whole file so that a failure never leaves a half-written file
// nor destroys the file it was meant to replace.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumora {

// What a save reports: whether the file was written and, if not, why.
struct WriteOutcome {
    bool written = false;
    std::string reason;  // the system's description when not written
    bool outOfMemory = false;  // not written for lack of memory; nothing was touched

    explicit operator bool() const { return written; }
};

// Writes `content` byte for byte to a new temporary file beside the target
// (".name.tmp-<pid>", so that one left by a killed process shows whose it
// was), syncs it to disk, renames it over the target and syncs the folder.
// The target is `path`, or, when `path` is a symbolic link, the file the
// link leads to, replaced in its own folder so that the link stays a link.
// An existing target keeps its permission bits (and its owner where the
// process may set it).  A target that exists but is no regular file (a
// folder, a FIFO, a device) is refused.  On any failure the temporary file
// is removed and the target stays as it was.
WriteOutcome replaceFileContents(const std::filesystem::path& path, std::string_view content);

}  // namespace lumora

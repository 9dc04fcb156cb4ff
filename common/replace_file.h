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

// What a save does with a target that is a stream (a pipe or a character
// device such as /dev/null) rather than a file.
enum class StreamTargets {
    Refuse,         // "not a regular file": a save from the window, which must not block on a pipe
    WriteDirectly,  // as a shell's ">" does: outputs named on a command line
};

// Writes `content` byte for byte to a new temporary file beside the target
// (".name.tmp-<pid>", so that one left by a killed process shows whose it
// was), syncs it to disk, renames it over the target and syncs the folder.
// The target is `path`, or, when `path` is a symbolic link, the file the
// link leads to, replaced in its own folder so that the link stays a link.
//
// - An existing target keeps its permission bits (and its owner where the
//   process may set it).
// - An existing target the user may not write is refused with the system's
//   reason ("Permission denied"), as a shell's ">" refuses it, even though
//   the folder would let it be replaced.
// - A temporary file of this target left by a process that no longer runs
//   (a killed save) is removed.
// - A target that is a pipe or a character device is written directly
//   (no temporary file, no sync) when `streams` allows it and refused
//   otherwise; a folder, a block device or a socket is refused.
//
// On any failure the temporary file is removed and the target stays as it was.
WriteOutcome replaceFileContents(const std::filesystem::path& path, std::string_view content,
                                 StreamTargets streams = StreamTargets::Refuse);

}  // namespace lumora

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

    explicit operator bool() const { return written; }
};

// Writes `content` byte for byte to a new temporary file in the folder of
// `path` and renames it over `path` only when all of it was written and
// closed.  On any failure the temporary file is removed and an existing
// file at `path` stays as it was.
WriteOutcome replaceFileContents(const std::filesystem::path& path, std::string_view content);

}  // namespace lumora

#include "common/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <system_error>

namespace lumora {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using WriteHandle = std::unique_ptr<std::FILE, FileCloser>;

// "x" makes the open fail rather than reuse a file that happens to carry the
// temporary name.
WriteHandle createExclusively(const std::filesystem::path& path) {
#if defined(_WIN32)
    return WriteHandle(_wfopen(path.c_str(), L"wbx"));
#else
    return WriteHandle(std::fopen(path.c_str(), "wbx"));
#endif
}

std::string systemError(int error) { return std::generic_category().message(error != 0 ? error : EIO); }

// A fresh temporary file in the folder of `path`, or an empty handle with `reason` set.
WriteHandle createTemporaryBeside(const std::filesystem::path& path, std::filesystem::path& temporary,
                                  std::string& reason) {
    constexpr int kAttempts = 16;
    std::random_device entropy;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // A short name of its own, so that a target name near the length
        // limit still leaves room for it.
        std::string name = ".lumora-";
        name += std::to_string(entropy() % 100000000u);
        name += ".tmp";
        temporary = path.parent_path() / name;
        errno = 0;
        if (auto file = createExclusively(temporary)) return file;
        if (errno != EEXIST) break;
    }
    reason = systemError(errno);
    return {};
}

void removeQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

WriteOutcome replaceFileContents(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::path temporary;
    std::string reason;
    WriteHandle file = createTemporaryBeside(path, temporary, reason);
    if (!file) return {false, reason};

    errno = 0;
    const bool written = std::fwrite(content.data(), 1, content.size(), file.get()) == content.size();
    const int writeError = errno;
    errno = 0;
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        const std::string why = systemError(!written ? writeError : errno);
        removeQuietly(temporary);
        return {false, why};
    }

    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        removeQuietly(temporary);
        return {false, error.message()};
    }
    return {true, {}};
}

}  // namespace lumora

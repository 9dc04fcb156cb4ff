#include "common/replace_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#if !defined(_WIN32)
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumora {
namespace {

std::string systemError(int error) { return std::generic_category().message(error != 0 ? error : EIO); }

void removeQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// The file a save replaces: `path` itself, or the file its chain of symbolic
// links ends at, so that a link keeps pointing at the new contents.
std::filesystem::path followLinks(std::filesystem::path path, std::string& reason) {
    constexpr int kMaxLinks = 40;  // as the kernel's own limit
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(path, error)) return path;
        const auto target = std::filesystem::read_symlink(path, error);
        if (error) {
            reason = error.message();
            return {};
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    reason = systemError(ELOOP);
    return {};
}

// ".net.hvs.tmp-" for "net.hvs".  The name is cut so that the whole
// temporary name stays within the usual limit.
std::string temporaryPrefix(const std::filesystem::path& target) {
    constexpr std::size_t kMaxKeptName = 200;
    std::string name(1, '.');
    name.append(target.filename().string(), 0, kMaxKeptName);
    name += ".tmp-";
    return name;
}

// ".net.hvs.tmp-1234" beside "net.hvs": a file left by a killed save shows
// whose it was.
std::filesystem::path temporaryName(const std::filesystem::path& target, int attempt) {
    std::string name = temporaryPrefix(target);
#if defined(_WIN32)
    name += std::to_string(attempt);
#else
    name += std::to_string(::getpid());
    if (attempt > 0) {
        name += '-';
        name += std::to_string(attempt);
    }
#endif
    return target.parent_path() / name;
}

#if !defined(_WIN32)

// The process id of a temporary name's tail "1234" or "1234-5"; 0 for any
// other tail, which no save of this program wrote.
pid_t processOfTemporary(std::string_view tail) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(tail.data(), tail.data() + tail.size(), pid);
    if (error != std::errc() || pid <= 0) return 0;
    std::string_view rest(end, static_cast<std::size_t>(tail.data() + tail.size() - end));
    if (rest.empty()) return pid;
    if (rest.front() != '-' || rest.size() == 1) return 0;
    rest.remove_prefix(1);
    for (const char c : rest)
        if (c < '0' || c > '9') return 0;
    return pid;
}

// A process that cannot be signalled only for lack of permission still runs.
bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes the rename itself survive a power cut.  Some file systems cannot
// sync a folder; the file is in place all the same.
void syncFolder(const std::filesystem::path& folder) {
    const Descriptor dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
}

// What saves of `target` by processes that no longer run left beside it:
// ".name.tmp-<pid>" and ".name.tmp-<pid>-<n>".
std::vector<std::filesystem::path> staleTemporaryFiles(const std::filesystem::path& target) {
    std::vector<std::filesystem::path> stale;
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries) return stale;
    const std::string prefix = temporaryPrefix(target);
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        const pid_t pid = processOfTemporary(name.substr(prefix.size()));
        if (pid == 0 || pid == ::getpid() || processRuns(pid)) continue;
        const auto path = target.parent_path() / std::string(name);
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) stale.push_back(path);
    }
    return stale;
}

void removeStaleTemporaryFiles(const std::filesystem::path& target) {
    for (const auto& stale : staleTemporaryFiles(target)) ::unlink(stale.c_str());
}

bool isStream(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode); }

// A pipe or a device takes the bytes as they come: there is nothing to
// replace and nothing to sync.
WriteOutcome writeStream(const std::filesystem::path& path, std::string_view content) {
    Descriptor stream{::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY)};
    if (stream.fd < 0) return {false, systemError(errno)};
    // Swapped for a file since it was looked at: that is no stream to write
    // over in place.
    struct stat status {};
    if (::fstat(stream.fd, &status) != 0 || !isStream(status.st_mode))
        return {false, "the output changed while it was saved"};
    if (!writeAll(stream.fd, content)) return {false, systemError(errno)};
    const int fd = stream.fd;
    stream.fd = -1;
    if (::close(fd) != 0 && errno != EINTR) return {false, systemError(errno)};
    return {true, {}};
}

WriteOutcome replaceRegularFile(const std::filesystem::path& target, std::string_view content) {
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) return {false, systemError(errno)};
    if (exists && !S_ISREG(existing.st_mode))
        return {false, S_ISDIR(existing.st_mode) ? systemError(EISDIR) : "not a regular file"};
    // The folder's permission would let the rename replace a file the user
    // may not write; a shell's ">" refuses that, and so does a save.
    if (exists && ::access(target.c_str(), W_OK) != 0) return {false, systemError(errno)};
    removeStaleTemporaryFiles(target);

    constexpr int kAttempts = 16;
    std::filesystem::path temporary;
    Descriptor file;
    for (int attempt = 0; attempt < kAttempts && file.fd < 0; ++attempt) {
        temporary = temporaryName(target, attempt);
        file.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.fd < 0 && errno != EEXIST) break;
    }
    if (file.fd < 0) return {false, systemError(errno)};

    const auto fail = [&](int error) {
        const std::string why = systemError(error);
        removeQuietly(temporary);
        return WriteOutcome{false, why};
    };
    if (exists) {
        // The user's permissions stay; so does the owner where this process
        // may give the file away (root), and otherwise it is the saver.
        [[maybe_unused]] const int owned = ::fchown(file.fd, existing.st_uid, existing.st_gid);
        if (::fchmod(file.fd, existing.st_mode & 07777) != 0) return fail(errno);
    }
    if (!writeAll(file.fd, content)) return fail(errno);
    if (::fsync(file.fd) != 0) return fail(errno);
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) return fail(errno);

    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
    syncFolder(target.parent_path());
    return {true, {}};
}

#else

WriteOutcome replaceRegularFile(const std::filesystem::path& target, std::string_view content) {
    std::error_code status;
    if (std::filesystem::exists(target, status) && !std::filesystem::is_regular_file(target, status))
        return {false, "not a regular file"};
    std::filesystem::path temporary;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 16 && file == nullptr; ++attempt) {
        temporary = temporaryName(target, attempt);
        file = _wfopen(temporary.c_str(), L"wbx");
    }
    if (file == nullptr) return {false, systemError(errno)};
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        removeQuietly(temporary);
        return {false, systemError(errno)};
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        removeQuietly(temporary);
        return {false, error.message()};
    }
    return {true, {}};
}

#endif

}  // namespace

WriteOutcome replaceFileContents(const std::filesystem::path& path, std::string_view content,
                                 StreamTargets streams) {
#if !defined(_WIN32)
    // Through any links: "/dev/stdout" and "/dev/fd/63" are links to pipes.
    struct stat status {};
    if (streams == StreamTargets::WriteDirectly && ::stat(path.c_str(), &status) == 0 && isStream(status.st_mode))
        return writeStream(path, content);
#else
    (void)streams;
#endif
    std::string reason;
    const auto target = followLinks(path, reason);
    if (target.empty()) return {false, reason};
    return replaceRegularFile(target, content);
}

}  // namespace lumora

#include "shell/instance_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <string>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumora {
namespace {

// The temporary folder is shared by all users: the lock lies in a folder of
// this user's own in it, named after the user's id.
QString temporaryLockFile() {
#if defined(_WIN32)
    return QDir::tempPath() + QStringLiteral("/Lumora2.lock");
#else
    return QDir::tempPath() + QStringLiteral("/Lumora2-") + QString::number(::getuid()) +
           QStringLiteral("/Lumora2.lock");
#endif
}

// The last resort, in the home folder.  The host name keeps instances on
// two machines that share the home folder from blocking each other.
QString cacheLockFile() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) return {};
    return cache + QStringLiteral("/Lumora2-") + QSysInfo::machineHostName() + QStringLiteral(".lock");
}

QString systemReason(int error) { return QString::fromStdString(std::generic_category().message(error)); }

}  // namespace

QString defaultInstanceLockFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return temporaryLockFile();
    return folder + QStringLiteral("/Lumora2.lock");
}

SingleInstanceLock::SingleInstanceLock() : SingleInstanceLock(defaultInstanceLockFile(), temporaryLockFile()) {
    const QString last = cacheLockFile();
    if (!last.isEmpty()) candidates_.push_back({last, true});
}

SingleInstanceLock::SingleInstanceLock(const QString& lockFile, const QString& fallbackFile) : fileName_(lockFile) {
    candidates_.push_back({lockFile, false});
    if (!fallbackFile.isEmpty() && fallbackFile != lockFile) candidates_.push_back({fallbackFile, true});
}

SingleInstanceLock::~SingleInstanceLock() {
#if !defined(_WIN32)
    // The file stays: removing it could let a start that opened it just
    // before lock a file no later start sees.
    if (descriptor_ >= 0) ::close(descriptor_);
#endif
}

bool SingleInstanceLock::acquire() {
#if defined(_WIN32)
    if (lock_ && lock_->isLocked()) return true;
#else
    if (descriptor_ >= 0) return true;
#endif
    QStringList reasons;
    for (const Candidate& candidate : candidates_) {
        QString reason;
        switch (tryFile(candidate, reason)) {
            case Attempt::Locked:
                fileName_ = candidate.file;
                return true;
            case Attempt::HeldByAnother:
                fileName_ = candidate.file;
                return false;
            case Attempt::Unusable:
                reasons << candidate.file + QStringLiteral(": ") + reason;
                break;
        }
    }
    checkOffReason_ = QStringLiteral("The check for another running Lumora2 is off: no lock file could be used (") +
                      reasons.join(QStringLiteral("; ")) + QStringLiteral(").");
    return true;
}

#if defined(_WIN32)

SingleInstanceLock::Attempt SingleInstanceLock::tryFile(const Candidate& candidate, QString& reason) {
    lock_ = std::make_unique<QLockFile>(candidate.file);
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return Attempt::Locked;
    if (lock_->error() == QLockFile::LockFailedError) return Attempt::HeldByAnother;
    reason = QStringLiteral("cannot be created");
    return Attempt::Unusable;
}

#else

namespace {

// Empty when `folder` is a folder of this user that nobody else may write
// (made so when missing and `make` is set); otherwise why it is not.
QString privateFolderProblem(const QByteArray& folder, bool make) {
    struct stat status {};
    if (::stat(folder.constData(), &status) != 0) {
        if (errno != ENOENT || !make) return systemReason(errno);
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) return systemReason(errno);
        if (::stat(folder.constData(), &status) != 0) return systemReason(errno);
    }
    if (!S_ISDIR(status.st_mode)) return systemReason(ENOTDIR);
    if (status.st_uid != ::geteuid()) return QStringLiteral("its folder belongs to another user");
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return QStringLiteral("its folder can be written by other users");
    return {};
}

// Opens (making it when missing) the lock file, never through a link; one
// of another user is removed first, as the folder is this user's.
int openOwnLockFile(const QByteArray& path, QString& reason) {
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(path.constData(), flags, 0600);
        if (fd < 0 && errno == EISDIR && ::rmdir(path.constData()) == 0) fd = ::open(path.constData(), flags, 0600);
        if (fd < 0) {
            reason = systemReason(errno);
            return -1;
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            reason = QStringLiteral("not a regular file");
            return -1;
        }
        if (status.st_uid == ::geteuid()) return fd;
        ::close(fd);
        if (::unlink(path.constData()) != 0) {
            reason = QStringLiteral("the lock file belongs to another user and cannot be removed (") +
                     systemReason(errno) + QStringLiteral(")");
            return -1;
        }
    }
    reason = QStringLiteral("the lock file belongs to another user");
    return -1;
}

}  // namespace

SingleInstanceLock::Attempt SingleInstanceLock::tryFile(const Candidate& candidate, QString& reason) {
    const QByteArray path = QFile::encodeName(candidate.file);
    reason = privateFolderProblem(QFile::encodeName(QFileInfo(candidate.file).absolutePath()), candidate.makeFolder);
    if (!reason.isEmpty()) return Attempt::Unusable;
    const int fd = openOwnLockFile(path, reason);
    if (fd < 0) return Attempt::Unusable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Attempt::HeldByAnother;
        reason = systemReason(error);
        return Attempt::Unusable;
    }
    // For a person looking at the file; the lock itself is what counts.
    const std::string owner = std::to_string(::getpid()) + " Lumora2\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const auto written = ::write(fd, owner.data(), owner.size());
    }
    descriptor_ = fd;
    return Attempt::Locked;
}

#endif

}  // namespace lumora

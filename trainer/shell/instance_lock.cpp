#include "shell/instance_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>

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

// The temporary folder is shared by all users: the user's id in the name
// keeps one user's lock from blocking another's start.
QString temporaryLockFile() {
#if defined(_WIN32)
    return QDir::tempPath() + QStringLiteral("/Lumora2.lock");
#else
    return QDir::tempPath() + QStringLiteral("/Lumora2-") + QString::number(::getuid()) + QStringLiteral(".lock");
#endif
}

QString systemReason(int error) { return QString::fromStdString(std::generic_category().message(error)); }

}  // namespace

QString defaultInstanceLockFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return temporaryLockFile();
    return folder + QStringLiteral("/Lumora2.lock");
}

SingleInstanceLock::SingleInstanceLock() : SingleInstanceLock(defaultInstanceLockFile(), temporaryLockFile()) {}

SingleInstanceLock::SingleInstanceLock(const QString& lockFile, const QString& fallbackFile) : fileName_(lockFile) {
    candidates_ << lockFile;
    if (!fallbackFile.isEmpty() && fallbackFile != lockFile) candidates_ << fallbackFile;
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
    for (const QString& file : candidates_) {
        QString reason;
        switch (tryFile(file, reason)) {
            case Attempt::Locked:
                fileName_ = file;
                return true;
            case Attempt::HeldByAnother:
                fileName_ = file;
                return false;
            case Attempt::Unusable:
                reasons << file + QStringLiteral(": ") + reason;
                break;
        }
    }
    checkOffReason_ = QStringLiteral("The check for another running Lumora Vexil is off: no lock file could be used (") +
                      reasons.join(QStringLiteral("; ")) + QStringLiteral(").");
    return true;
}

#if defined(_WIN32)

SingleInstanceLock::Attempt SingleInstanceLock::tryFile(const QString& file, QString& reason) {
    lock_ = std::make_unique<QLockFile>(file);
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return Attempt::Locked;
    if (lock_->error() == QLockFile::LockFailedError) return Attempt::HeldByAnother;
    reason = QStringLiteral("cannot be created");
    return Attempt::Unusable;
}

#else

SingleInstanceLock::Attempt SingleInstanceLock::tryFile(const QString& file, QString& reason) {
    const QByteArray path = QFile::encodeName(file);
    // O_NOFOLLOW: in a shared folder a link planted by someone else must not
    // make this program open (and truncate) a file of the link's choosing.
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.constData(), flags, 0600);
    if (fd < 0 && errno == EISDIR && ::rmdir(path.constData()) == 0) fd = ::open(path.constData(), flags, 0600);
    if (fd < 0) {
        reason = systemReason(errno);
        return Attempt::Unusable;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        reason = QStringLiteral("not a regular file");
        return Attempt::Unusable;
    }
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

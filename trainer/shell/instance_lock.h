// One running main program per user: a lock file in the user's runtime
// folder.  Only a lock held by a running instance counts: the lock is the
// system's file lock on that file, which ends with its process, so a file
// left by a crash, an empty or garbage file, or an empty folder in its place
// is taken over.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace lumora {

class SingleInstanceLock {
public:
    // The user's lock: Lumora2.lock in the user's runtime folder, or, when
    // that cannot be used, a lock of this user in the temporary folder.
    SingleInstanceLock();
    // `lockFile` alone, or `lockFile` and then `fallbackFile`.
    explicit SingleInstanceLock(const QString& lockFile, const QString& fallbackFile = {});
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // False only when another running instance holds the lock.  When no
    // lock file can be used at all, this start cannot tell and goes on
    // rather than refuse to run; checkOffReason() then says why.
    bool acquire();

    // The lock file in use after acquire(): the first one that could be used.
    const QString& fileName() const { return fileName_; }
    // Empty unless acquire() found no usable lock file: why the check for
    // another instance is off.
    const QString& checkOffReason() const { return checkOffReason_; }

private:
    enum class Attempt { Locked, HeldByAnother, Unusable };
    Attempt tryFile(const QString& file, QString& reason);

    QStringList candidates_;
    QString fileName_;
    QString checkOffReason_;
#if defined(_WIN32)
    std::unique_ptr<QLockFile> lock_;
#else
    int descriptor_ = -1;
#endif
};

QString defaultInstanceLockFile();

}  // namespace lumora

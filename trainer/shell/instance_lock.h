// One running main program per user: a lock file in the user's runtime
// folder.  A lock left by a run that crashed is recognised as stale (its
// process is gone) and taken over.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace lumora {

class SingleInstanceLock {
public:
    // The user's lock: Lumora2.lock in the user's runtime folder.
    SingleInstanceLock();
    explicit SingleInstanceLock(const QString& lockFile);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // False only when another running process holds the lock.  When the
    // lock cannot be taken for another reason (no writable runtime folder),
    // this start cannot tell and goes on rather than refuse to run.
    bool acquire();

    const QString& fileName() const { return fileName_; }

private:
    QString fileName_;
    std::unique_ptr<QLockFile> lock_;
};

QString defaultInstanceLockFile();

}  // namespace lumora

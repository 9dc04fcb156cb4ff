// One running main program per user: a lock file in the user's runtime
// folder.  Only a lock held by a running instance counts: the lock is the
// system's file lock on that file, which ends with its process, so a file
// left by a crash, an empty or garbage file, or an empty folder in its place
// is taken over.
//
// Only a lock of this user counts, too: a lock file lies in a folder that
// the user owns and nobody else may write (a folder open to others, such as
// the temporary folder itself, is not used), and a lock file in it that
// belongs to another user is replaced, never locked or written.  So nobody
// else can keep the program from starting or make it write into their file.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLockFile;

namespace lumora {

class SingleInstanceLock {
public:
    // The user's lock: Lumora2.lock in the user's runtime folder, or, when
    // that cannot be used, in a private folder of this user in the temporary
    // folder, or else in the user's cache folder.
    SingleInstanceLock();
    // `lockFile` alone, or `lockFile` and then `fallbackFile`.  The folder of
    // `fallbackFile` is made (private to the user) when it is missing.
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
    struct Candidate {
        QString file;
        bool makeFolder = false;  // made, private, when missing
    };
    Attempt tryFile(const Candidate& candidate, QString& reason);

    std::vector<Candidate> candidates_;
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

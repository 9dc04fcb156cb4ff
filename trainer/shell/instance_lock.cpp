#include "shell/instance_lock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace lumora {

QString defaultInstanceLockFile() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder + QStringLiteral("/Lumora2.lock");
}

SingleInstanceLock::SingleInstanceLock() : SingleInstanceLock(defaultInstanceLockFile()) {}

SingleInstanceLock::SingleInstanceLock(const QString& lockFile)
    : fileName_(lockFile), lock_(std::make_unique<QLockFile>(lockFile)) {
    // A running program keeps its lock however long it runs: only a lock
    // whose process is gone is stale, never one that is merely old (where
    // the file system has no native locks to tell the two apart).
    lock_->setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock() = default;

bool SingleInstanceLock::acquire() {
    if (lock_->isLocked() || lock_->tryLock(0)) return true;
    return lock_->error() != QLockFile::LockFailedError;
}

}  // namespace lumora

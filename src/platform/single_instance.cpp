/*
 * Takes a lock file in the constructor without waiting, and holds it through lock_ until
 * destruction.
 */
#include "platform/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace quorvel {

SingleInstance::SingleInstance(const std::string& title, const std::string& directory) {
    QString dir = QString::fromStdString(directory);
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    QString name = QString::fromStdString(title);
    // A slash in the title would point into a subdirectory; A/B gives A_B.lock.
    name.replace('/', '_');
    path_ = (dir + '/' + name + ".lock").toStdString();
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(path_));
    lock_->setStaleLockTime(0); // only a dead owner makes a lock stale, never its age
    first_ = lock_->tryLock(0);
}

// Defined here because unique_ptr needs the complete QLockFile type to delete it.
SingleInstance::~SingleInstance() = default;

} // namespace quorvel

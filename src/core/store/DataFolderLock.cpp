#include "core/store/DataFolderLock.h"

#include "core/store/Database.h"
#include "core/util/DataFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QThread>

#include <map>
#include <memory>

namespace {

// The locks this process holds, by lock file: the thread that owns each and
// how deep its nesting goes.
struct HeldLock
{
    std::unique_ptr<QLockFile> file;
    Qt::HANDLE owner = nullptr;
    int depth = 0;
};

QMutex &heldMutex()
{
    static QMutex mutex;
    return mutex;
}

std::map<QString, HeldLock> &heldLocks()
{
    static std::map<QString, HeldLock> locks;
    return locks;
}

DataFolderLock::WaitNotifier &waitNotifier()
{
    static DataFolderLock::WaitNotifier notifier;
    return notifier;
}

enum class Attempt { Taken, Busy, Impossible };

Attempt attempt(const QString &key)
{
    QMutexLocker guard(&heldMutex());
    HeldLock &held = heldLocks()[key];
    const Qt::HANDLE self = QThread::currentThreadId();
    if (held.depth > 0) {
        if (held.owner != self)
            return Attempt::Busy;
        ++held.depth;
        return Attempt::Taken;
    }
    if (!held.file) {
        held.file = std::make_unique<QLockFile>(key);
        // Only a dead owner makes a lock stale: an import may run for hours.
        held.file->setStaleLockTime(0);
    }
    if (held.file->tryLock(0)) {
        held.owner = self;
        held.depth = 1;
        return Attempt::Taken;
    }
    if (held.file->error() != QLockFile::LockFailedError)
        return Attempt::Impossible;
    // A process killed between creating the lock file and writing its id
    // into it leaves a file that names no owner; a living owner writes its
    // id at once, so such a file a few seconds old is stale.
    qint64 pid = 0;
    QString host, application;
    const QFileInfo info(key);
    if (!held.file->getLockInfo(&pid, &host, &application) && info.exists()
        && info.lastModified().secsTo(QDateTime::currentDateTime()) > 3)
        held.file->removeStaleLockFile();
    return Attempt::Busy;
}

} // namespace

DataFolderLock::DataFolderLock(const Database &db)
{
    take(db.databasePath().isEmpty() ? DataFolder::databasePath() : db.databasePath(), true);
}

DataFolderLock::DataFolderLock(const QString &databasePath)
{
    take(databasePath, true);
}

DataFolderLock::DataFolderLock(DataFolderLock &&other) noexcept
    : m_key(std::move(other.m_key)), m_locked(other.m_locked)
{
    other.m_locked = false;
}

DataFolderLock DataFolderLock::tryTake(const QString &databasePath)
{
    DataFolderLock lock;
    lock.take(databasePath, false);
    return lock;
}

DataFolderLock::~DataFolderLock()
{
    if (!m_locked)
        return;
    QMutexLocker guard(&heldMutex());
    HeldLock &held = heldLocks()[m_key];
    if (--held.depth == 0) {
        held.owner = nullptr;
        held.file->unlock();
    }
}

QString DataFolderLock::lockFilePath(const QString &databasePath)
{
    return QFileInfo(databasePath).absoluteFilePath() + QStringLiteral(".lock");
}

void DataFolderLock::setWaitNotifier(WaitNotifier notifier)
{
    waitNotifier() = std::move(notifier);
}

void DataFolderLock::notifyWaiting(bool waiting)
{
    if (const WaitNotifier &notify = waitNotifier())
        notify(waiting);
}

QString DataFolderLock::waitingText()
{
    return QCoreApplication::translate("DataFolderLock", "另一个操作正在使用数据文件夹，等待中…");
}

void DataFolderLock::take(const QString &databasePath, bool wait)
{
    m_key = lockFilePath(databasePath);
    bool waiting = false;
    for (;;) {
        const Attempt result = attempt(m_key);
        if (result != Attempt::Busy) {
            m_locked = result == Attempt::Taken;
            break;
        }
        if (!wait)
            break;
        notifyWaiting(true);
        waiting = true;
        QThread::msleep(100);
    }
    if (waiting)
        notifyWaiting(false);
}

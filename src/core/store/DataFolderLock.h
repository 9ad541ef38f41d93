#pragma once

#include <QString>

#include <functional>

class Database;

// One writer at a time per data folder: a lock file beside the database file
// (DB2.MDB.lock). Every flow that writes to the store (imports, exports,
// edits, undo, backup and restore) holds one for its whole run; a second
// process waits until the first lets go. The lock of a process that died is
// taken over.
//
// Within one thread the lock nests: a command that holds it may call a flow
// that takes it again. Another thread of the same process waits like another
// process does.
class DataFolderLock
{
public:
    // Takes the lock of the folder that holds the database file db is open
    // on (the data folder's when db is closed), waiting as long as another
    // writer holds it.
    explicit DataFolderLock(const Database &db);
    // Takes the lock of the folder that holds databasePath, waiting.
    explicit DataFolderLock(const QString &databasePath);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // Takes the lock only when it is free now; isLocked() tells.
    static DataFolderLock tryTake(const QString &databasePath);
    DataFolderLock(DataFolderLock &&other) noexcept;

    // False when the lock file cannot be made at all (an unwritable folder):
    // the flow goes on then, since the open or the first write fails with
    // words of its own.
    bool isLocked() const { return m_locked; }

    // The lock file of a database file.
    static QString lockFilePath(const QString &databasePath);

    // Called with true once when a wait begins, then again about every
    // 100 ms while it lasts (a window may keep its events flowing), and with
    // false when the wait ends. The CLI prints waitingText(); the GUI shows a
    // busy window.
    using WaitNotifier = std::function<void(bool waiting)>;
    static void setWaitNotifier(WaitNotifier notifier);
    static QString waitingText(); // "另一个操作正在使用数据文件夹，等待中…"
    // Tells the notifier, when one is set, that a wait begins (or goes on)
    // or has ended: for the other locks a run may wait for.
    static void notifyWaiting(bool waiting);

private:
    DataFolderLock() = default;
    void take(const QString &databasePath, bool wait);

    QString m_key;
    bool m_locked = false;
};

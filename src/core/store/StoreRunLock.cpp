/*
 * Takes the store's lock in the constructor and gives it back in the destructor, through the data
 * folder's lock file unless an open PostgreSQL connection can be polled for a session lock.
 */
#include "core/store/StoreRunLock.h"

#include "core/store/Database.h"
#include "core/store/SqlDialect.h"

#include <QThread>

StoreRunLock::StoreRunLock(const Database &db, Scope scope) : m_db(db), m_scope(scope)
{
    if (db.engine() != DatabaseEngine::PostgreSQL || !db.isOpen()) {
        m_folderLock = std::make_unique<DataFolderLock>(db);
        return;
    }
    const QString take = SqlDialect::runLockStatement(db.engine(), scope == Scope::WholeStore, true);
    bool waiting = false;
    for (;;) {
        bool taken = false;
        QString errorText;
        // A failed call ends the loop instead of being retried, so a broken connection does not
        // wait forever; isLocked() is then false.
        if (!RunStoreCall(errorText, [&] { taken = db.scalar(take).toBool(); }))
            break;
        if (taken) {
            m_serverLocked = true;
            break;
        }
        DataFolderLock::notifyWaiting(true);
        waiting = true;
        QThread::msleep(100);
    }
    if (waiting)
        DataFolderLock::notifyWaiting(false);
}

StoreRunLock::~StoreRunLock()
{
    if (!m_serverLocked)
        return;
    QString errorText; // a lock that cannot be given back ends with the session
    // The scope must be the one that was taken: PostgreSQL releases shared and exclusive advisory
    // locks by different calls.
    RunStoreCall(errorText, [&] {
        m_db.exec(SqlDialect::runLockStatement(m_db.engine(), m_scope == Scope::WholeStore, false));
    });
}

bool StoreRunLock::isLocked() const
{
    return m_folderLock ? m_folderLock->isLocked() : m_serverLocked;
}

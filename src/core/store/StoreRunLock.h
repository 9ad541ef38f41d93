#pragma once

#include "core/store/DataFolderLock.h"

#include <memory>

class Database;

// The lock a run holds on the store for its whole length.
//
// SQLite: the data folder's lock file (DataFolderLock), one writer at a time
// whatever the run, as before.
//
// PostgreSQL: an advisory lock of the session. Imports, exports and edits
// share it: each of them is one transaction per file or command and keeps
// its scratch state in the connection's own tables, so any number of them
// run side by side, from any number of computers. A run that needs the
// whole store to itself (undo of the last import, restore, migration) takes
// it alone: it waits until the runs going on have ended, and new ones wait
// for it. A session that ends (a program that died) lets go of it.
//
// Waiting shows as the data folder lock's does (DataFolderLock's notifier).
class StoreRunLock
{
public:
    enum class Scope {
        SharedRun,  // an import, export or edit
        WholeStore, // a run that must be the only one
    };

    StoreRunLock(const Database &db, Scope scope = Scope::SharedRun);
    ~StoreRunLock();
    StoreRunLock(const StoreRunLock &) = delete;
    StoreRunLock &operator=(const StoreRunLock &) = delete;

    // False when the lock could not be taken at all (an unwritable folder, a
    // connection that broke): the run goes on and fails with words of its own.
    bool isLocked() const;

private:
    const Database &m_db;
    Scope m_scope;
    std::unique_ptr<DataFolderLock> m_folderLock;
    bool m_serverLocked = false;
};

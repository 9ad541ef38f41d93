#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/store/TableDefs.h"

class Database;

// Why the store could not be made ready: the step that failed (heading, e.g.
// "打开数据库失败，错误信息：") and the engine's or system's words (detail).
// The windows compose their message boxes from the two.
struct StoreFailure
{
    QString heading;
    QString detail;
    // heading, CR LF, detail.
    QString text() const;
};

// One answer per name: true when the database holds a table of that name,
// letter case ignored. On failure errorText is the database's message.
bool CheckTablesExist(const Database &db, const QStringList &names, QList<bool> &exists,
                      QString &errorText);
// Creates every listed table that is missing; DataType gets its six seed rows.
// Tables created before a failure stay.
bool CreateMissingTables(const Database &db, const QStringList &names, StoreFailure &failure);

// Creates a new, empty database file at path.
bool CreateDatabaseFile(const QString &path, StoreFailure &failure);
// Aims the connection at the database file at path and opens it.
bool OpenDatabase(Database &db, const QString &path, StoreFailure &failure);

// The start-up sequence: create DB2.MDB in the data folder when missing, open
// it, create the missing tables. The store the program follows
// (StoreConnection::current()) may be another: a PostgreSQL database, or a
// file a connection string names.
bool OpenStore(Database &db, StoreFailure &failure);
// The same sequence for a given connection text (empty: the data folder's
// DB2.MDB). password serves a PostgreSQL connection only, this once.
bool OpenStoreAt(Database &db, const QString &connectionText, const QString &password, StoreFailure &failure);

#pragma once

#include <QString>

class Database;

// Connection strings of this port:
//   "Provider=...;Data Source=PATH;..." (PATH relative to the data folder), or
//   "FILE NAME=LINKFILE", a data-link file whose last non-comment line is such
//   a string, or
//   "postgresql://user@host[:port]/dbname", a PostgreSQL database (user, host
//   and port may be left out: libpq's defaults and PGSERVICE apply). A
//   password inside that text is refused: the text is saved in the settings.

// Where a PostgreSQL store is.
struct PostgreSqlTarget
{
    QString userName;
    QString hostName;
    int port = -1;
    QString databaseName;
};

// True when the text is a postgresql:// (or postgres://) connection text.
bool IsPostgreSqlUrl(const QString &text);
// The parts of a postgresql:// text; false with errorText when it is not
// one, names no database, or holds a password.
bool ParsePostgreSqlUrl(const QString &text, PostgreSqlTarget &target, QString &errorText);
// The postgresql:// text of a target.
QString PostgreSqlUrl(const PostgreSqlTarget &target);

// The database file a connection string names, resolved against the data
// folder; false with errorText when the string names none.
bool DatabasePathOfConnectionString(const QString &connectionString, QString &path, QString &errorText);

// Re-aims the connection with a connection string and opens it. On failure
// errorText is the engine's message alone and the connection stays closed.
// password serves a PostgreSQL connection only, and only this once.
bool TestConnection(Database &db, const QString &connectionString, QString &errorText,
                    const QString &password = QString());

// Opens workerDb on the store another connection is open on: the SQLite file
// at path, or else the server database serverUrl names, with libpq's own
// password means (a password typed into the database dialog is kept nowhere,
// so such a store has no second connection). For work off the GUI thread.
bool OpenSecondConnection(const QString &path, const QString &serverUrl, Database &workerDb);

// The connection text the program's store follows, first match wins:
//   1. a text set with setOverride() (--database of the CLI);
//   2. none when a data folder was named (--data-dir): its DB2.MDB;
//   3. the environment variable FERRYMARK_DATABASE.
// Empty: the data folder's DB2.MDB.
namespace StoreConnection {
void setOverride(const QString &connectionText);
void clearOverride();
QString current();
} // namespace StoreConnection

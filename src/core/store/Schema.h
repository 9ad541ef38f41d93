#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// How a column's values behave. Text and Memo compare without regard to
// letter case; Bit is never NULL and reads -1 (true) or 0 (false); a text
// that is not a number, stored into a numeric column, becomes NULL.
enum class ColumnType { AutoIncrement, Integer, Decimal, Text, Memo, Bit };

struct ColumnDef
{
    const char16_t *name;
    ColumnType type;
    int length; // text(n): n; 0 for every other type

    QString columnName() const { return QString::fromUtf16(name); }
    bool isNumeric() const
    {
        return type == ColumnType::Integer || type == ColumnType::Decimal;
    }
};

struct TableDef
{
    const char16_t *name;
    const ColumnDef *columns;
    int columnCount;

    QString tableName() const { return QString::fromUtf16(name); }
    QStringList columnNames() const;
    // The column of that name (letter case ignored), or nullptr.
    const ColumnDef *column(const QString &columnName) const;
    // The SQLite statements that create the table: the CREATE TABLE itself
    // and the triggers that keep bit and numeric columns in their forms.
    QStringList createStatements() const;
};

// The nine tables of the store, in the order they are listed, checked and
// created.
const QList<TableDef> &StoreTables();
// The table of that name (letter case ignored), or nullptr.
const TableDef *FindTableDef(const QString &tableName);

// Fills names with the nine table names in order.
bool ListStoreTables(QStringList &names, QString &errorText);
// One answer per name: true when the database holds a table of that name,
// letter case ignored. On failure errorText is the database's message.
bool CheckTablesExist(const Database &dm, const QStringList &names, QList<bool> &exists,
                      QString &errorText);
// Creates every listed table that is missing; DataType gets its six seed rows.
// Tables created before a failure stay.
bool CreateMissingTables(const Database &dm, const QStringList &names, QString &errorText);

// Creates a new, empty database file at path.
bool CreateDatabaseFile(const QString &path, QString &errorText);
// Aims the connection at the database file at path and opens it.
bool OpenDatabase(Database &dm, const QString &path, QString &errorText);
// Re-aims the connection with a connection string of this port:
//   "Provider=...;Data Source=PATH;..." (PATH relative to the data folder), or
//   "FILE NAME=LINKFILE", a data-link file whose last non-comment line is such
//   a string. On failure errorText is the engine's message alone and the
//   connection stays closed.
bool TestConnection(Database &dm, const QString &connectionString, QString &errorText);
// The database file a connection string names, resolved against the data
// folder; empty with errorText set when the string names none.
QString DatabasePathOfConnectionString(const QString &connectionString, QString &errorText);

// The start-up sequence: create DB2.MDB in the data folder when missing, open
// it, create the missing tables. On failure errorText is the full failure text.
bool OpenStore(Database &dm, QString &errorText);

#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement run many times on the SQLite connection of a
// store, straight through the engine's own interface: the single-row
// INSERT of an import, where binding each value through QSqlQuery cost
// more than the engine spent storing it. Values are bound as the Qt driver
// binds them (a null or null text is NULL, text as UTF-16, bytes as a blob,
// whole numbers as integers, real numbers as reals, anything else as its
// text), and the statement runs inside whatever transaction the
// connection has open. This class and the driver share the one SQLite
// library of the process.
// Whether a value is stored as NULL when bound: a null variant, or a null
// text or byte array inside one (as the Qt drivers bind them).
bool IsStoredAsNull(const QVariant &value);

class SqliteInsert
{
public:
    // On any connection; on one that is not SQLite's, prepare() fails.
    explicit SqliteInsert(const QSqlDatabase &connection);
    ~SqliteInsert();
    SqliteInsert(const SqliteInsert &) = delete;
    SqliteInsert &operator=(const SqliteInsert &) = delete;

    // Prepares statement; false with the engine's message.
    bool prepare(const QString &statement, QString &errorText);
    // Binds values to the statement's parameters in order (missing ones
    // NULL) and runs it once; false with the engine's message.
    bool run(const QVector<QVariant> &values, QString &errorText);

private:
    bool bind(int parameter, const QVariant &value);
    bool bindText(int parameter, const QString &text);
    QString engineMessage() const;

    sqlite3 *m_connection = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    int m_parameterCount = 0;
};

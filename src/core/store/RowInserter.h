#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "core/store/SqlDialect.h"

class Database;

// Inserts many rows into one table through one prepared statement, in
// transactions of a few thousand rows: the import's hot loop. Rows inserted
// before a failure stay once commit() ran (the destructor commits too).
class RowInserter
{
public:
    explicit RowInserter(const Database &db);
    ~RowInserter();
    RowInserter(const RowInserter &) = delete;
    RowInserter &operator=(const RowInserter &) = delete;

    // Prepares the INSERT of the columns (values in that order) and opens the
    // first transaction. False with the engine's message.
    bool prepare(const QString &table, const QStringList &columns, QString &errorText);
    // Inserts one row; commits every few thousand rows.
    bool insert(const QVector<QVariant> &values, QString &errorText);
    // Makes every row inserted so far permanent.
    bool commit(QString &errorText);

private:
    bool commitOpen();

    static constexpr int kRowsPerCommit = 2000;
    bool m_open = false;
    DatabaseEngine m_engine;
    QSqlDatabase m_connection;
    QSqlQuery m_insert;
    bool m_inTransaction = false;
    int m_sinceCommit = 0;
};

#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "core/store/StoreError.h"

#include <memory>

class SqlGridModel;

// The data module: owns the program's one database connection and runs every
// statement of the store through it.
//
// Each Database has a connection of its own name, so tests may hold several.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The connection. Invalid (not open) until OpenDatabase or TestConnection
    // succeeded.
    QSqlDatabase connection() const;
    QString connectionName() const { return m_connectionName; }
    bool isOpen() const;
    // Path of the SQLite file the connection is aimed at (empty when closed).
    QString databasePath() const { return m_databasePath; }

    // Opens the SQLite file at path: WAL journal, NORMAL sync, and a first
    // query so that a file that is not a database fails here.
    bool open(const QString &path, QString &errorText);
    void close();

    // The statement runner. Prepares sql, binds params in order, executes.
    // Throws StoreError with the engine's message when any step fails. The
    // returned query is positioned before the first row.
    QSqlQuery exec(const QString &sql, const QVariantList &params = {}) const;
    // Convenience: the first column of the first row (invalid QVariant when no row).
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const;

    // The grid queries: general, Taobao 4.x and Paipai listings of the main
    // window (see store/ListingViews.h), and the import and export job lists.
    // They live as long as the data module and are emptied when the
    // connection closes.
    SqlGridModel &generalModel() const { return *m_base; }
    SqlGridModel &taobaoModel() const { return *m_baby; }
    SqlGridModel &paipaiModel() const { return *m_pp; }
    SqlGridModel &importJobsModel() const { return *m_im; }
    SqlGridModel &exportJobsModel() const { return *m_ex; }

private:
    QString m_connectionName;
    QString m_databasePath;
    std::unique_ptr<SqlGridModel> m_base;
    std::unique_ptr<SqlGridModel> m_baby;
    std::unique_ptr<SqlGridModel> m_pp;
    std::unique_ptr<SqlGridModel> m_im;
    std::unique_ptr<SqlGridModel> m_ex;
};

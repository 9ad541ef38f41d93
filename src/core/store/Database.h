#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "core/store/SqlDialect.h"
#include "core/store/StoreError.h"

class QSqlError;
struct PostgreSqlTarget;

// The engine's text of a failure: its database text (or its whole text when
// that is empty), trimmed. With driverContext the driver's own words ("Unable
// to fetch row") come first when they add something.
QString EngineMessage(const QSqlError &error, bool driverContext = true);

// The store's database: owns the program's one connection and runs every
// statement of the store through it. Models that hold queries on the
// connection listen to aboutToClose() and let go of them.
//
// Each Database has a connection of its own name, so tests may hold several.
class Database : public QObject
{
    Q_OBJECT
public:
    explicit Database(QObject *parent = nullptr);
    ~Database() override;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The connection. Invalid (not open) until OpenDatabase or TestConnection
    // succeeded.
    QSqlDatabase connection() const;
    QString connectionName() const { return m_connectionName; }
    bool isOpen() const;
    // The engine of the open connection (SQLite while closed).
    DatabaseEngine engine() const { return m_engine; }
    // Path of the SQLite file the connection is aimed at (empty when closed
    // or on PostgreSQL).
    QString databasePath() const { return m_databasePath; }
    // The postgresql:// text of a PostgreSQL store, never with a password
    // (empty when closed or on SQLite).
    QString serverUrl() const { return m_serverUrl; }

    // Opens the SQLite file at path: WAL journal, NORMAL sync, and a first
    // query so that a file that is not a database fails here.
    bool open(const QString &path, QString &errorText);
    // Connects to a PostgreSQL database. The password, when not empty, serves
    // this connection only: it is never kept, saved or logged. Without one
    // libpq finds its own (PGPASSWORD, ~/.pgpass, a PGSERVICE entry).
    bool openPostgreSql(const PostgreSqlTarget &target, const QString &password, QString &errorText);
    // Emits aboutToClose(), then closes the connection.
    void close();
    // Closes this connection and takes over other's open one, which other
    // then no longer has: a store tried on a connection of its own becomes
    // the working store without connecting again (a password typed for it
    // is not kept anywhere).
    void takeOver(Database &other);

    // The statement runner of the store's own code: only files under
    // core/store call it, and each public store function catches the
    // StoreError and reports its text instead. Prepares sql, binds params in
    // order, executes; throws StoreError with the engine's message when any
    // step fails. The returned query is positioned before the first row.
    QSqlQuery exec(const QString &sql, const QVariantList &params = {}) const;
    // Runs a statement exactly as written, without parameters: for the
    // statements the dialect itself made for this engine (creating tables).
    void execAsWritten(const QString &sql) const;
    // Takes the answer to a COPY the store sent without waiting for it
    // (PostgresCopy::takeDeferredResult()); throws StoreError with the
    // server's message when that COPY failed. exec() and execAsWritten()
    // call it; code that runs its own query on connection() calls it first.
    void takeDeferredCopy() const;
    // Convenience: the first column of the first row (invalid QVariant when no row).
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const;
    // Runs an INSERT of one row and returns the key the engine gave it.
    qint64 insertRow(const QString &sql, const QVariantList &params, const QString &keyColumn) const;
    // The statement text as this connection's engine runs it; for code that
    // prepares its own query on connection().
    QString statementText(const QString &sql) const { return SqlDialect::statementText(m_engine, sql); }
    // The texts as one array value of the element type ("citext", "text"),
    // written out in the statement's text (PostgreSQL only): a statement that
    // holds one is run as written, on connection(), not through exec().
    QString textArrayValue(const QStringList &texts, const QString &elementType) const;

signals:
    // The connection is about to close: queries on it must end now.
    void aboutToClose();

private:
    QString m_connectionName;
    QString m_databasePath;
    QString m_serverUrl;
    DatabaseEngine m_engine = DatabaseEngine::SQLite;
};

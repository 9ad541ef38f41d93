/*
 * Holds one named Qt SQL connection to either a SQLite file or a PostgreSQL server and runs the
 * store's statements on it. Opening first closes what was open, and the path, server URL and
 * engine are recorded only once the connection works, so a failed open leaves the object closed.
 * Statements then pass through exec, which first collects a pending copy result, adapts the SQL
 * text and throws StoreError on failure; insertRow and scalar build on it. Closing signals
 * listeners before the connection is removed, because queries must not outlive it.
 */
#include "core/store/Database.h"

#include "core/store/ConnectionString.h"
#include "core/store/PostgresCopy.h"
#include "core/store/SqliteFunctions.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

#include <utility>

namespace {

// Qt keeps connections in a process-wide table by name, and adding a name twice replaces the
// earlier connection. The atomic counter gives each object its own name, starting with
// ferrymark-store-1, even when objects are made on several threads.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("ferrymark-store-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

// Prefers the engine's own text and falls back to Qt's combined text when that is empty. With
// driverContext, driver text "Unable to execute" and engine text "no such table" give "Unable to
// execute: no such table"; the prefix is left out when the text already contains it.
QString EngineMessage(const QSqlError &error, bool driverContext)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    if (driverContext && !error.driverText().isEmpty() && error.driverText() != text
        && !text.contains(error.driverText()))
        text = error.driverText() + QStringLiteral(": ") + text;
    return text.trimmed();
}

Database::Database(QObject *parent)
    : QObject(parent), m_connectionName(nextConnectionName())
{
}

Database::~Database()
{
    close();
}

QSqlDatabase Database::connection() const
{
    // The false stops Qt from opening a closed connection as a side effect of looking it up.
    return QSqlDatabase::database(m_connectionName, false);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && connection().isOpen();
}

bool Database::open(const QString &path, QString &errorText)
{
    errorText.clear();
    close();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        errorText = QStringLiteral("QSQLITE driver not loaded");
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        // Opening never creates a file: that is CreateDatabaseFile's job.
        errorText = QStringLiteral("Could not find file '%1'.").arg(path);
        return false;
    }
    {
        // The handle and the query live in this inner block so that both are gone before close()
        // below removes the connection; Qt warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(path);
        // In milliseconds: a statement that meets another connection's lock retries for up to 20
        // seconds before it fails as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=20000"));
        if (!db.open()) {
            errorText = EngineMessage(db.lastError());
        } else {
            QSqlQuery q(db);
            // SQLite reads the file lazily, so open() can succeed on a file that is no database.
            // The last statement reads the schema and brings such an error out here.
            const char *const pragmas[] = {
                "PRAGMA journal_mode=WAL",
                "PRAGMA synchronous=NORMAL",
                "PRAGMA foreign_keys=OFF",
                "SELECT count(*) FROM sqlite_master",
            };
            for (const char *pragma : pragmas) {
                if (!q.exec(QString::fromLatin1(pragma))) {
                    errorText = EngineMessage(q.lastError());
                    break;
                }
            }
            if (errorText.isEmpty() && !RegisterSqliteFunctions(db))
                errorText = QStringLiteral("The store's SQL functions could not be registered.");
            // WAL cannot be switched on for a read-only file; it still opens,
            // but the store must be writable to be of any use.
            if (errorText.isEmpty() && !info.isWritable())
                errorText = QStringLiteral("The database file is read-only: ") + path;
        }
    }
    if (!errorText.isEmpty()) {
        close();
        return false;
    }
    m_databasePath = QFileInfo(path).absoluteFilePath();
    m_engine = DatabaseEngine::SQLite;
    return true;
}

bool Database::openPostgreSql(const PostgreSqlTarget &target, const QString &password, QString &errorText)
{
    errorText.clear();
    close();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        errorText = QStringLiteral("QPSQL driver not loaded (Debian package libqt6sql6-psql)");
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        db.setHostName(target.hostName);
        // The default port of -1 is not passed on, which leaves the choice to libpq.
        if (target.port > 0)
            db.setPort(target.port);
        db.setUserName(target.userName);
        db.setDatabaseName(target.databaseName);
        if (!password.isEmpty())
            db.setPassword(password);
        db.setConnectOptions(QStringLiteral("connect_timeout=20;application_name=ferrymark"));
        if (!db.open()) {
            errorText = EngineMessage(db.lastError());
        } else {
            // Forget the password at once: the connection is made.
            db.setPassword(QString());
            QSqlQuery q(db);
            const char *const settings[] = {
                "SET client_encoding TO 'UTF8'",
                "SET standard_conforming_strings TO on",
                "SET client_min_messages TO warning",
            };
            for (const char *setting : settings) {
                if (!q.exec(QString::fromLatin1(setting))) {
                    errorText = EngineMessage(q.lastError());
                    break;
                }
            }
        }
    }
    if (!errorText.isEmpty()) {
        close();
        return false;
    }
    m_engine = DatabaseEngine::PostgreSQL;
    m_serverUrl = PostgreSqlUrl(target);
    return true;
}

// The other object's listeners drop their queries before its connection changes hands. Swapping
// names moves the connection without reopening it; other is left with this object's former name,
// which close() has just freed, so it counts as closed and can be opened again.
void Database::takeOver(Database &other)
{
    // Without this, close() would destroy the very connection to be taken over.
    if (&other == this)
        return;
    close();
    emit other.aboutToClose();
    std::swap(m_connectionName, other.m_connectionName);
    m_databasePath = std::exchange(other.m_databasePath, QString());
    m_serverUrl = std::exchange(other.m_serverUrl, QString());
    m_engine = std::exchange(other.m_engine, DatabaseEngine::SQLite);
}

void Database::close()
{
    m_databasePath.clear();
    m_serverUrl.clear();
    m_engine = DatabaseEngine::SQLite;
    // The models hold queries on the connection: they let go of them first.
    emit aboutToClose();
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        // An answer not taken goes with the connection (and its transaction).
        PostgresCopy::dropDeferredResult(db);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString Database::textArrayValue(const QStringList &texts, const QString &elementType) const
{
    QString array = QStringLiteral("{");
    for (const QString &text : texts) {
        // The opening brace alone has length 1, so a comma goes in only once an element is there;
        // an empty list yields {}.
        if (array.size() > 1)
            array += QLatin1Char(',');
        array += SqlDialect::arrayElement(text);
    }
    array += QLatin1Char('}');
    // The driver quotes the literal as the connection's settings want it.
    QSqlField literal(QString(), QMetaType(QMetaType::QString));
    literal.setValue(array);
    return SqlDialect::arrayValue(m_engine, connection().driver()->formatValue(literal), elementType);
}

// Runs before each new statement, so a failed deferred copy surfaces as a StoreError from the next
// call, not from the one that started it.
void Database::takeDeferredCopy() const
{
    QString errorText;
    if (m_engine == DatabaseEngine::PostgreSQL && !PostgresCopy::takeDeferredResult(connection(), errorText))
        throw StoreError(errorText);
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &params) const
{
    if (!isOpen())
        throw StoreError(QStringLiteral("The database connection is closed."));
    takeDeferredCopy();
    QSqlQuery q(connection());
    // The PostgreSQL driver streams a forward-only result only while no
    // other statement runs on the connection; the store reads rows while it
    // runs other statements, so there a result arrives whole.
    q.setForwardOnly(m_engine == DatabaseEngine::SQLite);
    const QString text = statementText(sql);
    if (params.isEmpty() && m_engine == DatabaseEngine::PostgreSQL) {
        // The server prepares only queries and row changes, never CREATE.
        if (!q.exec(text))
            throw StoreError(EngineMessage(q.lastError()));
        return q;
    }
    if (!q.prepare(text))
        throw StoreError(EngineMessage(q.lastError()));
    // Values bind by position, so params must follow the order of the question marks.
    for (const QVariant &value : params)
        q.addBindValue(value);
    if (!q.exec())
        throw StoreError(EngineMessage(q.lastError()));
    return q;
}

// Skips statementText and binds nothing: the SQL must already be in the engine's own dialect.
void Database::execAsWritten(const QString &sql) const
{
    if (!isOpen())
        throw StoreError(QStringLiteral("The database connection is closed."));
    takeDeferredCopy();
    QSqlQuery q(connection());
    if (!q.exec(sql))
        throw StoreError(EngineMessage(q.lastError()));
}

qint64 Database::insertRow(const QString &sql, const QVariantList &params, const QString &keyColumn) const
{
    if (keyColumn.isEmpty())
        return exec(sql, params).lastInsertId().toLongLong();
    QSqlQuery q = exec(SqlDialect::insertReturningKey(m_engine, sql, keyColumn), params);
    // PostgreSQL hands the new key back as a result row, and no row gives 0; SQLite's comes from
    // the driver's last insert id.
    if (m_engine == DatabaseEngine::PostgreSQL)
        return q.next() ? q.value(0).toLongLong() : 0;
    return q.lastInsertId().toLongLong();
}

QVariant Database::scalar(const QString &sql, const QVariantList &params) const
{
    QSqlQuery q = exec(sql, params);
    if (q.next())
        return q.value(0);
    // No row gives an invalid QVariant, which toLongLong() turns into 0, just as it does a NULL.
    return QVariant();
}

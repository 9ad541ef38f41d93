#pragma once

// The PostgreSQL side of the tests. A test program registered a second time
// with the label "postgresql" runs with FERRYMARK_TEST_ENGINE=postgresql; its
// stores are then fresh databases on the server that FERRYMARK_TEST_POSTGRESQL
// names (a postgresql:// text with a role that may create databases;
// scripts/test starts a throwaway cluster and sets it). Without that
// variable those runs skip.

#include "core/store/ConnectionString.h"
#include "core/store/Database.h"
#include "core/store/SqlDialect.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QtTest>

#include <memory>

namespace TestServer {

// True in the postgresql runs.
inline bool wanted()
{
    return qEnvironmentVariable("FERRYMARK_TEST_ENGINE") == QLatin1String("postgresql");
}

inline QString serverUrl()
{
    return qEnvironmentVariable("FERRYMARK_TEST_POSTGRESQL");
}

// Runs one statement on the server's maintenance database; the error text
// when it fails.
inline QString administer(const QString &sql)
{
    PostgreSqlTarget target;
    QString error;
    if (!ParsePostgreSqlUrl(serverUrl(), target, error))
        return error;
    const QString name = QStringLiteral("ferrymark-test-admin");
    {
        QSqlDatabase admin = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        admin.setHostName(target.hostName);
        admin.setPort(target.port);
        admin.setUserName(target.userName);
        admin.setDatabaseName(target.databaseName);
        if (!admin.isOpen() && !admin.open())
            return admin.lastError().text();
        QSqlQuery q(admin);
        if (!q.exec(sql))
            return q.lastError().text();
    }
    return QString();
}

// A new, empty database on the test server for the life of the object.
class ScratchDatabase
{
public:
    ScratchDatabase()
    {
        static QAtomicInt counter;
        m_name = QStringLiteral("ferrymark_test_%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(counter.fetchAndAddRelaxed(1) + 1);
        m_error = administer(QStringLiteral("CREATE DATABASE ") + m_name);
        if (m_error.isEmpty()) {
            PostgreSqlTarget target;
            QString error;
            ParsePostgreSqlUrl(serverUrl(), target, error);
            target.databaseName = m_name;
            m_url = PostgreSqlUrl(target);
        }
    }
    ~ScratchDatabase()
    {
        if (m_url.isEmpty())
            return;
        // FORCE ends the sessions a test left open.
        administer(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name + QStringLiteral(" WITH (FORCE)"));
    }
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    // Empty when the database could not be made (error() says why).
    QString url() const { return m_url; }
    QString error() const { return m_error; }

private:
    QString m_name;
    QString m_url;
    QString m_error;
};

// The store of one test case: in the postgresql run a fresh database on the
// test server, which the store connection aims at while this lives (open
// the store after making it, close it before it goes); otherwise nothing.
class StoreOnServer
{
public:
    StoreOnServer()
    {
        if (!wanted())
            return;
        m_server = std::make_unique<ScratchDatabase>();
        if (!m_server->url().isEmpty())
            StoreConnection::setOverride(m_server->url());
    }
    ~StoreOnServer()
    {
        if (m_server)
            StoreConnection::clearOverride();
    }
    StoreOnServer(const StoreOnServer &) = delete;
    StoreOnServer &operator=(const StoreOnServer &) = delete;

    // False when the server database could not be made (error() says why).
    bool ready() const { return !m_server || !m_server->url().isEmpty(); }
    QString error() const { return m_server ? m_server->error() : QString(); }
    // The database's URL, empty outside the postgresql run.
    QString url() const { return m_server ? m_server->url() : QString(); }

private:
    std::unique_ptr<ScratchDatabase> m_server;
};

// Makes every DELETE from table fail with message, on either engine: a
// store that refuses one step of a flow.
inline void refuseDeletes(const Database &db, const QString &table, const QString &message)
{
    if (db.engine() == DatabaseEngine::PostgreSQL) {
        db.execAsWritten(QStringLiteral("CREATE FUNCTION refuse_delete() RETURNS trigger LANGUAGE plpgsql AS "
                                        "$$BEGIN RAISE EXCEPTION '%1'; END$$")
                             .arg(message));
        db.execAsWritten(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON %1 "
                                        "FOR EACH ROW EXECUTE FUNCTION refuse_delete()")
                             .arg(SqlDialect::quoteIdentifier(table)));
    } else {
        db.execAsWritten(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON %1 "
                                        "BEGIN SELECT RAISE(ABORT, '%2'); END")
                             .arg(SqlDialect::quoteIdentifier(table), message));
    }
}

} // namespace TestServer

// In initTestCase of a program that has a postgresql run: that run skips
// when no server is named.
#define FERRYMARK_SKIP_WITHOUT_TEST_SERVER()                                                          \
    do {                                                                                             \
        if (TestServer::wanted() && TestServer::serverUrl().isEmpty())                               \
            QSKIP("The PostgreSQL run needs FERRYMARK_TEST_POSTGRESQL=postgresql://user@host:port/db " \
                  "(scripts/test starts a throwaway server and sets it).");                          \
    } while (false)

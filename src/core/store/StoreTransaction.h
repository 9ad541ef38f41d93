#pragma once

#include <QSqlDatabase>
#include <QSqlError>

#include "core/store/Database.h"
#include "core/store/PostgresCopy.h"

// A transaction for the length of a scope: begun when made, rolled back when
// the scope ends without commit(). When the connection is already inside a
// transaction (a caller's), this one joins it: commit() and the rollback
// leave it to its owner.
class StoreTransaction
{
public:
    explicit StoreTransaction(const Database &db)
        : m_connection(db.connection())
        , m_owned(!insideCallers(db) && m_connection.transaction())
    {
    }
    ~StoreTransaction()
    {
        if (m_owned && !m_done)
            m_connection.rollback();
    }
    StoreTransaction(const StoreTransaction &) = delete;
    StoreTransaction &operator=(const StoreTransaction &) = delete;

    // Throws StoreError with the engine's message when the commit fails.
    void commit()
    {
        m_done = true;
        // A COPY's answer not taken yet would be dropped by the driver.
        QString copyError;
        if (m_owned && !PostgresCopy::takeDeferredResult(m_connection, copyError)) {
            m_connection.rollback();
            throw StoreError(copyError);
        }
        if (m_owned && !m_connection.commit()) {
            const QString text = EngineMessage(m_connection.lastError());
            m_connection.rollback();
            throw StoreError(text);
        }
    }

private:
    // A BEGIN inside a transaction fails on SQLite; PostgreSQL only warns,
    // and the inner COMMIT would end the caller's transaction: ask first.
    static bool insideCallers(const Database &db)
    {
        const QString inside = SqlDialect::insideTransactionStatement(db.engine());
        if (inside.isEmpty())
            return false;
        try {
            return db.scalar(inside).toBool();
        } catch (const StoreError &) {
            return false; // then BEGIN fails with the engine's words
        }
    }

    QSqlDatabase m_connection;
    bool m_owned;
    bool m_done = false;
};

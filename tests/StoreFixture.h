#pragma once

// A fresh store in a temporary data folder, and small helpers to put rows
// into it and read them back: the one store fixture of the tests, which the
// export fixture builds on. In the postgresql runs (TestServer.h) the store
// is a fresh database on the test server; the data folder stays the
// temporary folder.

#include "core/store/ConnectionString.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/util/DataFolder.h"
#include "TestServer.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtTest>

#include <memory>

class StoreFixture
{
public:
    // Where the data folder is and how long it stays the data folder.
    enum DataFolderUse {
        OpenOnly,       // the temporary folder itself, the data folder while the store opens
        KeepDataFolder, // its sub-folder "data", the data folder while the fixture lives
    };

    explicit StoreFixture(DataFolderUse use = OpenOnly) : m_keep(use == KeepDataFolder)
    {
        QVERIFY(m_dir.isValid());
        if (TestServer::wanted()) {
            m_server = std::make_unique<TestServer::ScratchDatabase>();
            QVERIFY2(!m_server->url().isEmpty(), qPrintable(m_server->error()));
        }
        DataFolder::setOverride(path());
        if (m_server)
            StoreConnection::setOverride(m_server->url());
        StoreFailure failure;
        m_ok = OpenStore(m_db, failure);
        if (!m_keep) {
            DataFolder::clearOverride();
            StoreConnection::clearOverride();
        }
        QVERIFY2(m_ok, qPrintable(failure.text()));
    }
    ~StoreFixture()
    {
        if (m_keep) {
            DataFolder::clearOverride();
            StoreConnection::clearOverride();
        }
        m_db.close();
    }
    StoreFixture(const StoreFixture &) = delete;
    StoreFixture &operator=(const StoreFixture &) = delete;

    bool ok() const { return m_ok; }
    // The CLI's options that aim a command at this store.
    QStringList storeArguments() const
    {
        QStringList arguments = {QStringLiteral("--data-dir"), path()};
        if (m_server)
            arguments << QStringLiteral("--database") << m_server->url();
        return arguments;
    }
    const Database &db() const { return m_db; }
    // The data folder.
    QString path() const { return m_keep ? root() + QStringLiteral("/data") : root(); }
    // The temporary folder.
    QString root() const { return m_dir.path(); }

    // Inserts one row and returns its key.
    qint64 insert(const QString &table, const QVariantMap &values) const
    {
        const TableDef *def = FindTableDef(table);
        QStringList columns, marks;
        QVariantList params;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            columns << QLatin1Char('"') + it.key() + QLatin1Char('"');
            // Text that is no number goes into a numeric column as NULL.
            marks << SqlDialect::valuePlaceholder(m_db.engine(), def ? def->column(it.key()) : nullptr);
            params << it.value();
        }
        QString key;
        for (int i = 0; def && i < def->columnCount; ++i) {
            if (def->columns[i].type == ColumnType::AutoIncrement)
                key = def->columns[i].columnName();
        }
        return m_db.insertRow(QStringLiteral("INSERT INTO ") + table + QLatin1Char('(') + columns.join(QLatin1Char(','))
                                  + QStringLiteral(") VALUES(") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                              params, key);
    }
    // The first row a query returns, by column name (empty map when none).
    QVariantMap row(const QString &sql, const QVariantList &params = {}) const
    {
        QSqlQuery q = m_db.exec(sql, params);
        QVariantMap values;
        if (q.next()) {
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                values.insert(record.fieldName(i), q.value(i));
        }
        return values;
    }
    // The first column of every row, as text joined with commas.
    QString column(const QString &sql, const QVariantList &params = {}) const
    {
        QSqlQuery q = m_db.exec(sql, params);
        QStringList values;
        while (q.next())
            values << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
        return values.join(QLatin1Char(','));
    }
    qint64 count(const QString &table, const QString &where = QString()) const
    {
        return m_db
            .scalar(QStringLiteral("SELECT count(*) FROM ") + table
                    + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .toLongLong();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestServer::ScratchDatabase> m_server; // dropped after the store closed
    Database m_db;
    bool m_keep = false;
    bool m_ok = false;
};

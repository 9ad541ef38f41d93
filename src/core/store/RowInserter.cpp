#include "core/store/RowInserter.h"

#include "core/store/Database.h"
#include "core/store/TableDefs.h"

#include <QSqlError>

RowInserter::RowInserter(const Database &db)
    : m_open(db.isOpen()), m_engine(db.engine()), m_connection(db.connection()), m_insert(m_connection)
{
}

RowInserter::~RowInserter()
{
    commitOpen();
}

bool RowInserter::prepare(const QString &table, const QStringList &columns, QString &errorText)
{
    errorText.clear();
    if (!m_open) {
        errorText = QStringLiteral("The database connection is closed.");
        return false;
    }
    const TableDef *def = FindTableDef(table);
    QString names;
    QString marks;
    for (const QString &column : columns) {
        if (!names.isEmpty()) {
            names += QLatin1Char(',');
            marks += QLatin1Char(',');
        }
        names += QLatin1Char('"') + column + QLatin1Char('"');
        marks += SqlDialect::valuePlaceholder(m_engine, def ? def->column(column) : nullptr);
    }
    if (!m_insert.prepare(SqlDialect::statementText(m_engine, QStringLiteral("INSERT INTO ") + table
                                                                  + QStringLiteral(" (") + names + QStringLiteral(") VALUES (")
                                                                  + marks + QLatin1Char(')')))) {
        errorText = EngineMessage(m_insert.lastError(), false);
        return false;
    }
    // Rows inserted inside the caller's transaction are the caller's to commit.
    const QString inside = SqlDialect::insideTransactionStatement(m_engine);
    if (!inside.isEmpty()) {
        QSqlQuery q(m_connection);
        if (q.exec(inside) && q.next() && q.value(0).toBool())
            return true;
    }
    m_inTransaction = m_connection.transaction();
    return true;
}

bool RowInserter::insert(const QVector<QVariant> &values, QString &errorText)
{
    errorText.clear();
    for (int i = 0; i < values.size(); ++i)
        m_insert.bindValue(i, values[i]);
    if (!m_insert.exec()) {
        errorText = EngineMessage(m_insert.lastError(), false);
        return false;
    }
    if (m_inTransaction && ++m_sinceCommit >= kRowsPerCommit) {
        m_sinceCommit = 0;
        if (!commit(errorText))
            return false;
        m_inTransaction = m_connection.transaction();
    }
    return true;
}

bool RowInserter::commit(QString &errorText)
{
    errorText.clear();
    if (commitOpen())
        return true;
    errorText = EngineMessage(m_connection.lastError(), false);
    return false;
}

bool RowInserter::commitOpen()
{
    if (!m_inTransaction)
        return true;
    m_inTransaction = false;
    if (m_connection.commit())
        return true;
    m_connection.rollback();
    return false;
}

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/store/SqlDialect.h"

// The store's tables as data: every table, its columns and their types. The
// schema is created from these definitions.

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
    // The statements that create the table on that engine: the CREATE TABLE
    // itself, its index and the triggers that keep bit and numeric columns in
    // their forms.
    QStringList createStatements(DatabaseEngine engine = DatabaseEngine::SQLite) const;
};

// The nine tables of the store, in the order they are listed, checked and
// created.
const QList<TableDef> &StoreTables();
// The table of that name (letter case ignored), or nullptr.
const TableDef *FindTableDef(const QString &tableName);
// The nine table names in that order.
QStringList StoreTableNames();


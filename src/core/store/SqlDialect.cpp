#include "core/store/SqlDialect.h"

#include "core/store/TableDefs.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {

// Every table and column name of the store by its lower-case form, in the
// spelling it was created with. A name that two tables spell differently
// ("ID" of BabyData, "id" of PPData) is looked up per table instead.
struct StoreNames
{
    QHash<QString, QString> spelling;
    QHash<QString, const TableDef *> tables;
    QSet<QString> spelledPerTable;
};

const StoreNames &storeNames()
{
    static const StoreNames names = [] {
        StoreNames n;
        for (const TableDef &table : StoreTables()) {
            n.spelling.insert(table.tableName().toLower(), table.tableName());
            n.tables.insert(table.tableName().toLower(), &table);
            for (const QString &column : table.columnNames()) {
                const QString key = column.toLower();
                const auto it = n.spelling.constFind(key);
                if (it != n.spelling.constEnd() && it.value() != column)
                    n.spelledPerTable.insert(key);
                else
                    n.spelling.insert(key, column);
            }
        }
        return n;
    }();
    return names;
}

bool isNameCharacter(QChar c)
{
    return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The spelling of a store name a word stands for, or an empty text. A name
// spelled per table takes the spelling of the first table of the statement
// that has it.
QString storeNameOf(const QString &word, const QList<const TableDef *> &statementTables)
{
    const StoreNames &names = storeNames();
    const QString key = word.toLower();
    if (names.spelledPerTable.contains(key)) {
        for (const TableDef *table : statementTables) {
            if (const ColumnDef *column = table->column(key))
                return column->columnName();
        }
    }
    return names.spelling.value(key);
}

// SQLite's rowid is the counter column of the statement's first table that
// has one.
QString counterOf(const QList<const TableDef *> &statementTables)
{
    for (const TableDef *table : statementTables) {
        for (int i = 0; i < table->columnCount; ++i) {
            if (table->columns[i].type == ColumnType::AutoIncrement)
                return table->columns[i].columnName();
        }
    }
    return QString();
}

// The store's tables a statement names, in order.
QList<const TableDef *> tablesNamedIn(const QString &sql)
{
    QList<const TableDef *> tables;
    const auto &known = storeNames().tables;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        if (!isNameCharacter(sql.at(i))) {
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && isNameCharacter(sql.at(j)))
            ++j;
        if (const TableDef *table = known.value(sql.mid(i, j - i).toLower()); table && !tables.contains(table))
            tables << table;
        i = j;
    }
    return tables;
}

// Store names quoted as created; literals and every other word unchanged.
QString quoteStoreNames(const QString &sql)
{
    const QList<const TableDef *> tables = tablesNamedIn(sql);
    QString out;
    out.reserve(sql.size() + sql.size() / 4);
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            // A string literal, '' inside it included.
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && sql.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = qMin(j + 1, n);
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char(']');
            QString name;
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == close) {
                    if (close == QLatin1Char('"') && j + 1 < n && sql.at(j + 1) == close) {
                        name += close;
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += sql.at(j);
                ++j;
            }
            const QString known = storeNameOf(name, tables);
            out += SqlDialect::quoteIdentifier(known.isEmpty() ? name : known);
            i = qMin(j + 1, n);
        } else if (isNameCharacter(c)) {
            int j = i + 1;
            while (j < n && isNameCharacter(sql.at(j)))
                ++j;
            const QString word = sql.mid(i, j - i);
            QString known = storeNameOf(word, tables);
            if (known.isEmpty() && word.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0)
                known = counterOf(tables);
            out += known.isEmpty() ? word : SqlDialect::quoteIdentifier(known);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString sqliteColumn(const ColumnDef &c)
{
    const QString name = SqlDialect::quoteIdentifier(c.columnName());
    switch (c.type) {
    case ColumnType::AutoIncrement:
        return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnType::Integer:
        return name + QStringLiteral(" INTEGER");
    case ColumnType::Decimal:
        return name + QStringLiteral(" NUMERIC");
    case ColumnType::Text:
    case ColumnType::Memo:
        return name + QStringLiteral(" TEXT COLLATE NOCASE");
    case ColumnType::Bit:
        // A NULL stored into a bit column takes the default instead.
        return name + QStringLiteral(" INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0");
    }
    return name;
}

// Amounts are binary floating point numbers as SQLite's NUMERIC keeps them:
// 12.50 stored reads 12.5, 0.3 reads 0.3, in values and in texts built from
// them. Keys and bits are 64 bits wide, as on SQLite.
QString postgreSqlType(const ColumnDef &c)
{
    switch (c.type) {
    case ColumnType::AutoIncrement:
    case ColumnType::Bit:
        return QStringLiteral("bigint");
    case ColumnType::Integer:
        // SQLite keeps a fraction that reaches an INTEGER column (0.3 stays
        // 0.3); numeric does too, and prints whole numbers without a point.
        return QStringLiteral("numeric");
    case ColumnType::Decimal:
        return QStringLiteral("double precision");
    case ColumnType::Text:
    case ColumnType::Memo:
        return QStringLiteral("citext");
    }
    return QString();
}

QString postgreSqlColumn(const ColumnDef &c)
{
    const QString name = SqlDialect::quoteIdentifier(c.columnName()) + QLatin1Char(' ') + postgreSqlType(c);
    switch (c.type) {
    case ColumnType::AutoIncrement:
        return name + QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    case ColumnType::Bit:
        return name + QStringLiteral(" NOT NULL DEFAULT 0");
    default:
        return name;
    }
}

bool hasCounter(const TableDef &table)
{
    for (int i = 0; i < table.columnCount; ++i) {
        if (table.columns[i].type == ColumnType::AutoIncrement)
            return true;
    }
    return false;
}

// The triggers that keep numeric and bit columns in their forms: text that
// is no number becomes NULL, a bit reads 0 or -1. An inserted row is looked
// at whole; an update only in the columns it writes, each by a trigger of its
// own, so that writing one column of a million rows (checking them all)
// neither runs nor tests the others' mending.
QStringList sqliteMendingTriggers(const TableDef &table)
{
    const QString name = SqlDialect::quoteIdentifier(table.tableName());
    QStringList insertWhen; // conditions under which an inserted row needs mending
    QStringList insertSet;  // the mending assignments
    QStringList statements;
    for (int i = 0; i < table.columnCount; ++i) {
        const ColumnDef &c = table.columns[i];
        const QString column = SqlDialect::quoteIdentifier(c.columnName());
        QString when, set;
        if (c.isNumeric()) {
            // Text left in a numeric column after affinity conversion is not a number.
            when = QStringLiteral("typeof(NEW.%1)='text'").arg(column);
            set = QStringLiteral("%1=iif(typeof(%1)='text',NULL,%1)").arg(column);
        } else if (c.type == ColumnType::Bit) {
            when = QStringLiteral("NEW.%1 NOT IN (0,-1)").arg(column);
            set = QStringLiteral("%1=iif(%1=0,0,-1)").arg(column);
        } else {
            continue;
        }
        insertWhen << when;
        insertSet << set;
        statements << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN %4 BEGIN "
                                     "UPDATE %3 SET %5 WHERE rowid=NEW.rowid; END")
                          .arg(SqlDialect::quoteIdentifier(table.tableName() + QStringLiteral("_mend_") + c.columnName()),
                               column, name, when, set);
    }
    if (!insertWhen.isEmpty()) {
        statements.prepend(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN %3 BEGIN "
                                          "UPDATE %2 SET %4 WHERE rowid=NEW.rowid; END")
                               .arg(SqlDialect::quoteIdentifier(table.tableName() + QStringLiteral("_mend_insert")),
                                    name, insertWhen.join(QStringLiteral(" OR ")),
                                    insertSet.join(QStringLiteral(", "))));
    }
    return statements;
}

QStringList sqliteTableStatements(const TableDef &table)
{
    const QString name = table.tableName();
    QStringList definitions;
    for (int i = 0; i < table.columnCount; ++i)
        definitions << sqliteColumn(table.columns[i]);
    // A key that is not a counter (DataType.viewCode) is the table's first column.
    const QString primaryKey = hasCounter(table)
        ? QString()
        : QStringLiteral(",PRIMARY KEY(%1)").arg(SqlDialect::quoteIdentifier(table.columns[0].columnName()));

    QStringList statements;
    statements << QStringLiteral("CREATE TABLE %1(%2%3)")
                      .arg(SqlDialect::quoteIdentifier(name), definitions.join(QStringLiteral(", ")), primaryKey);
    // Listing rows are read, counted and converted per category.
    if (table.column(QStringLiteral("cID")) && table.column(QStringLiteral("选择"))) {
        statements << QStringLiteral("CREATE INDEX %1 ON %2(\"cID\")")
                          .arg(SqlDialect::quoteIdentifier(name + QStringLiteral("_cID")),
                               SqlDialect::quoteIdentifier(name));
    }
    statements << sqliteMendingTriggers(table);
    return statements;
}

QStringList postgreSqlTableStatements(const TableDef &table)
{
    const QString name = table.tableName();
    QStringList definitions;
    QStringList bitMending;
    for (int i = 0; i < table.columnCount; ++i) {
        const ColumnDef &c = table.columns[i];
        definitions << postgreSqlColumn(c);
        if (c.type == ColumnType::Bit) {
            // NULL takes the default, any other non-zero value reads -1.
            bitMending << QStringLiteral("NEW.%1 := CASE WHEN NEW.%1 IS NULL OR NEW.%1 = 0 THEN 0 ELSE -1 END;")
                              .arg(SqlDialect::quoteIdentifier(c.columnName()));
        }
    }
    const QString primaryKey = hasCounter(table)
        ? QString()
        : QStringLiteral(",PRIMARY KEY(%1)").arg(SqlDialect::quoteIdentifier(table.columns[0].columnName()));

    QStringList statements;
    statements << QStringLiteral("CREATE TABLE %1(%2%3)")
                      .arg(SqlDialect::quoteIdentifier(name), definitions.join(QStringLiteral(", ")), primaryKey);
    if (table.column(QStringLiteral("cID")) && table.column(QStringLiteral("选择"))) {
        statements << QStringLiteral("CREATE INDEX %1 ON %2(\"cID\")")
                          .arg(SqlDialect::quoteIdentifier(name + QStringLiteral("_cID")),
                               SqlDialect::quoteIdentifier(name));
    }
    QString counter;
    for (int i = 0; i < table.columnCount; ++i) {
        if (table.columns[i].type == ColumnType::AutoIncrement)
            counter = table.columns[i].columnName();
    }
    if (!counter.isEmpty()) {
        // A row inserted with a key of its own (a copy, a migration) moves
        // the counter past it: every later row gets a larger key, as SQLite's
        // AUTOINCREMENT does. The counter's last value (NULL before its
        // first) is read by a function, not a query: the condition runs for
        // every row, and a query would cost the row a statement.
        const QString sequence = SqlDialect::quoteIdentifier(name + QLatin1Char('_') + counter + QStringLiteral("_seq"));
        const QString key = SqlDialect::quoteIdentifier(counter);
        bitMending << QStringLiteral("IF NEW.%1 > coalesce(pg_sequence_last_value('%2'::regclass), 0) THEN "
                                     "PERFORM setval('%2'::regclass, NEW.%1); END IF;")
                          .arg(key, QString(sequence).replace(QLatin1Char('\''), QStringLiteral("''")));
    }
    if (!bitMending.isEmpty()) {
        const QString function = SqlDialect::quoteIdentifier(name + QStringLiteral("_mend"));
        statements << QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                                     "$fm$ BEGIN %2 RETURN NEW; END $fm$")
                          .arg(function, bitMending.join(QLatin1Char(' ')));
        statements << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT OR UPDATE ON %2 "
                                     "FOR EACH ROW EXECUTE FUNCTION %3()")
                          .arg(SqlDialect::quoteIdentifier(name + QStringLiteral("_mend")),
                               SqlDialect::quoteIdentifier(name), function);
    }
    return statements;
}

// An INSERT of the rows of source (VALUES or a SELECT) that replaces a row
// of the same key.
QString replacingInsert(DatabaseEngine engine, const QString &table, const QStringList &columns,
                        const QStringList &keyColumns, const QString &source)
{
    const QString insert = QStringLiteral("INTO ") + table + QLatin1Char('(') + columns.join(QStringLiteral(", "))
        + QStringLiteral(") ") + source;
    if (engine == DatabaseEngine::SQLite)
        return QStringLiteral("INSERT OR REPLACE ") + insert;
    QStringList updates;
    for (const QString &column : columns) {
        if (!keyColumns.contains(column))
            updates << column + QStringLiteral("=EXCLUDED.") + column;
    }
    return QStringLiteral("INSERT ") + insert + QStringLiteral(" ON CONFLICT(") + keyColumns.join(QStringLiteral(", "))
        + (updates.isEmpty() ? QStringLiteral(") DO NOTHING") : QStringLiteral(") DO UPDATE SET ") + updates.join(QStringLiteral(", ")));
}

} // namespace

namespace SqlDialect {

QString statementText(DatabaseEngine engine, const QString &sql)
{
    if (engine == DatabaseEngine::SQLite)
        return sql;
    // The store runs the same few hundred statement texts over and over.
    static QMutex mutex;
    static QHash<QString, QString> translated;
    QMutexLocker locker(&mutex);
    auto it = translated.constFind(sql);
    if (it != translated.constEnd())
        return it.value();
    const QString text = quoteStoreNames(sql);
    if (translated.size() < 4096)
        translated.insert(sql, text);
    return text;
}

QString columnTypeName(DatabaseEngine engine, const ColumnDef &column)
{
    return engine == DatabaseEngine::PostgreSQL ? postgreSqlType(column) : QString();
}

QString quoteIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString tableNamesStatement(DatabaseEngine engine)
{
    if (engine == DatabaseEngine::PostgreSQL) {
        return QStringLiteral("SELECT table_name FROM information_schema.tables "
                              "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'");
    }
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'");
}

QStringList setupStatements(DatabaseEngine engine)
{
    if (engine == DatabaseEngine::SQLite)
        return {};
    return {
        // Text that compares and matches (LIKE) without regard to letter case.
        QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"),
        // iif(condition, then, else) as SQLite has it; a whole number is a
        // condition too (bit columns are tested directly).
        QStringLiteral("CREATE OR REPLACE FUNCTION iif(boolean, anycompatible, anycompatible) "
                       "RETURNS anycompatible LANGUAGE sql IMMUTABLE "
                       "AS 'SELECT CASE WHEN $1 THEN $2 ELSE $3 END'"),
        QStringLiteral("CREATE OR REPLACE FUNCTION iif(bigint, anycompatible, anycompatible) "
                       "RETURNS anycompatible LANGUAGE sql IMMUTABLE "
                       "AS 'SELECT CASE WHEN $1 <> 0 THEN $2 ELSE $3 END'"),
        // A value on its way into a numeric column: a number stays, a text
        // becomes its number, or NULL when
        // it is not one (as SQLite's affinity and the store's triggers do).
        // No question mark in statement texts: the driver reads it as a
        // placeholder.
        QStringLiteral("CREATE OR REPLACE FUNCTION ferrymark_number(text) "
                       "RETURNS double precision LANGUAGE sql IMMUTABLE AS "
                       "$fm$ SELECT CASE WHEN $1 ~ '^\\s*[-+]{0,1}([0-9]+\\.{0,1}[0-9]*|\\.[0-9]+)([eE][-+]{0,1}[0-9]+){0,1}\\s*$' "
                       "THEN $1::double precision END $fm$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION ferrymark_number(double precision) "
                       "RETURNS double precision LANGUAGE sql IMMUTABLE AS 'SELECT $1'"),
        QStringLiteral("CREATE OR REPLACE FUNCTION ferrymark_number(numeric) "
                       "RETURNS numeric LANGUAGE sql IMMUTABLE AS 'SELECT $1'"),
        QStringLiteral("CREATE OR REPLACE FUNCTION ferrymark_number(bigint) "
                       "RETURNS bigint LANGUAGE sql IMMUTABLE AS 'SELECT $1'"),
    };
}

QStringList fileStoreStatements(DatabaseEngine engine)
{
    if (engine == DatabaseEngine::SQLite)
        return {};
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"StoredPicture\"(\"Name\" citext PRIMARY KEY, "
                       "\"Bytes\" bytea NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"StoredDescription\"(\"Path\" citext PRIMARY KEY, "
                       "\"Bytes\" bytea NOT NULL)"),
    };
}

QStringList createTableStatements(DatabaseEngine engine, const TableDef &table)
{
    return engine == DatabaseEngine::PostgreSQL ? postgreSqlTableStatements(table) : sqliteTableStatements(table);
}

QStringList mendingTriggerStatements(DatabaseEngine engine, const TableDef &table)
{
    return engine == DatabaseEngine::SQLite ? sqliteMendingTriggers(table) : QStringList();
}

QString valuePlaceholder(DatabaseEngine engine, const ColumnDef *column)
{
    if (engine == DatabaseEngine::PostgreSQL && column && column->isNumeric())
        return QStringLiteral("ferrymark_number(?)");
    return QStringLiteral("?");
}

QString storeLockStatement(DatabaseEngine engine, bool lock)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    // The key is the store's own number (the file kind "FMSK").
    return lock ? QStringLiteral("SELECT pg_advisory_lock(1179472715)")
                : QStringLiteral("SELECT pg_advisory_unlock(1179472715)");
}

QString insertOrReplace(DatabaseEngine engine, const QString &table, const QStringList &columns,
                        const QStringList &keyColumns, const QString &values)
{
    return replacingInsert(engine, table, columns, keyColumns, QStringLiteral("VALUES(") + values + QLatin1Char(')'));
}

QString insertOrReplaceSelect(DatabaseEngine engine, const QString &table, const QStringList &columns,
                              const QStringList &keyColumns, const QString &select)
{
    return replacingInsert(engine, table, columns, keyColumns, select);
}

QString insertOrIgnore(DatabaseEngine engine, const QString &table, const QStringList &columns,
                       const QStringList &keyColumns, const QString &values)
{
    const QString insert = QStringLiteral("INTO ") + table + QLatin1Char('(') + columns.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES(") + values + QLatin1Char(')');
    if (engine == DatabaseEngine::SQLite)
        return QStringLiteral("INSERT OR IGNORE ") + insert;
    return QStringLiteral("INSERT ") + insert + QStringLiteral(" ON CONFLICT(") + keyColumns.join(QStringLiteral(", "))
        + QStringLiteral(") DO NOTHING");
}

QString insideTransactionStatement(DatabaseEngine engine)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    // Outside a transaction block each statement is its own transaction.
    return QStringLiteral("SELECT now() <> statement_timestamp()");
}

QString numberFrom(DatabaseEngine engine, const QString &expression)
{
    if (engine == DatabaseEngine::PostgreSQL)
        return QStringLiteral("ferrymark_number(") + expression + QLatin1Char(')');
    return expression;
}

QString insertReturningKey(DatabaseEngine engine, const QString &insertSql, const QString &keyColumn)
{
    if (engine == DatabaseEngine::PostgreSQL)
        return insertSql + QStringLiteral(" RETURNING ") + quoteIdentifier(keyColumn);
    return insertSql;
}

QString temporaryTableCountStatement(DatabaseEngine engine)
{
    if (engine == DatabaseEngine::SQLite)
        return QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type='table' AND name=?");
    // pg_my_temp_schema() is 0 until the session's first temporary table.
    return QStringLiteral("SELECT count(*) FROM pg_class WHERE relnamespace=pg_my_temp_schema() AND relname=?");
}

QString runLockStatement(DatabaseEngine engine, bool wholeStore, bool take)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    // The store's number with a second key of its own: the lock that guards
    // making the tables (storeLockStatement) stays apart from it.
    const QString key = QStringLiteral("(1179472715, 2)");
    if (take)
        return (wholeStore ? QStringLiteral("SELECT pg_try_advisory_lock") : QStringLiteral("SELECT pg_try_advisory_lock_shared")) + key;
    return (wholeStore ? QStringLiteral("SELECT pg_advisory_unlock") : QStringLiteral("SELECT pg_advisory_unlock_shared")) + key;
}

QString pendingCategoryLockStatement(DatabaseEngine engine, bool take)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    // Keys of two numbers: the store's number + 1, then the category id.
    return take ? QStringLiteral("SELECT pg_advisory_lock(1179472716, CAST(? AS integer))")
                : QStringLiteral("SELECT pg_advisory_unlock(1179472716, CAST(? AS integer))");
}

QString pendingCategoriesOfOthersStatement(DatabaseEngine engine)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    // The holder's process is read by name from the row: the bare column name
    // would be taken for the store's column pID.
    return QStringLiteral("SELECT objid FROM pg_locks l WHERE locktype='advisory' AND classid=1179472716 "
                          "AND objsubid=2 AND granted AND CAST(to_jsonb(l)->>'pid' AS integer)<>pg_backend_pid()");
}

QString changeNoticeChannel(DatabaseEngine engine)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    return QStringLiteral("ferrymark_categories");
}

QString changeNoticeStatement(DatabaseEngine engine)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    return QStringLiteral("SELECT pg_notify('ferrymark_categories', CAST(? AS text))");
}

QString runRecordLockStatement(DatabaseEngine engine)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    return QStringLiteral("SELECT pg_advisory_xact_lock(1179472715, 3)");
}

QString declareCursorStatement(DatabaseEngine engine, const QString &cursor, const QString &select)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    return QStringLiteral("DECLARE ") + cursor + QStringLiteral(" NO SCROLL CURSOR FOR ") + select;
}

QString fetchCursorStatement(DatabaseEngine engine, const QString &cursor, int rows)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    return QStringLiteral("FETCH FORWARD ") + QString::number(rows) + QStringLiteral(" FROM ") + cursor;
}

QString closeCursorStatement(DatabaseEngine engine, const QString &cursor)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    return QStringLiteral("CLOSE ") + cursor;
}

QString snapshotTransactionStatement(DatabaseEngine engine)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    return QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
}

QString exportSnapshotStatement(DatabaseEngine engine)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    return QStringLiteral("SELECT pg_export_snapshot()");
}

QStringList sharedSnapshotStatements(DatabaseEngine engine, const QString &snapshotLiteral)
{
    if (engine == DatabaseEngine::SQLite)
        return {};
    return {QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"),
            QStringLiteral("SET TRANSACTION SNAPSHOT ") + snapshotLiteral};
}

QStringList streamingReadSettings(DatabaseEngine engine)
{
    if (engine == DatabaseEngine::SQLite)
        return {};
    return {QStringLiteral("SET jit = off")};
}

QString arrayElement(const QString &text)
{
    QString element = text;
    element.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    element.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + element + QLatin1Char('"');
}

QString arrayValue(DatabaseEngine engine, const QString &literal, const QString &elementType)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    return QStringLiteral("CAST(") + literal + QStringLiteral(" AS ") + elementType + QStringLiteral("[])");
}

QString rowsByKeysStatement(DatabaseEngine engine, const QString &table, const QString &keyColumn,
                            const QString &columns, const QString &keys)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    // LIMIT keeps the lateral lookup a subquery of its own, run per key.
    return QStringLiteral("SELECT k.i, t.* FROM unnest(") + keys + QStringLiteral(") WITH ORDINALITY AS k(v, i)"
                                                                          " CROSS JOIN LATERAL (SELECT ")
        + columns + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + keyColumn
        + QStringLiteral(" = k.v LIMIT 1) AS t");
}

QString rowsOfArraysSource(DatabaseEngine engine, const QString &arrays, const QString &names)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    return QStringLiteral("unnest(") + arrays + QStringLiteral(") AS u(") + names + QLatin1Char(')');
}

QString rowCountSource(DatabaseEngine engine, int rows)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    return QStringLiteral("generate_series(1,") + QString::number(rows) + QLatin1Char(')');
}

QString copyFromClientStatement(DatabaseEngine engine, const QString &table, const QString &columns)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    return QStringLiteral("COPY ") + table + QStringLiteral(" (") + columns + QStringLiteral(") FROM STDIN");
}

QString sameValueOrBothNull(DatabaseEngine engine)
{
    return engine == DatabaseEngine::SQLite ? QStringLiteral(" IS ?") : QStringLiteral(" IS NOT DISTINCT FROM ?");
}

QString analyzeColumnsStatement(DatabaseEngine engine, const QString &table, const QString &columns)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    return QStringLiteral("ANALYZE ") + table + QLatin1Char('(') + columns + QLatin1Char(')');
}

QString replaceEveryMatch(DatabaseEngine engine, const QString &text, const QString &pattern,
                          const QString &replacement)
{
    if (engine == DatabaseEngine::SQLite)
        return QString();
    return QStringLiteral("regexp_replace(") + text + QStringLiteral(",'") + pattern + QStringLiteral("','")
        + replacement + QStringLiteral("','g')");
}

} // namespace SqlDialect

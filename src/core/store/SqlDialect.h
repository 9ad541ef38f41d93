#pragma once

#include <QString>
#include <QStringList>

struct ColumnDef;
struct TableDef;

// The engines the store runs on.
enum class DatabaseEngine { SQLite, PostgreSQL };

// Every difference between the two engines lives here. The store's own
// statements are written once, in the SQLite form (unquoted or bracketed
// names in any letter case, iif(), "||"); statementText() gives the form the
// engine runs. Elsewhere the store asks which engine it talks to only for
// what to do (files in folders or in tables, a lock file or a server lock),
// never for how a statement is written.
namespace SqlDialect {

// The statement as the engine runs it. SQLite: unchanged. PostgreSQL: every
// table and column name of the store, bare, bracketed ([7天免邮包退]) or
// quoted in another letter case, becomes the quoted name as created, so that
// names match without regard to case as on SQLite; string literals and
// other words are left alone. iif() is a function of the store there.
QString statementText(DatabaseEngine engine, const QString &sql);

// The type a column of the store has on the engine (PostgreSQL: "citext",
// "numeric", ...; empty on SQLite).
QString columnTypeName(DatabaseEngine engine, const ColumnDef &column);

// "name" with inner double quotes doubled.
QString quoteIdentifier(const QString &name);

// A statement whose rows are the names of the store's tables (any case).
QString tableNamesStatement(DatabaseEngine engine);

// The statements that prepare a new, empty database before its first table:
// on PostgreSQL the case-insensitive text type and the store's functions.
QStringList setupStatements(DatabaseEngine engine);

// The statements that make the tables holding the picture and description
// stores' files, when missing. PostgreSQL only (a file store keeps them in
// the data folder's images/ and desc/): "StoredPicture" holds a picture by
// its store name ("abc.jpg"), "StoredDescription" a description file's bytes
// by the path listing rows store ("desc/{...}.htm").
QStringList fileStoreStatements(DatabaseEngine engine);

// The statements that create a table with its index and the rules that keep
// bit and numeric columns in their forms.
QStringList createTableStatements(DatabaseEngine engine, const TableDef &table);

// The triggers among createTableStatements that keep a table's numeric and
// bit columns in their forms, each named "<table>_mend_..." (none on
// PostgreSQL, where one row function of the table does that).
QStringList mendingTriggerStatements(DatabaseEngine engine, const TableDef &table);

// The placeholder of a value bound for that column in an INSERT: on
// PostgreSQL a text that is not a number becomes NULL on its way into a
// numeric column, as the SQLite triggers do after the insert.
QString valuePlaceholder(DatabaseEngine engine, const ColumnDef *column);

// An expression whose value goes into a numeric column: on PostgreSQL a
// text becomes its number or NULL, as SQLite's column affinity and the
// store's triggers make it (INSERT ... SELECT from a text column).
QString numberFrom(DatabaseEngine engine, const QString &expression);

// An INSERT of one row that replaces (replace) or leaves (ignore) a row of
// the same key: "INSERT OR REPLACE/IGNORE" on SQLite, ON CONFLICT on
// PostgreSQL. values: the text inside VALUES( ).
QString insertOrReplace(DatabaseEngine engine, const QString &table, const QStringList &columns,
                        const QStringList &keyColumns, const QString &values);
QString insertOrIgnore(DatabaseEngine engine, const QString &table, const QStringList &columns,
                       const QStringList &keyColumns, const QString &values);
// insertOrReplace of the rows of a SELECT, whose keys must differ.
QString insertOrReplaceSelect(DatabaseEngine engine, const QString &table, const QStringList &columns,
                              const QStringList &keyColumns, const QString &select);

// A query whose one value is true when the connection is inside a
// transaction a caller began; empty on SQLite, where beginning a second one
// fails by itself. (PostgreSQL only warns, and the inner COMMIT would end
// the outer transaction.)
QString insideTransactionStatement(DatabaseEngine engine);

// Takes (lock) or gives back the store-wide lock of a run that needs the
// whole store to itself. PostgreSQL only: an advisory lock of the session;
// SQLite runs use the data folder's lock file instead.
QString storeLockStatement(DatabaseEngine engine, bool lock);

// An INSERT made to hand back the key of its new row as its one result
// column: RETURNING on PostgreSQL; on SQLite the statement is unchanged and
// the key comes from the driver.
QString insertReturningKey(DatabaseEngine engine, const QString &insertSql, const QString &keyColumn);

// A query whose one value counts the connection's temporary tables of the
// name bound to its one placeholder (0 or 1).
QString temporaryTableCountStatement(DatabaseEngine engine);

// Takes or gives back the lock of a run: shared by the runs that may go on
// side by side (imports, exports, edits), exclusive for a run that needs the
// whole store (undo of the last import, restore, migration). PostgreSQL
// only: an advisory lock of the session whose value is true when taken
// (try) or given back; SQLite runs use the data folder's lock file instead.
QString runLockStatement(DatabaseEngine engine, bool wholeStore, bool take);

// The lock a session holds on the root category of a folder query whose
// hidden categories wait for their import (PostgreSQL only; empty on SQLite):
// take or give back the lock of the category id bound to the one
// placeholder.
QString pendingCategoryLockStatement(DatabaseEngine engine, bool take);
// A query whose rows are the category ids other sessions hold that lock on
// (PostgreSQL only; empty on SQLite).
QString pendingCategoriesOfOthersStatement(DatabaseEngine engine);

// The channel on which writers announce changed categories, and the
// statement that announces (the ids as text bound to its one placeholder).
// PostgreSQL only (LISTEN/NOTIFY); empty on SQLite.
QString changeNoticeChannel(DatabaseEngine engine);
QString changeNoticeStatement(DatabaseEngine engine);

// Takes the lock under which a run writes its record, until its
// transaction ends (PostgreSQL only; empty on SQLite, whose runs take turns).
QString runRecordLockStatement(DatabaseEngine engine);

// Reading a big result a batch at a time, with the engine producing rows as
// they are fetched: a cursor of the open transaction on PostgreSQL. SQLite
// steps through a result as it is read and needs none (empty there).
QString declareCursorStatement(DatabaseEngine engine, const QString &cursor, const QString &select);
QString fetchCursorStatement(DatabaseEngine engine, const QString &cursor, int rows);
QString closeCursorStatement(DatabaseEngine engine, const QString &cursor);

// One view of the store for a whole transaction, which another connection
// can share: the statement that asks for it (first in the transaction), the
// query whose one value names it, and the statements that begin another
// connection's read-only transaction on it (snapshotLiteral: that name as a
// quoted literal). PostgreSQL only; empty on SQLite.
QString snapshotTransactionStatement(DatabaseEngine engine);
QString exportSnapshotStatement(DatabaseEngine engine);
QStringList sharedSnapshotStatements(DatabaseEngine engine, const QString &snapshotLiteral);
// The settings of a connection that streams one big result (an export's
// COPY): no compiling of the query, which the server plans as costly for
// its description lookups and then spends most of a second compiling.
// PostgreSQL only; empty on SQLite.
QStringList streamingReadSettings(DatabaseEngine engine);

// An element of an array literal ("{a,b}"): the text in double quotes, its
// backslashes and double quotes escaped.
QString arrayElement(const QString &text);
// An array-literal text (a quoted literal of "{...}") as an array value of
// the element type ("bigint", "text", ...). PostgreSQL only. A statement
// holding one is sent as written: statementText would take "text[]" for a
// bracketed name.
QString arrayValue(DatabaseEngine engine, const QString &literal, const QString &elementType);

// A query that looks up each key of an array value (arrayValue) in a table
// by its key column: a row for every key found, its position in the array
// (from 1) and then the columns ("\"Bytes\"") of the table's row. Each key
// is a lookup in the key's index of its own: "= ANY" or a join is planned as
// a scan of the whole table while the table has no statistics yet, as
// during a big import. PostgreSQL only.
QString rowsByKeysStatement(DatabaseEngine engine, const QString &table, const QString &keyColumn,
                            const QString &columns, const QString &keys);

// Rows made of array values (arrayValue), one column each, as the FROM
// source of an INSERT ... SELECT: names are the columns' names in it
// ("c0,c1"). rowCountSource: as many rows without columns. PostgreSQL only.
QString rowsOfArraysSource(DatabaseEngine engine, const QString &arrays, const QString &names);
QString rowCountSource(DatabaseEngine engine, int rows);

// The statement that takes rows in the engine's text copy format from the
// client into these columns (a quoted list) of the table. PostgreSQL only.
QString copyFromClientStatement(DatabaseEngine engine, const QString &table, const QString &columns);

// The comparison that holds when a column equals the value bound to the
// placeholder it ends with, or both are NULL: " IS ?" on SQLite.
QString sameValueOrBothNull(DatabaseEngine engine);

// Fresh statistics on some columns of a table, for the planner of the
// statements that follow. PostgreSQL only: SQLite plans these without.
QString analyzeColumnsStatement(DatabaseEngine engine, const QString &table, const QString &columns);

// text with every leftmost non-overlapping match of the regular expression
// replaced (\1 in the replacement: the first group). The pattern and
// replacement hold no single quote. PostgreSQL only.
QString replaceEveryMatch(DatabaseEngine engine, const QString &text, const QString &pattern,
                          const QString &replacement);

} // namespace SqlDialect

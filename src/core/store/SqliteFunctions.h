#pragma once

#include <QSqlDatabase>

struct sqlite3;

// The SQLite library's own handle of an open SQLite connection (the
// driver's), null for any other connection.
sqlite3 *SqliteConnectionHandle(const QSqlDatabase &connection);

// The program's own SQL functions on a SQLite connection of the store, so
// that a statement can do in one pass what would otherwise read every row
// out and write it back:
//   ferrymark_picture_types_to4(text)  PictureTypesTo4 of a 新图片 text
//   ferrymark_picture_types_to5(text)  PictureTypesTo5
// Both give NULL for NULL and any value that is not text unchanged.
//   ferrymark_contains(value, text)    1 when the value, read as text,
//                                      holds the text, ASCII letters of
//                                      either case alike (as LIKE '%text%'
//                                      with its wildcards taken as plain
//                                      characters); NULL when either is NULL
// False when the connection is not an open SQLite one.
bool RegisterSqliteFunctions(const QSqlDatabase &connection);

#pragma once

#include <QList>
#include <QString>

#include "core/store/Listings.h"
#include "core/store/SqlDialect.h"

class Database;

// One column of a conversion between the general table and a dialect table:
// the target column and the SQL expression over the source row that
// computes it (coded values mapped by iif, pictures joined into a list).
struct ConversionColumn
{
    QString target;
    QString expression;
};

// The column map the conversions use from sourceTable to targetTable:
// BabyData or PPData to BaseData, and BaseData to BabyData or PPData. Empty
// for any other pair. Table names ignore letter case.
QList<ConversionColumn> ConversionColumns(const QString &sourceTable, const QString &targetTable);

// Conversion of listings between the layout tables, through the general table
// BaseData, by set-based statements. Every operation clears errorText on
// entry, sets it on failure and returns whether it succeeded. Nothing runs in
// a transaction unless said: a failure stops at the failing statement and the
// statements before it stay in force. An empty category list is refused.

// Rebuilds the general rows of the listed categories from the table of the
// data kind (KindTaobao4 BabyData, KindPaipai PPData) and links every row of that table in those
// categories (its bID) to the general row built from it. General rows that are
// linked to a row of that table are replaced; general rows built from another
// table are kept. Any other kind changes nothing.
bool ConvertToGeneral(const Database &db, DataKind kind, const QList<int> &categoryIds, QString &errorText);

// Adds to BabyData (the two Taobao kinds) or PPData (Paipai) one row per general row
// of the category, carrying the general row's bID. Any other kind does nothing
// and succeeds.
bool ConvertFromGeneral(const Database &db, DataKind kind, int categoryId, QString &errorText);

// Moves the staging rows (BabyNewData) of the listed categories into BabyData
// with 4.x codes and picture types, then empties the staging table. On
// failure errorText is the text of the statement that failed.
bool ConvertTaobao5To4(const Database &db, const QList<int> &categoryIds, QString &errorText);

// Copies the BabyData rows of the category into the staging table with 5.x
// codes and picture types. The staging table is not emptied first.
bool ConvertTaobao4To5(const Database &db, int categoryId, QString &errorText);
// The categories that hold BabyData rows, in id order.
bool CategoriesWithTaobaoRows(const Database &db, QList<int> &categoryIds, QString &errorText);

// Deletes every row of the staging table.
bool ClearTaobao5Staging(const Database &db, QString &errorText);

// The picture type digits of a 新图片 text rewritten from 5.x (types 1, 2) to
// 4.x (types 0, 1), and back. Other types keep their digit.
QString PictureTypesTo4(const QString &pictures);
QString PictureTypesTo5(const QString &pictures);

// The expression that makes a column of the 5.x staging table from a row of
// BabyData, as ConvertTaobao4To5 stages it (a statement in the store's own
// form, for Database::statementText).
QString Taobao5ColumnFromTaobao4(DatabaseEngine engine, const QString &column);

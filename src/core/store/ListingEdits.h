#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class Database;

// Edits of single fields of listing rows, carried to the listing's other
// rows so that every later export writes the edited value.
//
// An edit of a row of a dialect table (BabyData, PPData) is written to that
// row, then to the general row it is linked to by bID, through the same
// column and value maps the conversions use (a Taobao 新旧程度 of 1 becomes
// "二手" there), and from the general row on to the listing's rows in the
// other dialect tables. An edit of a general row (BaseData) goes on to both
// dialect tables. Only target columns whose expression reads an edited
// column are recomputed; every other column stays as it is.
//
// Pictures. Taobao rows list their pictures in 新图片 while the general
// format has the picture columns 图片1..图片5. An edit of 新图片 refills the
// Taobao row's own 图片1..图片5 with its first five main pictures (type 0),
// as the reader does, and those travel on. A general picture edit reaching a
// Taobao row rebuilds the main entries of its 新图片 from 图片1..图片5 as the
// conversion builds them, and keeps every entry of another picture type
// after them, so that extra pictures of an imported listing are not lost.

// One field of one row: the row is found by its table's own key (BaseData
// bID, BabyData ID, PPData pID).
struct ListingFieldEdit
{
    QString table;
    QVariant rowKey;
    QString column;
    QVariant value;
};

// The key column of an editable listing table (empty for any other table).
QString ListingEditKeyColumn(const QString &table);

// Writes the edits in order, all in one transaction, each carried on as said
// above. On failure nothing is changed and errorText holds the engine's
// message (or names the table or column that cannot be edited).
bool ApplyListingEdits(const Database &db, const QList<ListingFieldEdit> &edits, QString &errorText);

// Per listing table, the columns that the edits may change there: the
// edited columns and every column the maps reach from them.
QHash<QString, QStringList> ColumnsReachedByEdits(const QList<ListingFieldEdit> &edits);

// The listing ids (bID) of the edited rows, each once; rows without one are
// left out.
bool ListingIdsOfEdits(const Database &db, const QList<ListingFieldEdit> &edits, QList<int> &listingIds,
                       QString &errorText);

// For the store's own code (throws StoreError): recomputes the general
// columns named from BaseData into the linked rows of BabyData and PPData
// (except the table skipped) for the listings whose bID matches
// bidCondition, an SQL condition over bID with its bound values. Returns
// nothing; set-based per table, except 新图片, which is merged row by row.
void PropagateGeneralColumns(const Database &db, const QStringList &generalColumns, const QString &bidCondition,
                             const QVariantList &params, const QString &skippedTable = QString());

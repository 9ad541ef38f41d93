#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/util/DataKind.h"

class Database;

// View codes held in Category.viewCode (the tID column).
enum ViewCode : int { ViewGeneral = 1, ViewTaobao = 2, ViewPaipai = 3 };

// The items of the export format box, in its order (its index is saved).
enum ExportFormat : int { FormatTaobao4 = 0, FormatTaobao5 = 1, FormatPaipai = 2, FormatGeneral = 3 };

// Which rows of a category an export takes.
enum RowRange : int { AllRows = 0, CheckedRows = 1 };

// Modes of SetSelection.
enum SelectionMode : int { SelectCheck = 0, SelectInvert = 1, SelectUncheck = 2 };

// Stored numbers as enumerators (DataKindOfStored is in DataKind.h). A tID
// value keeps its number, known or not, so the tree shows what is stored; an
// export format outside the box's items becomes the fallback.
ViewCode ViewCodeOfStored(int stored);
ExportFormat ExportFormatOfStored(int stored, ExportFormat fallback = FormatTaobao4);

// The listing tables that selection and deletion act on, in the order they
// are changed: BaseData, BabyData, PPData, YAData. The staging table
// BabyNewData is not one of them.
const QStringList &ListingTables();

// Table, key column and title column of a data kind. Unknown kinds answer
// for the Youa table.
QString TableNameOfKind(DataKind kind);
QString KeyColumnOfKind(DataKind kind);
QString NameColumnOfKind(DataKind kind);

// Data kind of a category's view code: general -> general, Taobao -> 4.x,
// Paipai -> Paipai, other -> Youa.
DataKind KindOfViewCode(ViewCode viewCode);
// Data kind of an item of the export format box: 4.x, 5.x, Paipai, and the
// general kind for the general format or any other value.
DataKind KindOfExportFormat(ExportFormat format);

// The select list ("select col,col,...") of a data kind, in the column order
// of its file layout. The import list (forExport false) of the two Taobao
// kinds ends with the store's picture columns 图片1..图片5; the export list
// drops them, and for 4.x also drops 闪电发货.
QString ColumnListOfKind(DataKind kind, bool forExport);

// Whether the table of the kind holds rows of the category (the 5.x kind is
// asked of BabyData).
bool HasListings(const Database &db, DataKind kind, int categoryId, bool &hasRows, QString &errorText);

// Unchecks every row of the category in the four listing tables.
bool ClearSelection(const Database &db, int categoryId, QString &errorText);
// Checks, inverts or unchecks the listings with those ids (BaseData.bID
// values) in all four listing tables.
bool SetSelection(const Database &db, const QList<int> &listingIds, SelectionMode mode, QString &errorText);
// The same for the listings of every row a grid shows: fromWhere is its
// statement's "FROM <table> WHERE ..." and values the values it binds; the
// listing ids are the bID column of those rows. One statement per table,
// whatever the number of rows. rowsFound is false (and nothing changes)
// when the statement has no rows; a row without a listing id refuses the
// whole command, as an id list holding an empty id does.
bool SetSelectionOfRows(const Database &db, const QString &fromWhere, const QVariantList &values,
                        SelectionMode mode, bool &rowsFound, QString &errorText);
// Deletes the listings with those ids from all four listing tables.
bool DeleteListings(const Database &db, const QList<int> &listingIds, QString &errorText);

// The rows an export of the kind writes: those of the category (every
// visible category for 0), only the checked ones with CheckedRows. Their
// count, and the query that reads them (ExportRowReader runs it), its
// columns ColumnListOfKind's export list. The 5.x rows are the 4.x rows
// staged in 5.x form, one for one: they are counted in the 4.x table.
// columns replaces the column list, source the kind's table.
bool CountExportRows(const Database &db, DataKind kind, int categoryId, RowRange range, int &count,
                     QString &errorText);
QString ExportRowsStatement(DataKind kind, int categoryId, RowRange range, const QString &columns = QString(),
                            const QString &source = QString());

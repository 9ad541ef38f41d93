#pragma once

#include <QString>
#include <QStringList>

class Database;

// Data kinds: the code of a listing layout and its table.
enum DataKind {
    KindGeneral = 0, // BaseData
    KindTaobao4 = 1, // BabyData
    KindTaobao5 = 2, // BabyNewData (staging; 5.x rows are kept in BabyData)
    KindPaipai = 3,  // PPData
    KindYoua = 4,    // YAData
};

// View codes held in Category.viewCode.
enum ViewCode { ViewGeneral = 1, ViewTaobao = 2, ViewPaipai = 3 };

// Modes of SetSelection.
enum SelectionMode { SelectCheck = 0, SelectInvert = 1, SelectUncheck = 2 };

// The listing tables that selection and deletion act on, in the order they
// are changed: BaseData, BabyData, PPData, YAData. The staging table
// BabyNewData is not one of them.
const QStringList &ListingTables();

// Table, key column and title column of a data kind. Unknown kinds answer
// for the Youa table.
QString TableNameOfKind(int kind);
QString KeyColumnOfKind(int kind);
QString NameColumnOfKind(int kind);

// Data kind of a category's view code: 1 -> 0, 2 -> 1, 3 -> 3, other -> 4.
int KindOfViewCode(int viewCode);
// Data kind of an item of the export format box: 0 -> 1, 1 -> 2, 2 -> 3,
// other -> 0.
int KindOfExportFormat(int formatIndex);

// The select list ("select col,col,...") of a data kind, in the column order
// of its file layout. The import list (forExport false) of the two Taobao
// kinds ends with the store's picture columns 图片1..图片5; the export list
// drops them, and for 4.x also drops 闪电发货.
QString ColumnListOfKind(int kind, bool forExport);

// Whether the table of the kind holds rows of the category (kind 2 is asked
// of BabyData). Throws StoreError.
bool HasListings(const Database &dm, int kind, int categoryId);

// Unchecks every row of the category in the four listing tables.
bool ClearSelection(const Database &dm, int categoryId, QString &errorText);
// Checks (mode 0), inverts (1) or unchecks (2) the listings with those ids
// (a comma-separated list of BaseData.bID values) in all four listing tables.
bool SetSelection(const Database &dm, const QString &listingIds, int mode, QString &errorText);
// Deletes the listings with those ids from all four listing tables.
bool DeleteListings(const Database &dm, const QString &listingIds, QString &errorText);

// Appends a row to the import job list (ImFile) or export job list (ExFile).
bool AddImportJob(const Database &dm, const QString &filePath, const QString &pictureFolder,
                  const QString &categoryName, const QString &parentName, int categoryId,
                  bool withPictures, QString &errorText);
bool AddExportJob(const Database &dm, const QString &filePath, const QString &pictureFolder,
                  const QString &categoryName, const QString &parentName, int categoryId,
                  bool withPictures, QString &errorText);
// Empties the import or export job list.
bool ClearImportJobs(const Database &dm, QString &errorText);
bool ClearExportJobs(const Database &dm, QString &errorText);

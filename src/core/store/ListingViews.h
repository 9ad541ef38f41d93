#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class Database;
class SqlGridModel;

// The three listing grids of the main window and the queries behind them
// (Database::generalModel general, taobaoModel Taobao 4.x, paipaiModel Paipai).

// Which grids a call works on.
enum ListingGridSelector { AllListingGrids = 0, GeneralGrid = 1, TaobaoGrid = 2, PaipaiGrid = 3 };

// View codes (Category.viewCode): 1 general, 2 Taobao, 3 Paipai.
// The columns a view shows, in order.
QStringList ListingViewColumns(int viewCode);
// The columns of a view the user may edit besides the check column 选择.
QStringList EditableListingColumns(int viewCode);
// The name column of a view (its footer shows the row count under it).
QString ListingTitleColumn(int viewCode);
// The model of a view code's grid (nullptr for any other code).
SqlGridModel *ListingModelOfView(const Database &dm, int viewCode);

// Gives the three grid models their tables, column orders, keys and editable
// columns. Database's constructor calls it.
void ConfigureListingModels(Database &dm);

// Reopens the selected grids on a category (id as text) and moves each to the
// first row whose key equals locateValue. Throws StoreError.
void OpenListingViews(const Database &dm, const QString &categoryId, const QVariant &locateValue, int selector);
// Runs the selected grids' statements again (opens those that are closed) and
// moves each to the row whose key equals locateValue. Throws StoreError.
void RefreshListingViews(const Database &dm, const QVariant &locateValue, int selector);
// Filters all three grids to rows whose title or 商家编码 contains text
// (empty: every row); takes effect with the next open or refresh.
void SetListingQuickFilter(const Database &dm, const QString &text);

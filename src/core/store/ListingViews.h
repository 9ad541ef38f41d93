#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "core/store/Listings.h"

class Database;
class SqlGridModel;

// The three listing grids of the main window and the queries behind them.

// Which grids a call works on.
enum ListingGridSelector { AllListingGrids = 0, GeneralGrid = 1, TaobaoGrid = 2, PaipaiGrid = 3 };

// The columns a view shows, in order (none for an unknown view).
QStringList ListingViewColumns(ViewCode viewCode);
// The columns of a view the user may edit besides the check column 选择:
// title, price, quantity, 商家编码, 店铺类目, the picture names and the coded
// columns; in the Taobao view also the columns from 闪电发货 on.
QStringList EditableListingColumns(ViewCode viewCode);

// One value of a coded column and what it means ("全新" for a Taobao 新旧程度
// of 0). The meanings are the general format's own values.
struct CodedValue
{
    QVariant code;
    QString meaning;
};
// The values a coded column of a view takes, in the order a list shows them
// (none when the column is not coded).
QList<CodedValue> CodedColumnValues(ViewCode viewCode, const QString &column);
// The name column of a view (its footer shows the row count under it).
QString ListingTitleColumn(ViewCode viewCode);
// The three listing grid models of the main window: general (BaseData),
// Taobao 4.x (BabyData) and Paipai (PPData), each with its table, column
// order, key and editable columns. They close with the database connection.
class ListingModels : public QObject
{
    Q_OBJECT
public:
    explicit ListingModels(const Database &db, QObject *parent = nullptr);
    ~ListingModels() override;

    SqlGridModel &general() const { return *m_models[0]; }
    SqlGridModel &taobao() const { return *m_models[1]; }
    SqlGridModel &paipai() const { return *m_models[2]; }

    // Reopens the selected grids on a category and moves each to
    // the first row whose key equals locateValue. False with errorText at the
    // first grid that fails.
    bool open(int categoryId, const QVariant &locateValue, ListingGridSelector selector,
              QString &errorText);
    // Runs the selected grids' statements again (opens those that are closed)
    // and moves each to the row whose key equals locateValue. False with
    // errorText at the first grid that fails.
    bool refresh(const QVariant &locateValue, ListingGridSelector selector, QString &errorText);
    // Whether open() shows a category's sub-categories' listings too
    // (every category below it); takes effect with the next open.
    void setIncludeSubcategories(bool on) { m_includeSubcategories = on; }
    bool includesSubcategories() const { return m_includeSubcategories; }
    // Filters all three grids to rows whose title or 商家编码 contains text
    // (empty: every row); takes effect with the next open or refresh.
    void setQuickFilter(const QString &text);

private:
    const Database &m_db;
    bool m_includeSubcategories = false;
    std::unique_ptr<SqlGridModel> m_models[3];
};

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;

// One change applied to many listings at once: their price, quantity, title
// and 商家编码. The change is made to the general rows (BaseData) and carried
// on to the listings' Taobao and Paipai rows through the conversion maps,
// all in one transaction, a batch of listings at a time.

// A price change, written as one of
//   =12.5    set the price
//   +5       add an amount
//   -5       subtract an amount (a result below 0 becomes 0)
//   *110%    multiply by a percentage (rounded to the cent, halves up)
// optionally followed by ",round=ENDING": the price becomes the smallest
// price not below the computed one that ends in ENDING. The ending's digits
// after the point are cents (".9" is 0.90, ".99" is 0.99); its digits before
// the point fix that many last digits of the whole amount ("9" ends in 9.00,
// "9.9" in 9.90). So 12.34 with ".9" becomes 12.90, 12.95 becomes 13.90, and
// 12.34 with "9" becomes 19.00. A price that already ends so stays.
// Prices without a value (NULL) are changed only by "=".
struct PriceChange
{
    enum Operation { NoChange, Set, Add, Subtract, Percent };
    Operation operation = NoChange;
    qint64 amountCents = 0; // Set, Add, Subtract
    double percent = 100;   // Percent
    bool rounded = false;
    qint64 endingCents = 0; // the ending's value, in cents
    qint64 endingUnit = 0;  // the ending repeats every endingUnit cents
};

// Reads a price change; false with a text that says what is wrong.
bool ParsePriceChange(const QString &spec, PriceChange &change, QString &errorText);
// The new price (in cents) of a price in cents.
qint64 ChangedPriceCents(const PriceChange &change, qint64 cents);
// A price in cents as the store shows it: "12.9", "13", "0.05".
QString PriceText(qint64 cents);

struct BulkChange
{
    PriceChange price;
    bool setQuantity = false;
    int quantity = 0;
    QString titlePrefix;
    QString titleSuffix;
    QString findText; // replaced by replaceText in titles (when not empty)
    QString replaceText;
    QString codePrefix; // put before 商家编码

    bool isEmpty() const;
    // The general columns the change writes.
    QStringList generalColumns() const;
};

// A listing's values that a bulk change reads and writes.
struct BulkRow
{
    int listingId = 0;
    QVariant title;    // 商品名称
    QVariant price;    // 商品价格
    QVariant quantity; // 商品数量
    QVariant code;     // 商家编码
};

// The row as the change leaves it. Titles are changed in this order: find
// and replace, then prefix, then suffix. An empty title or code takes its
// prefix and suffix.
BulkRow ApplyBulkChange(const BulkChange &change, const BulkRow &row);

// Which listings a bulk change works on: the general rows of the categories
// (only those ticked in the view's table checkedTable when checkedOnly), or,
// with byListingIds, exactly the listings listed.
struct BulkEditTarget
{
    QList<int> categoryIds;
    bool checkedOnly = false;
    QString checkedTable = QStringLiteral("BaseData");
    bool byListingIds = false;
    QList<int> listingIds;
};

struct BulkPreviewRow
{
    BulkRow before;
    BulkRow after;
};

// Every function below clears errorText on entry and returns false with the
// engine's message when the store fails.

// The first rows of the target in listing order, before and after the
// change; nothing is written.
bool PreviewBulkEdit(const Database &db, const BulkEditTarget &target, const BulkChange &change, int limit,
                     QList<BulkPreviewRow> &rows, QString &errorText);
// The listing ids of the target, in order.
bool BulkEditListingIds(const Database &db, const BulkEditTarget &target, QList<int> &listingIds,
                        QString &errorText);
// Makes the change in one transaction; changedCount receives the number of
// listings whose values changed. On failure nothing is changed.
bool ApplyBulkEdit(const Database &db, const BulkEditTarget &target, const BulkChange &change, int &changedCount,
                   QString &errorText);
// Per listing table, the columns the change may write there.
QHash<QString, QStringList> ColumnsReachedByBulkChange(const BulkChange &change);

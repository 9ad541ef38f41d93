/*
 * Turns a typed price rule and a set of title, quantity and code changes into new listing values,
 * and previews them or writes them to the store. forEachBatch resolves a target to listing ids and
 * hands the rows over in batches. Preview, id listing and the real edit all go through it, so they
 * agree on which listings are meant. ApplyBulkChange computes a row's new values without touching
 * the store, which makes a preview show what the edit would write. Prices are reckoned in whole
 * cents and become decimals again only in PriceText and when bound for writing.
 */
#include "core/store/BulkEdit.h"

#include "core/store/Database.h"
#include "core/store/IdList.h"
#include "core/store/ListingEdits.h"
#include "core/store/Listings.h"
#include "core/store/StoreError.h"
#include "core/store/StoreTransaction.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Listings read and written at a time, so memory stays flat however many
// listings a change reaches.
constexpr int kBatchSize = 1000;

QString invalidPriceText(const QString &spec)
{
    return QCoreApplication::translate("BulkEdit",
                                       "价格规则“%1”无效。可写 =12.5、+5、-5 或 *110%，"
                                       "后面可加 ,round=.9 把价格提到以 .9 结尾")
        .arg(spec);
}

// "12", "12.5", ".99" as cents; false when it is none of those.
bool parseCents(const QString &text, qint64 &cents, int &digitsBeforePoint)
{
    // Both parts are optional here, so the empty string matches too and is turned away below. At
    // most 12 digits before the point keep the amount in cents well inside qint64.
    static const QRegularExpression amount(QStringLiteral("^(\\d{0,12})(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = amount.match(text);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return false;
    // Leading zeros count, so an ending of "09" fixes two digits of the whole amount and not one.
    digitsBeforePoint = int(m.captured(1).size());
    // Padding before the cut makes one decimal mean tenths: "12.5" gives "500", cut to "50", so
    // 1250 cents. Without it ".5" would read as 5 cents.
    const QString decimals = QString(m.captured(2) + QStringLiteral("00")).left(2);
    cents = m.captured(1).toLongLong() * 100 + decimals.toLongLong();
    return true;
}

qint64 centsOf(const QVariant &price)
{
    // Rounding matters because a decimal price is seldom exact as a double: 0.29 * 100 comes out
    // just under 29 and a plain cast would give 28. A NULL price reads as 0, so callers test for
    // NULL first.
    return std::llround(price.toDouble() * 100);
}

// rowOf reads these by position, so the order here and the indexes there must change together.
const char *const kColumns = "bID,商品名称,商品价格,商品数量,商家编码";

BulkRow rowOf(const QSqlQuery &q)
{
    BulkRow row;
    row.listingId = q.value(0).toInt();
    row.title = q.value(1);
    row.price = q.value(2);
    row.quantity = q.value(3);
    row.code = q.value(4);
    return row;
}

bool sameRow(const BulkRow &a, const BulkRow &b)
{
    // Values are compared as text because the two sides differ in type: a stored price of 12.5 may
    // be a number while the new one is the string "12.5" from PriceText. NULL and an empty string
    // count as different.
    auto same = [](const QVariant &x, const QVariant &y) {
        return x.isNull() == y.isNull() && x.toString() == y.toString();
    };
    return same(a.title, b.title) && same(a.price, b.price) && same(a.quantity, b.quantity) && same(a.code, b.code);
}

// Calls batch with the target's rows, kBatchSize at a time, in bID order,
// until it returns false. Throws StoreError.
void forEachBatch(const Database &db, const BulkEditTarget &target,
                  const std::function<bool(const QList<BulkRow> &)> &batch, int limit = -1)
{
    const QString select = QStringLiteral("select ") + QString::fromUtf8(kColumns) + QStringLiteral(" from BaseData where ");
    QList<int> ids;
    if (target.byListingIds) {
        // Sorted and without duplicates, so a listing named twice is changed once; otherwise a
        // prefix could be put on it twice. Ids that have no row in BaseData drop out later, when
        // the rows are read.
        ids = target.listingIds;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    } else if (!target.categoryIds.isEmpty()) {
        // The listings' ids first (a few bytes each), then their rows a batch
        // at a time by key: one sort, however many batches.
        const QString categories = QStringLiteral("cID in (") + JoinIds(target.categoryIds) + QLatin1Char(')');
        QString where = categories;
        // The name is looked up among ListingTables() and that list's own spelling goes into the
        // SQL, so the caller's text never becomes part of a statement. A name not in the list
        // raises StoreError.
        if (target.checkedOnly) {
            QString table;
            for (const QString &t : ListingTables()) {
                if (t.compare(target.checkedTable, Qt::CaseInsensitive) == 0)
                    table = t;
            }
            if (table.isEmpty())
                throw StoreError(QStringLiteral("No such listing table: ") + target.checkedTable);
            where += table == QStringLiteral("BaseData")
                ? QStringLiteral(" and 选择<>0")
                : QStringLiteral(" and bID in (select bID from ") + table + QStringLiteral(" where ") + categories
                    + QStringLiteral(" and 选择<>0)");
        }
        // The limit cuts only this category query. A target given by listing ids ignores it, so a
        // callback that wants few rows must stop by returning false.
        QSqlQuery q = db.exec(QStringLiteral("select bID from BaseData where ") + where + QStringLiteral(" order by bID")
                              + (limit >= 0 ? QStringLiteral(" limit ") + QString::number(limit) : QString()));
        while (q.next())
            ids << q.value(0).toInt();
    }
    QList<BulkRow> rows;
    for (qsizetype first = 0; first < ids.size(); first += kBatchSize) {
        rows.clear();
        {
            // The inner block ends this query before batch runs, since ApplyBulkEdit's callback
            // writes to the same table that is being read here.
            QSqlQuery q = db.exec(select + QStringLiteral("bID in (") + JoinIds(ids.mid(first, kBatchSize))
                                  + QStringLiteral(") order by bID"));
            while (q.next())
                rows << rowOf(q);
        }
        if (!rows.isEmpty() && !batch(rows))
            return;
    }
}

} // namespace

bool ParsePriceChange(const QString &spec, PriceChange &change, QString &errorText)
{
    // The change is reset first and then filled step by step, so after a false result it can be
    // partly set: "=5,round=1234567" fails at the ending with Set already stored. Use it only when
    // the function returns true.
    errorText.clear();
    change = PriceChange();
    QString text = spec.trimmed();
    text.remove(QLatin1Char(' '));
    // This settles only the overall shape; "1.2.3" still passes as a number. The digits are
    // checked afterwards, by a pattern of their own for percentages and by parseCents for amounts.
    static const QRegularExpression form(
        QStringLiteral("^([=+\\-*])([0-9.]+)(%?)(?:,round=([0-9.]+))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        errorText = invalidPriceText(spec);
        return false;
    }
    const QChar op = m.captured(1).at(0);
    const bool percent = !m.captured(3).isEmpty();
    int digits = 0;
    if (op == QLatin1Char('*')) {
        static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d+)?$"));
        // The percent sign is required with "*" and refused with the other signs, so "*2" and
        // "+5%" are both errors.
        if (!percent || !number.match(m.captured(2)).hasMatch()) {
            errorText = invalidPriceText(spec);
            return false;
        }
        change.operation = PriceChange::Percent;
        change.percent = m.captured(2).toDouble();
    } else {
        if (percent || !parseCents(m.captured(2), change.amountCents, digits)) {
            errorText = invalidPriceText(spec);
            return false;
        }
        change.operation = op == QLatin1Char('=') ? PriceChange::Set
            : op == QLatin1Char('+')              ? PriceChange::Add
                                                  : PriceChange::Subtract;
    }
    if (m.capturedLength(4) > 0 || text.contains(QStringLiteral(",round="))) {
        // More than six digits before the point are refused, which keeps endingUnit at or below
        // 100 * 10^6 cents.
        if (!parseCents(m.captured(4), change.endingCents, digits) || digits > 6) {
            errorText = invalidPriceText(spec);
            return false;
        }
        change.rounded = true;
        // An ending without digits before the point repeats every 100 cents, and each such digit
        // makes the step ten times longer: ".9" gives 90 every 100, "9" gives 900 every 1000.
        change.endingUnit = 100;
        for (int i = 0; i < digits; ++i)
            change.endingUnit *= 10;
    }
    return true;
}

qint64 ChangedPriceCents(const PriceChange &change, qint64 cents)
{
    // The operation comes first and the ending last, so an ending also applies to a price given by
    // "=". NoChange returns at once and ignores the ending.
    qint64 result = cents;
    switch (change.operation) {
    case PriceChange::NoChange:
        return cents;
    case PriceChange::Set:
        result = change.amountCents;
        break;
    case PriceChange::Add:
        result = cents + change.amountCents;
        break;
    case PriceChange::Subtract:
        result = std::max<qint64>(0, cents - change.amountCents);
        break;
    case PriceChange::Percent:
        result = std::llround(double(cents) * change.percent / 100.0);
        break;
    }
    if (change.rounded && change.endingUnit > 0) {
        // The smallest amount not below result that is ending + k * unit.
        const qint64 unit = change.endingUnit;
        // The remainder of a negative number is negative in C++, so unit is added and the
        // remainder taken again to get 0 to unit - 1. For 1234 with ending 900 and unit 1000, off
        // is 334 and the price rises by 666 to 1900. For 0 with ending 90 and unit 100, off is 10
        // and the price becomes 90.
        const qint64 off = ((result - change.endingCents) % unit + unit) % unit;
        if (off != 0)
            result += unit - off;
    }
    return result;
}

QString PriceText(qint64 cents)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 a = cents < 0 ? -cents : cents;
    QString text = sign + QString::number(a / 100);
    const qint64 rest = a % 100;
    if (rest != 0) {
        // The cents are padded to two digits before a final zero is dropped: 1205 gives "12.05",
        // 1290 gives "12.9". Without the padding 1205 would read as "12.5".
        text += QLatin1Char('.') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
        if (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return text;
}

bool BulkChange::isEmpty() const
{
    return generalColumns().isEmpty();
}

QStringList BulkChange::generalColumns() const
{
    // The conditions here must match those in ApplyBulkChange: a value changed there but not
    // listed here would show in the preview and never be written. A replaceText without a findText
    // counts as no change.
    QStringList columns;
    if (!titlePrefix.isEmpty() || !titleSuffix.isEmpty() || !findText.isEmpty())
        columns << QStringLiteral("商品名称");
    if (price.operation != PriceChange::NoChange)
        columns << QStringLiteral("商品价格");
    if (setQuantity)
        columns << QStringLiteral("商品数量");
    if (!codePrefix.isEmpty())
        columns << QStringLiteral("商家编码");
    return columns;
}

BulkRow ApplyBulkChange(const BulkChange &change, const BulkRow &row)
{
    BulkRow after = row;
    if (!change.titlePrefix.isEmpty() || !change.titleSuffix.isEmpty() || !change.findText.isEmpty()) {
        QString title = row.title.toString();
        if (!change.findText.isEmpty())
            title.replace(change.findText, change.replaceText);
        after.title = QString(change.titlePrefix + title + change.titleSuffix);
    }
    // Only Set gives a value to a NULL price; the other operations leave it NULL. The 0 passed in
    // its place does not matter, as Set ignores the old price.
    if (change.price.operation == PriceChange::Set
        || (change.price.operation != PriceChange::NoChange && !row.price.isNull()))
        after.price = PriceText(ChangedPriceCents(change.price, row.price.isNull() ? 0 : centsOf(row.price)));
    if (change.setQuantity)
        after.quantity = change.quantity;
    if (!change.codePrefix.isEmpty())
        after.code = QString(change.codePrefix + row.code.toString());
    return after;
}

bool PreviewBulkEdit(const Database &db, const BulkEditTarget &target, const BulkChange &change, int limit,
                     QList<BulkPreviewRow> &rows, QString &errorText)
{
    rows.clear();
    return RunStoreCall(errorText, [&] {
        forEachBatch(db, target, [&](const QList<BulkRow> &batch) {
            for (const BulkRow &row : batch) {
                // Needed for targets given by listing ids, where a batch can hold far more rows
                // than limit. With a limit of 0 nothing is appended.
                if (rows.size() >= limit)
                    return false;
                rows.append({row, ApplyBulkChange(change, row)});
            }
            return rows.size() < limit;
        }, limit);
    });
}

bool BulkEditListingIds(const Database &db, const BulkEditTarget &target, QList<int> &listingIds,
                        QString &errorText)
{
    // The ids come from rows actually read, so a listed id without a general row is left out.
    listingIds.clear();
    return RunStoreCall(errorText, [&] {
        forEachBatch(db, target, [&](const QList<BulkRow> &batch) {
            for (const BulkRow &row : batch)
                listingIds << row.listingId;
            return true;
        });
    });
}

bool ApplyBulkEdit(const Database &db, const BulkEditTarget &target, const BulkChange &change, int &changedCount,
                   QString &errorText)
{
    changedCount = 0;
    const QStringList columns = change.generalColumns();
    // With no column to write, the SQL below would have an empty "set" part. The empty call still
    // clears errorText and reports success.
    if (columns.isEmpty())
        return RunStoreCall(errorText, [] {});
    // Counted apart from changedCount, which keeps 0 unless the commit has succeeded too.
    int count = 0;
    const bool ok = RunStoreCall(errorText, [&] {
        StoreTransaction transaction(db);
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral("=?");
        // Prepared once: the statement runs once per changed listing.
        QSqlQuery update(db.connection());
        if (!update.prepare(db.statementText(QStringLiteral("update BaseData set ")
                                             + sets.join(QLatin1Char(',')) + QStringLiteral(" where bID=?"))))
            throw StoreError(EngineMessage(update.lastError()));
        forEachBatch(db, target, [&](const QList<BulkRow> &batch) {
            QList<int> changedIds;
            for (const BulkRow &row : batch) {
                const BulkRow after = ApplyBulkChange(change, row);
                // Unchanged rows are neither written, counted nor propagated, for example a price
                // that already has the wanted ending.
                if (sameRow(row, after))
                    continue;
                // The values follow the order of columns, which is also the order of the
                // placeholders in the prepared statement, with bID last. The price is bound as a
                // number, and a NULL price stays NULL.
                QVariantList params;
                for (const QString &c : columns) {
                    if (c == QStringLiteral("商品名称"))
                        params << after.title;
                    else if (c == QStringLiteral("商品价格"))
                        params << (after.price.isNull() ? QVariant() : QVariant(after.price.toDouble()));
                    else if (c == QStringLiteral("商品数量"))
                        params << after.quantity;
                    else
                        params << after.code;
                }
                params << row.listingId;
                for (int i = 0; i < params.size(); ++i)
                    update.bindValue(i, params.at(i));
                if (!update.exec())
                    throw StoreError(EngineMessage(update.lastError()));
                changedIds << row.listingId;
            }
            // Runs after the batch's general rows are updated and inside the same transaction, so
            // the other tables' rows stand or fall with them. An empty id list would give "bID in
            // ()", hence the test.
            if (!changedIds.isEmpty())
                PropagateGeneralColumns(db, columns, QStringLiteral("bID in (") + JoinIds(changedIds)
                                                         + QLatin1Char(')'),
                                        {});
            count += int(changedIds.size());
            return true;
        });
        transaction.commit();
    });
    if (ok)
        changedCount = count;
    return ok;
}

QHash<QString, QStringList> ColumnsReachedByBulkChange(const BulkChange &change)
{
    // Describes the change as one BaseData edit per general column, with blank ids and values, so
    // that ColumnsReachedByEdits answers for bulk changes as well.
    QList<ListingFieldEdit> edits;
    for (const QString &c : change.generalColumns())
        edits.append({QStringLiteral("BaseData"), QVariant(), c, QVariant()});
    return ColumnsReachedByEdits(edits);
}

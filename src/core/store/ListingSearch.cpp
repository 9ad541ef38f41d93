#include "core/store/ListingSearch.h"

#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/IdList.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

const QString kHitColumns =
    QStringLiteral("select b.bID, b.cID, b.\"商品名称\", b.\"商品价格\", b.\"商品数量\", b.\"商家编码\" from BaseData b");
// Listings of the visible categories. The unary plus keeps the engine from
// walking the cID index for a condition that takes nearly every row: one
// pass over the table is many times faster than a look-up per row.
const QString kInVisibleCategories = QStringLiteral(" +b.cID in (select cID from Category where isVisible<>0)");

// A LIKE pattern that finds the text anywhere, its wildcards taken literally.
QString containsPattern(const QString &text)
{
    QString pattern;
    pattern.reserve(text.size() + 2);
    pattern += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

ListingHit hitOf(const QSqlQuery &q)
{
    ListingHit hit;
    hit.listingId = q.value(0).toInt();
    hit.categoryId = q.value(1).toInt();
    hit.title = q.value(2).toString();
    hit.price = q.value(3);
    hit.quantity = q.value(4);
    hit.code = q.value(5).toString();
    return hit;
}

// Text equal the way the store's text columns compare: ASCII letters folded.
bool sameFolded(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x >= u'A' && x <= u'Z')
            x += 32;
        if (y >= u'A' && y <= u'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

bool FilterCategoryIds(const Database &db, int categoryId, bool withSubcategories, QList<int> &categoryIds,
                       QString &errorText)
{
    categoryIds.clear();
    errorText.clear();
    if (!withSubcategories) {
        categoryIds << categoryId;
        return true;
    }
    if (!GetSubtreeIds(db, categoryId, categoryIds, errorText))
        return false;
    // A category without a row still names itself: it simply holds nothing.
    if (categoryIds.isEmpty())
        categoryIds << categoryId;
    return true;
}

bool FindListings(const Database &db, const ListingFilter &filter, QList<ListingHit> &hits, QString &errorText)
{
    hits.clear();
    QString where;
    if (filter.categoryIds.isEmpty()) {
        where = QStringLiteral(" where") + kInVisibleCategories;
    } else {
        QString list;
        if (!CheckedIdList(filter.categoryIds, list, errorText))
            return false;
        where = QStringLiteral(" where b.cID in (") + list + QLatin1Char(')');
    }
    QVariantList params;
    if (filter.checkedOnly)
        where += QStringLiteral(" and b.\"选择\"<>0");
    if (!filter.text.isEmpty()) {
        where += QStringLiteral(" and (b.\"商品名称\" like ? escape '\\' or b.\"商家编码\" like ? escape '\\')");
        params << containsPattern(filter.text) << containsPattern(filter.text);
    }
    QList<ListingHit> found;
    const bool ok = RunStoreCall(errorText, [&] {
        // In key order from the store (no sort there); by category here.
        QSqlQuery q = db.exec(kHitColumns + where + QStringLiteral(" order by b.bID"), params);
        while (q.next())
            found << hitOf(q);
        std::stable_sort(found.begin(), found.end(),
                         [](const ListingHit &a, const ListingHit &b) { return a.categoryId < b.categoryId; });
    });
    if (ok)
        hits = std::move(found);
    return ok;
}

bool FindDuplicateGroups(const Database &db, DuplicateKey key, QList<DuplicateGroup> &groups, QString &errorText)
{
    groups.clear();
    const QString column = key == DuplicateKey::Code ? QStringLiteral("\"商家编码\"") : QStringLiteral("\"商品名称\"");
    const int valueColumn = key == DuplicateKey::Code ? 5 : 2;
    // The shared values are found by grouping once; their rows are then read
    // in value order, so each group is one run of rows.
    const QString sql = kHitColumns + QStringLiteral(" where") + kInVisibleCategories + QStringLiteral(" and b.")
        + column + QStringLiteral(" in (select ") + column + QStringLiteral(" from BaseData b where")
        + kInVisibleCategories + QStringLiteral(" and trim(") + column + QStringLiteral(")<>'' group by ") + column
        + QStringLiteral(" having count(*)>1) order by b.") + column + QStringLiteral(", b.bID");
    QList<DuplicateGroup> found;
    const bool ok = RunStoreCall(errorText, [&] {
        QSqlQuery q = db.exec(sql);
        while (q.next()) {
            ListingHit hit = hitOf(q);
            const QString value = valueColumn == 5 ? hit.code : hit.title;
            if (found.isEmpty() || !sameFolded(found.last().value, value))
                found << DuplicateGroup{value, {}};
            found.last().listings << std::move(hit);
        }
    });
    if (ok)
        groups = std::move(found);
    return ok;
}

bool CategoryPathTexts(const Database &db, QHash<int, QString> &paths, QString &errorText)
{
    paths.clear();
    CategoryTree tree;
    if (!LoadCategoryTree(db, tree, errorText))
        return false;
    // The tree lists a category before its sub-tree: a parent's path is known first.
    for (const Category &category : std::as_const(tree.categories)) {
        const QString parent = paths.value(category.parentId());
        paths.insert(category.id,
                     parent.isEmpty() ? category.name : parent + QStringLiteral(" / ") + category.name);
    }
    return true;
}

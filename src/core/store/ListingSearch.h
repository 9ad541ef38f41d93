#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class Database;

// Finding listings by their general rows (BaseData), across categories.

// Which listings a search takes.
struct ListingFilter
{
    // The categories searched; empty: every visible category.
    QList<int> categoryIds;
    // Only ticked listings (the general row's 选择).
    bool checkedOnly = false;
    // Listings whose title or 商家编码 contains the text (ASCII letter case
    // ignored); empty: every listing.
    QString text;
};

// One listing as a search shows it.
struct ListingHit
{
    int listingId = 0; // bID
    int categoryId = 0;
    QString title;
    QVariant price;
    QVariant quantity;
    QString code; // 商家编码
};

// What duplicates share.
enum class DuplicateKey { Code, Title };

// Listings that share one value of the key.
struct DuplicateGroup
{
    QString value;
    QList<ListingHit> listings;
};

// The ids a category stands for in a filter: itself, and with
// withSubcategories every category below it too.
bool FilterCategoryIds(const Database &db, int categoryId, bool withSubcategories, QList<int> &categoryIds,
                       QString &errorText);

// The listings the filter takes, in category order, then in bID order.
bool FindListings(const Database &db, const ListingFilter &filter, QList<ListingHit> &hits, QString &errorText);

// Every group of two or more listings of the visible categories that share a
// non-blank 商家编码 (or title; ASCII letter case ignored), in the order of
// the shared value; within a group in bID order.
bool FindDuplicateGroups(const Database &db, DuplicateKey key, QList<DuplicateGroup> &groups, QString &errorText);

// The path of every visible category, its names from the top down joined by
// " / " ("服装 / 女装").
bool CategoryPathTexts(const Database &db, QHash<int, QString> &paths, QString &errorText);

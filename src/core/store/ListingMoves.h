#pragma once

#include <QList>
#include <QString>

#include "core/util/DataKind.h"

class Database;

// Organising listings between categories. A listing is its general row
// (BaseData.bID) and every row of BabyData, PPData and YAData that carries
// that bID; the functions below act on all of them together, each in one
// transaction, so a failure leaves the store as it was.

// The listings ticked (选择 set) in the table of a data kind among the rows
// of the categories, in key order: what "the ticked rows" of a grid are.
// Rows that carry no bID are not listings and are left out.
bool CheckedListingIds(const Database &db, DataKind kind, const QList<int> &categoryIds, QList<int> &listingIds,
                       QString &errorText);

// Deletes the listings from the four listing tables at once.
bool RemoveListings(const Database &db, const QList<int> &listingIds, QString &errorText);

// Files the listings under another category: every row carrying one of the
// ids gets the category's id. The category must exist.
bool MoveListings(const Database &db, const QList<int> &listingIds, int categoryId, QString &errorText);

// Copies the listings into a category: a new general row per listing (a new
// bID), and a copy of each of its dialect rows carrying the new bID. A
// description kept as a file gets a file of its own in the description
// store, so that editing one copy's description leaves the other's alone.
// newIds receives the new bIDs in the order of listingIds (an id without a
// general row is skipped). The category must exist.
bool CopyListings(const Database &db, const QList<int> &listingIds, int categoryId, QList<int> &newIds,
                  QString &errorText);

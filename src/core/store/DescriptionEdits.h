#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class Database;
class DescriptionFileStore;

// Editing a listing's description: its file in the description store (or
// the text its cell holds; see FileStores.h for the store), and the
// description column that every row of the listing shares.

// The description column of each listing table (商品描述, 宝贝描述, 商品详情).
QHash<QString, QStringList> DescriptionColumnsOfTables();

// The text the editor shows for a description cell: the whole file it names
// in the store's description store (or a seller's own file at an absolute
// path; a byte-order mark decides the encoding, else GB18030; the line break
// the store adds at the end is dropped), else the cell itself. False with
// errorText when the file cannot be read.
bool LoadDescriptionText(const DescriptionFileStore &store, const QString &cell, QString &text, QString &errorText);

// The bytes of a description file: the text in GB18030 followed by CR LF, as
// the store keeps descriptions. Unlike an imported CSV cell the text is taken
// as it is: its double quotes are HTML's own.
QByteArray DescriptionFileBytes(const QString &text);

// Sets the description column of every row of a listing (bID) in the four
// listing tables to a stored path, in one transaction.
bool SetListingDescription(const Database &db, int listingId, const QString &storedPath, QString &errorText);

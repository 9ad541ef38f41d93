#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class Database;

// Editing a listing's description: its file in the description store (or
// the text its cell holds), written back atomically, and the description
// column that every row of the listing shares.

// The description column of each listing table (商品描述, 宝贝描述, 商品详情).
QHash<QString, QStringList> DescriptionColumnsOfTables();

// The file a description cell names when that file exists (a stored path,
// see DescriptionSourceOf); empty when the cell holds the text itself or
// names no existing file.
QString ExistingDescriptionFile(const QString &cell);
// Whether a file lies in the description store (and so may be edited in
// place; a seller's own file elsewhere is never written).
bool IsInDescriptionStore(const QString &path);

// The text the editor shows for a description cell: the whole file it names
// (a byte-order mark decides the encoding, else GB18030; the line break the
// store adds at the end is dropped), else the cell itself. False with
// errorText when the file cannot be read.
bool LoadDescriptionText(const QString &cell, QString &text, QString &errorText);

// The bytes of a description file: the text in GB18030 followed by CR LF, as
// the store keeps descriptions. Unlike an imported CSV cell the text is taken
// as it is: its double quotes are HTML's own.
QByteArray DescriptionFileBytes(const QString &text);

// Replaces (or creates) a file with bytes: written to a temporary file beside
// it, then renamed over it, so that a failure leaves the old file whole.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString &errorText);

// A new, not yet existing path in the description store for an edited
// description: a GUID name ("{...}.htm").
QString NewDescriptionFilePath();

// Sets the description column of every row of a listing (bID) in the four
// listing tables to a stored path, in one transaction.
bool SetListingDescription(const Database &db, int listingId, const QString &storedPath, QString &errorText);

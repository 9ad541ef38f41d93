#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Database;

// The picture store and the description store of a shop. A store on a
// SQLite file keeps them as files of its data folder (images/ and desc/); a
// store on a PostgreSQL server keeps them as rows ("StoredPicture" by store
// name, "StoredDescription" by the path listing rows hold), so that every
// computer connected to it sees the same files. Rows are written on the
// store's connection, inside whatever transaction it has open: a step rolled
// back takes its pictures and descriptions with it.
//
// New files are noted in CreatedFileLog under the data-folder path they
// stand for ("<data>/images/NAME", "<data>/desc/NAME"), so that an import
// run can list what it added and its undo can take it away again.

// The picture store: pictures by store name ("abc.jpg").
class PictureStore
{
public:
    virtual ~PictureStore() = default;

    // The store of db's engine: the data folder's picture store on SQLite,
    // the "StoredPicture" rows on PostgreSQL.
    static std::unique_ptr<PictureStore> of(const Database &db);
    // Pictures in a folder (the data folder's, or a test's).
    static std::unique_ptr<PictureStore> inFolder(const QString &folder);

    // Whether a picture of that name is stored.
    virtual bool contains(const QString &name) const = 0;
    // Stores the file at sourcePath under name, replacing a picture of that
    // name. False with errorText when the file cannot be read or stored.
    virtual bool putFile(const QString &name, const QString &sourcePath, QString &errorText) = 0;
    // Writes the picture to destinationPath (its folder made when missing),
    // replacing a file there; a file already holding the same bytes is left
    // alone. False when there is no such picture or writing fails.
    virtual bool copyOut(const QString &name, const QString &destinationPath) const = 0;
    // The picture's bytes; false when there is no such picture.
    virtual bool readBytes(const QString &name, QByteArray &bytes) const = 0;
    // A picture to write out: the first of its names that the store holds.
    struct CopyOut
    {
        QStringList names;
        QString destinationPath;
    };
    // Writes each copy's picture as copyOut() does; a copy with none of its
    // names stored is skipped. A server store reads them all with one query.
    virtual void copyOutEach(const std::vector<CopyOut> &copies) const;
    // Lets putFile hold pictures back and store them in batches (a server
    // store does; a folder writes each at once). flush() stores them; the
    // caller flushes before the transaction they belong to commits. Pictures
    // still held back when the store goes away are dropped. Every other call
    // of this store stores them first, so it sees them.
    virtual void holdNewFiles();
    virtual bool flush(QString &errorText);

    // The bytes that show a picture named in a listing cell: name.jpg, else
    // name.gif, else the name itself (a name that carries its extension).
    // False when none is stored or the name could lead outside the store.
    bool readShown(const QString &name, QByteArray &bytes) const;
};

// The description store: description files by the path listing rows hold
// ("desc/NAME.htm").
class DescriptionFileStore
{
public:
    virtual ~DescriptionFileStore() = default;

    // The store of db's engine: the data folder's description store on
    // SQLite, the "StoredDescription" rows on PostgreSQL.
    static std::unique_ptr<DescriptionFileStore> of(const Database &db);
    // The data folder's description store.
    static std::unique_ptr<DescriptionFileStore> inDataFolder();

    // Writes an imported description cell as a new file: the text with
    // every pair of double quotes made one, in GB18030, followed by CR LF,
    // named after a new GUID. storedPath receives "desc/{...}.htm".
    virtual bool addText(const QString &text, QString &storedPath, QString &errorText) = 0;
    // Writes bytes as a new file named fileName, or, when that name is taken,
    // with digits added before its extension (a.htm, a0.htm, a01.htm, ...).
    virtual bool addBytes(const QString &fileName, const QByteArray &bytes, QString &storedPath,
                          QString &errorText) = 0;
    // Whether a cell names a file of this store (one an edit may rewrite).
    virtual bool contains(const QString &cell) const = 0;
    // The bytes of the file a description cell names: a file of the store,
    // or a seller's own file at an absolute path. found tells whether there
    // was one; false with errorText when reading fails.
    virtual bool read(const QString &cell, QByteArray &bytes, bool &found, QString &errorText) const = 0;
    // Replaces the bytes of a file of the store (whole or not at all); one
    // removed meanwhile is made again.
    virtual bool rewrite(const QString &cell, const QByteArray &bytes, QString &errorText) = 0;
    // Removes a file of the store; one already gone is no failure.
    virtual bool remove(const QString &cell, QString &errorText) = 0;
    // Lets the store hold new files back and send them in batches (a server
    // store does; a folder writes each at once). flush() sends them; the
    // caller flushes before the transaction they belong to commits. Files
    // still held back when the store goes away are dropped. Every other call
    // of this store sends them first, so it sees them.
    virtual void holdNewFiles();
    virtual bool flush(QString &errorText);

    // A new file (named after a new GUID) holding the bytes of the file a
    // cell names; copyPath receives its stored path. False with errorText
    // when that file cannot be read or the copy written; found false (and
    // true returned) when the cell names no file.
    bool copy(const QString &cell, QString &copyPath, bool &found, QString &errorText);
    // Writes the file a cell names to destinationPath, replacing a file there
    // (left alone when it holds the same bytes). False when there is no such
    // file or writing fails.
    virtual bool copyOut(const QString &cell, const QString &destinationPath) const;
};

// A new description file name: a GUID in braces, upper case, ".htm".
QString NewDescriptionFileName();

// Takes away the files an import run listed (data-folder-relative paths,
// "images/NAME" and "desc/NAME"): files of the data folder on SQLite, the
// rows they stand for on PostgreSQL (in the connection's open transaction;
// throws StoreError when a statement fails).
void RemoveStoredFiles(const Database &db, const QStringList &relativePaths);

// Writes bytes to path, its folder made when missing; a file that already
// holds the same bytes is left as it is. False when writing fails.
bool WriteFileReplacing(const QString &path, const QByteArray &bytes);

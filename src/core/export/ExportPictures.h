#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/store/FileStores.h"

#include <vector>

// The files an export writes beside its CSV file: pictures under the names the
// target tool expects, and description HTML files, taken from the shop's
// picture and description stores. Copies never fail a job: a file that cannot
// be copied, or whose name from the store could lead outside its folder, is
// skipped and the cell is written as if it had been copied.

// The pictures an export writes beside its file, gathered a few hundred at a
// time: a server store sends a batch's pictures with one query. The caller
// flushes before it calls the export complete; what is gathered and not yet
// written when the writer goes away is dropped.
class ExportPictureWriter
{
public:
    ExportPictureWriter(const PictureStore &store, const QString &folder);

    // Taobao: every picture named in a 新图片 value, n.jpg from the store
    // (n.gif when there is no n.jpg), becomes folder/n.tbi.
    void addTaobaoPictures(const QString &newPictures);
    // Paipai: the picture v of a picture column, v.jpg of the store, becomes
    // folder/v.jpg.
    void addPaipaiPicture(const QString &name);
    // Writes the pictures gathered so far.
    void flush();

private:
    void add(QStringList names, const QString &destinationPath);

    const PictureStore &m_store;
    QString m_folder;
    std::vector<PictureStore::CopyOut> m_pending;
    QSet<QString> m_pendingPaths; // a picture named twice in a batch is written once
};

// A description kept as a file: copies the stored file into folder and returns
// its file name, the text of the cell (also when the copy was skipped).
QString ExportDescriptionFile(const QString &storedPath, const DescriptionFileStore &store, const QString &folder);
// The same with the file's bytes read already (null: the store has no such
// file, and nothing is written).
QString ExportDescriptionBytes(const QString &storedPath, const QByteArray *bytes, const QString &folder);

// An embedded description: the stored file's text with line breaks and tabs
// dropped and double quotes doubled, ready to be quoted. An empty path or a
// missing file gives an empty text; false with errorText when reading fails.
bool EmbeddedDescriptionText(const QString &storedPath, const DescriptionFileStore &store, QString &text,
                             QString &errorText);
// The same text of a description file's bytes read already (an export on a
// server store reads them with a batch of rows).
QString EmbeddedDescriptionOfBytes(const QByteArray &bytes);
// Appends that text to out.
void AppendEmbeddedDescription(QString &out, const QByteArray &bytes);

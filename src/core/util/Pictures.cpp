/*
 * Works out where the pictures of a CSV job lie and copies them to or from the picture store,
 * changing the extension on the way. CopyPictureList takes both folders from its caller, so the
 * direction must agree with which of them is the store.
 */
#include "core/util/Pictures.h"

#include "core/util/DataFolder.h"
#include "core/util/Paths.h"

#include <QDir>

QString PictureFolderFor(PictureFolderMode mode, const QString &csvFolder, const QString &givenFolder,
                         bool forExport, const QString &csvName)
{
    switch (mode) {
    case PictureFolderImages:
        return JoinPath(csvFolder, QStringLiteral("images"));
    case PictureFolderGiven:
        return givenFolder;
    default:
        // Nothing is made in the seller's folders: a missing folder simply
        // has no pictures.
        if (forExport)
            return JoinPath(csvFolder, csvName);
        return StripFileExt(JoinPath(csvFolder, csvName));
    }
}

QString PictureStoreFolder()
{
    const QString folder = DataFolder::pictureStorePath();
    QDir().mkpath(folder);
    return folder;
}

QString CopyPictureList(const QString &names, const QString &sourceFolder,
                        const QString &destinationFolder, PictureCopyDirection direction)
{
    QString result;
    if (!QDir().mkpath(destinationFolder))
        return result;
    qsizetype start = 0;
    // With <= an empty list still makes one pass; its empty name fails the check below, and start
    // then passes the end.
    while (start <= names.size()) {
        qsizetype end = start;
        while (end < names.size() && names[end] != QLatin1Char('\r') && names[end] != QLatin1Char('\n'))
            ++end;
        const QString name = names.mid(start, end - start);
        // CR LF counts as one break; a lone CR or LF ends a line as well.
        if (end < names.size() && names[end] == QLatin1Char('\r') && end + 1 < names.size()
            && names[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
        if (!IsSafeFileName(name))
            continue;
        QString source;
        QString destination;
        if (direction == PicturesToStore) {
            source = JoinPath(sourceFolder, name + QStringLiteral(".tbi"));
            destination = JoinPath(destinationFolder, name + QStringLiteral(".jpg"));
        } else {
            source = JoinPath(sourceFolder, name + QStringLiteral(".jpg"));
            // The .gif path is not checked here: when that file is missing too, the copy fails and
            // the name is skipped.
            if (!QFileInfo::exists(source))
                source = JoinPath(sourceFolder, name + QStringLiteral(".gif"));
            destination = JoinPath(destinationFolder, name + QStringLiteral(".tbi"));
        }
        const QString copied = CopyFileReplacing(source, destination);
        // A failed copy keeps the path of the last one that worked.
        if (!copied.isEmpty())
            result = copied;
    }
    return result;
}

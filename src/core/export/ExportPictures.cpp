#include "core/export/ExportPictures.h"

#include "core/store/FileStores.h"
#include "core/util/DescriptionStore.h"
#include "core/util/Paths.h"
#include "core/util/TextUtils.h"

#include <QDir>

void ExportTaobaoPictures(const QString &newPictures, const PictureStore &store, const QString &folder)
{
    if (newPictures.isEmpty() || folder.isEmpty())
        return;
    // Picture names end before the type digit: name:type:position:...|;
    const QString names = CollectRegexMatches(newPictures, QStringLiteral("([^;:]*?):\\d:\\d:"));
    if (names.isEmpty() || !QDir().mkpath(folder))
        return;
    for (const QString &line : names.split(QLatin1Char('\n'))) {
        const QString name = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
        if (!IsSafeFileName(name))
            continue;
        const QString destination = JoinPath(folder, name + QStringLiteral(".tbi"));
        if (!store.copyOut(name + QStringLiteral(".jpg"), destination))
            store.copyOut(name + QStringLiteral(".gif"), destination);
    }
}

void ExportPaipaiPicture(const QString &name, const PictureStore &store, const QString &folder)
{
    if (folder.isEmpty() || name.isEmpty() || !IsSafeFileName(name))
        return;
    const QString file = name + QStringLiteral(".jpg");
    store.copyOut(file, JoinPath(folder, file));
}

QString ExportDescriptionFile(const QString &storedPath, const DescriptionFileStore &store, const QString &folder)
{
    const QString name = FileNamePart(storedPath);
    if (!folder.isEmpty() && !name.isEmpty() && IsSafeFileName(name))
        store.copyOut(storedPath, JoinPath(folder, name));
    return name;
}

bool EmbeddedDescriptionText(const QString &storedPath, const DescriptionFileStore &store, QString &text,
                             QString &errorText)
{
    text.clear();
    QByteArray bytes;
    bool found = false;
    if (!store.read(storedPath, bytes, found, errorText))
        return false;
    if (found)
        text = EmbeddedDescriptionOfBytes(bytes);
    return true;
}

QString EmbeddedDescriptionOfBytes(const QByteArray &bytes)
{
    QString text = DescriptionBytesForCsv(bytes);
    text.remove(QLatin1Char('\t'));
    return text;
}

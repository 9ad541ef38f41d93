#include "core/export/ExportPictures.h"

#include "core/util/DescriptionStore.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"
#include "core/util/TextUtils.h"

void ExportTaobaoPictures(const QString &newPictures, const QString &storeFolder,
                          const QString &folder)
{
    if (newPictures.isEmpty())
        return;
    // Picture names end before the type digit: name:type:position:...|;
    const QString names = CollectRegexMatches(newPictures, QStringLiteral("([^;:]*?):\\d:\\d:"));
    if (!names.isEmpty())
        CopyPictureList(names, storeFolder, folder, PicturesFromStore);
}

void ExportPaipaiPicture(const QString &name, const QString &storeFolder, const QString &folder)
{
    if (folder.isEmpty() || name.isEmpty() || !IsSafeFileName(name))
        return;
    const QString file = name + QStringLiteral(".jpg");
    CopyFileReplacing(JoinPath(storeFolder, file), JoinPath(folder, file));
}

QString ExportDescriptionFile(const QString &storedPath, const QString &folder)
{
    const QString name = FileNamePart(storedPath);
    if (!folder.isEmpty() && !name.isEmpty() && IsSafeFileName(name))
        CopyFileReplacing(ResolveDescriptionPath(storedPath), JoinPath(folder, name));
    return name;
}

bool EmbeddedDescriptionText(const QString &storedPath, QString &text, QString &errorText)
{
    if (!ReadDescriptionForCsv(storedPath, text, errorText))
        return false;
    text.remove(QLatin1Char('\t'));
    return true;
}

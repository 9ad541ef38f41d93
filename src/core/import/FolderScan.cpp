#include "core/import/FolderScan.h"

#include "core/store/Category.h"
#include "core/store/JobList.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool takesLevel(JobRange jobRange, int depth)
{
    return (jobRange != JobRangeSub && depth == 1) || (jobRange != JobRangeMain && depth > 1);
}

// The category of a CSV file: the parent's child stored under key (the file
// path without extension), renamed and re-pointed at the file, or a new one.
bool fileCategory(const Database &db, int parentId, const QString &key, const QString &name,
                  const QString &storedPath, int &id, QString &errorText)
{
    // The lookup stays among the parent's children, so a folder scanned again
    // under a new root gets categories of its own instead of reusing hidden
    // ones elsewhere.
    if (!FindChildCategoryByPath(db, parentId, key, id, errorText))
        return false;
    if (id < 0)
        return InsertCategory(db, name, storedPath, parentId, ViewGeneral, false, id, errorText);
    return UpdateCategory(db, id, name, storedPath, ViewGeneral, errorText);
}

} // namespace

bool ScanImportFolder(const Database &db, const FolderScanRequest &request, const QString &folder,
                      const QString &parentCategoryName, int parentCategoryId, int depth, QString &errorText)
{
    errorText.clear();
    ++depth;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (!entry.isDir() || request.jobRange == JobRangeMain) {
            if (!takesLevel(request.jobRange, depth) || !HasFileExt(name, request.extension))
                continue;
            TransferJob job;
            job.pictureFolder =
                PictureFolderFor(request.pictureMode, folder, request.givenPictureFolder, false, name);
            job.categoryName = StripFileExt(name);
            job.parentName = parentCategoryName;
            job.filePath = JoinPath(folder, name);
            job.pictures = request.importPictures;
            if (!fileCategory(db, parentCategoryId, JoinPath(folder, job.categoryName), job.categoryName,
                              job.filePath, job.categoryId, errorText)
                || !AddImportJob(db, job, errorText))
                return false;
            continue;
        }
        // A linked folder may lead back up the tree: it is not walked.
        if (request.jobRange == JobRangeMain || entry.isSymLink())
            continue;
        if ((!request.prefix.isEmpty() && !StartsWithText(request.prefix, name))
            || (!request.suffix.isEmpty() && !EndsWithText(request.suffix, name)))
            continue;
        const QString categoryName = RemoveSuffix(request.suffix, RemovePrefix(request.prefix, name));
        const QString key = JoinPath(folder, categoryName);
        int id = -1;
        if (!FindChildCategoryByPath(db, parentCategoryId, key, id, errorText))
            return false;
        if (id < 0 && !FindChildCategoryByPath(db, parentCategoryId, key + request.extension, id, errorText))
            return false;
        if (id < 0 && !InsertCategory(db, categoryName, key, parentCategoryId, ViewGeneral, false, id, errorText))
            return false;
        if (!ScanImportFolder(db, request, JoinPath(folder, name), categoryName, id, depth, errorText))
            return false;
    }
    return true;
}

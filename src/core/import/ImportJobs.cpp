/*
 * Turns the matching files of a folder tree into import jobs, each tied to a category below that
 * of the folder holding it. A matching file gets or reuses a category and adds a job; a sub-folder
 * gets or reuses one and is walked at once, its category becoming the parent for the next level.
 * The parent category must therefore exist before the call. The first failure ends the whole walk,
 * as each level returns false to the one above.
 */
#include "core/import/ImportJobs.h"

#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/Listings.h"
#include "core/util/FileUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The category under parentId whose import path is path, or -1. The lookup
// stays among the parent's children, so a folder scanned again under a new
// root gets categories of its own instead of reusing hidden ones elsewhere.
int childCategoryByPath(const Database &dm, int parentId, const QString &path)
{
    // With several matches the lowest cID wins, so repeated lookups agree on one category.
    const QVariant id = dm.scalar(QStringLiteral("Select cID from Category where pID=? and cImPath=? order by cID"),
                                  {parentId, path});
    return id.isValid() ? id.toInt() : -1;
}

bool takesLevel(int jobRange, int depth)
{
    // JobRangeSub gives false for depth 1 and true for depth 2, JobRangeMain the reverse; other
    // values take both.
    return (jobRange != JobRangeSub && depth == 1) || (jobRange != JobRangeMain && depth > 1);
}

} // namespace

bool ScanImportFolder(const Database &dm, const QString &folder, const QString &parentCategoryName,
                      const QString &prefix, QString &errorText, const QString &givenPictureFolder,
                      int pictureMode, bool importPictures, int depth, int jobRange,
                      int parentCategoryId, const QString &extension, const QString &suffix)
{
    errorText.clear();
    // depth is passed by value, so the step counts for this folder and those below it, not for its
    // siblings.
    ++depth;
    try {
        const QDir dir(folder);
        const QFileInfoList entries = dir.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &entry : entries) {
            const QString name = entry.fileName();
            if (!entry.isDir() || jobRange == JobRangeMain) {
                if (!takesLevel(jobRange, depth) || !HasFileExt(name, extension))
                    continue;
                const QString pictureFolder =
                    PictureFolderFor(pictureMode, folder, givenPictureFolder, false, name);
                const QString categoryName = StripFileExt(name);
                const QString key = JoinPath(folder, categoryName);
                const QString storedPath = JoinPath(folder, name);
                // The key has no extension, so it can find the category of a sub-folder visited
                // earlier: folder A comes before A.csv, and its category is then updated with the
                // file's path.
                int id = childCategoryByPath(dm, parentCategoryId, key);
                if (id < 0)
                    id = InsertCategory(dm, categoryName, storedPath, parentCategoryId, ViewGeneral, false);
                else
                    UpdateCategory(dm, id, categoryName, storedPath, ViewGeneral);
                if (!AddImportJob(dm, storedPath, pictureFolder, categoryName, parentCategoryName, id,
                                  importPictures, errorText))
                    return false;
                continue;
            }
            // A linked folder may lead back up the tree: it is not walked.
            if (jobRange == JobRangeMain || entry.isSymLink())
                continue;
            if ((!prefix.isEmpty() && !StartsWithText(prefix, name))
                || (!suffix.isEmpty() && !EndsWithText(suffix, name)))
                continue;
            const QString categoryName = RemoveSuffix(suffix, RemovePrefix(prefix, name));
            const QString key = JoinPath(folder, categoryName);
            int id = childCategoryByPath(dm, parentCategoryId, key);
            // A file visited earlier stored its path with the extension. With prefix p_, A.csv
            // comes before folder p_A; the key ending in /A finds nothing, the one ending in
            // /A.csv does.
            if (id < 0)
                id = childCategoryByPath(dm, parentCategoryId, key + extension);
            if (id < 0)
                id = InsertCategory(dm, categoryName, key, parentCategoryId, ViewGeneral, false);
            // The walk needs the name on disk, as categoryName may have lost its prefix and
            // suffix.
            if (!ScanImportFolder(dm, JoinPath(folder, name), categoryName, prefix, errorText,
                                  givenPictureFolder, pictureMode, importPictures, depth, jobRange, id,
                                  extension, suffix))
                return false;
        }
    } catch (const StoreError &e) {
        errorText = e.text();
        return false;
    } catch (const std::exception &e) {
        errorText = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

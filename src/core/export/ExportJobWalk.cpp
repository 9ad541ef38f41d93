/*
 * Turns a category tree into export jobs and keeps the list of chosen categories free of overlap.
 * The walk goes depth first, adds a parent's job before those of its children, and nests the
 * output folders like the categories, with each name made usable as a file name on the way. The
 * list check compares ancestor ids, so that no category is chosen both by itself and through a
 * parent.
 */
#include "core/export/ExportJobWalk.h"

#include "core/store/Database.h"
#include "core/store/JobList.h"
#include "core/store/Listings.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"


QString SafeCategoryFileName(const QString &categoryName)
{
    QString name = categoryName;
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == u'/' || u == u'\\' || u == u':' || u == u'*'
            || u == u'?' || u == u'"' || u == u'<' || u == u'>' || u == u'|')
            c = QLatin1Char('_');
    }
    // These two names mean the folder itself and its parent, so ".." becomes ".._".
    if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        name += QLatin1Char('_');
    return name;
}

bool BuildExportJobs(const Database &db, const ExportWalkRequest &request, const QString &folder,
                     const QString &categoryName, const QString &parentName, int categoryId, int depth,
                     QString &errorText)
{
    errorText.clear();
    ++depth;
    // JobRangeAll passes both halves, JobRangeMain only depth 1, JobRangeSub only depth 2 and
    // below.
    const bool levelTaken = (request.jobRange != JobRangeSub && depth == 1)
        || (request.jobRange != JobRangeMain && depth > 1);
    const QString fileName = SafeCategoryFileName(categoryName);
    if (levelTaken) {
        bool hasRows = false;
        if (!HasListings(db, KindGeneral, categoryId, hasRows, errorText))
            return false;
        // A category without rows gets no job, but its children are still visited below.
        if (hasRows) {
            TransferJob job;
            job.pictureFolder = PictureFolderFor(request.pictureMode, folder, request.givenFolder, true, fileName);
            job.filePath = JoinPath(folder, fileName + request.extension);
            job.pictures = request.pictures;
            job.categoryName = categoryName;
            job.parentName = parentName;
            job.categoryId = categoryId;
            if (!AddExportJob(db, job, errorText))
                return false;
        }
    }
    if (request.jobRange == JobRangeAll || request.jobRange == JobRangeSub) {
        // The children go into a folder named after this category; prefix
        // and suffix mark such folders below the first level only.
        const QString subFolder =
            depth == 1 ? fileName : SafeCategoryFileName(request.prefix + categoryName + request.suffix);
        QList<Category> children;
        if (!ListChildCategories(db, categoryId, children, errorText))
            return false;
        // With prefix "p-" and categories A > B > C, the files are named out/A, out/A/B and
        // out/A/p-B/C, each plus the extension. Depth is passed by value, so siblings all start
        // from the same level.
        for (const Category &child : children) {
            if (!BuildExportJobs(db, request, JoinPath(folder, subFolder), child.name, categoryName, child.id,
                                 depth, errorText))
                return false;
        }
    }
    return true;
}

ExportListCheck CheckExportListCandidate(const Category &candidate, QList<Category> &list)
{
    ExportListCheck result = Unrelated;
    // Runs backwards because removeAt() shifts only the items already checked. If B under A is
    // listed, candidate A removes B and the result is ReplacesListed; adding A is left to the
    // caller.
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        const Category &item = list.at(i);
        if (item.id == candidate.id)
            return AlreadyListed;
        if (item.ancestorIds.contains(candidate.id)) {
            list.removeAt(i);
            result = ReplacesListed;
            continue;
        }
        if (candidate.ancestorIds.contains(item.id))
            return UnderListed;
    }
    return result;
}

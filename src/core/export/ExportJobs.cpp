/*
 * Turns a category sub-tree into export jobs and keeps a list of chosen categories free of
 * overlaps. The walk is depth-first: a call adds the job of its own category, then reads the
 * children and calls itself for each with the folder one level deeper. The first failure ends the
 * walk, and its text is handed up from call to call.
 */
#include "core/export/ExportJobs.h"

#include "core/store/Database.h"
#include "core/store/Listings.h"
#include "core/util/FileUtils.h"

#include <exception>

QString SafeCategoryFileName(const QString &categoryName)
{
    QString name = categoryName;
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == u'/' || u == u'\\' || u == u':' || u == u'*'
            || u == u'?' || u == u'"' || u == u'<' || u == u'>' || u == u'|')
            c = QLatin1Char('_');
    }
    // Checked after the replacement: "../a" is ".._a" by now and needs nothing more, so only a
    // name that is exactly one or two dots is left to change.
    if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        name += QLatin1Char('_');
    return name;
}

bool BuildExportJobs(const Database &dm, const QString &folder, const QString &categoryName,
                     const QString &parentName, QString &errorText, const QString &givenFolder,
                     int pictureMode, bool pictures, int depth, int jobRange, int categoryId,
                     const QString &extension, const QString &suffix, const QString &prefix)
{
    errorText.clear();
    ++depth;
    try {
        // With jobRange 2 the chosen category gets no job of its own, yet the walk still goes down
        // to its children, which run at depth 2.
        const bool levelTaken = (jobRange != 2 && depth == 1) || (jobRange != 1 && depth > 1);
        const QString fileName = SafeCategoryFileName(categoryName);
        if (levelTaken && HasListings(dm, 0, categoryId)) {
            const QString pictureFolder =
                PictureFolderFor(pictureMode, folder, givenFolder, true, fileName);
            const QString file = JoinPath(folder, fileName + extension);
            QString reason;
            if (!AddExportJob(dm, file, pictureFolder, categoryName, parentName, categoryId,
                              pictures, reason)) {
                errorText = reason;
                return false;
            }
        }
        if (jobRange == 0 || jobRange == 2) {
            // The children go into a folder named after this category; prefix
            // and suffix mark such folders below the first level only.
            const QString subFolder =
                depth == 1 ? fileName : SafeCategoryFileName(prefix + categoryName + suffix);
            // With folder "out" and extension ".csv", category A writes out/A.csv and its child B
            // out/A/B.csv; the children of B go to the folder prefix + B + suffix inside out/A.
            QList<Category> children;
            ListChildCategories(dm, children, categoryId);
            for (const Category &child : children) {
                QString reason;
                if (!BuildExportJobs(dm, JoinPath(folder, subFolder), child.name,
                                     categoryName, reason, givenFolder, pictureMode, pictures,
                                     depth, jobRange, child.id, extension, suffix, prefix)) {
                    errorText = reason;
                    return false;
                }
            }
        }
    } catch (const StoreError &error) {
        errorText = error.text();
        return false;
    } catch (const std::exception &error) {
        errorText = QString::fromLocal8Bit(error.what());
        return false;
    }
    return true;
}

int CheckExportListCandidate(const Category &candidate, QList<Category> &list)
{
    int result = 3;
    // Goes backwards so that removing an entry does not shift those still to be looked at.
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        const Category &item = list.at(i);
        if (item.id == candidate.id)
            return 0;
        if (item.ancestorIds.contains(candidate.id)) {
            list.removeAt(i);
            result = 2;
            // item refers to the removed entry and must not be used again.
            continue;
        }
        if (candidate.ancestorIds.contains(item.id))
            return 1;
    }
    return result;
}

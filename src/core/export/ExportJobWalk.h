#pragma once

#include <QList>
#include <QString>

#include "core/store/Category.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"

class Database;

// A category name made fit to be a file or folder name: every character no
// file name may hold ('/', '\', ':', '*', '?', '"', '<', '>', '|' and control
// characters) becomes '_', and "." or ".." as a whole name gets a '_', so an
// export never writes outside the folder it was given.
QString SafeCategoryFileName(const QString &categoryName);

// What a walk of the category tree into the export job list takes and how it
// names the files.
struct ExportWalkRequest
{
    QString extension = QStringLiteral(".csv");
    // Below the first level, the children of a category go to a folder
    // prefix + name + suffix.
    QString prefix;
    QString suffix;
    // JobRangeAll every level, JobRangeMain the chosen category only,
    // JobRangeSub its sub-categories only.
    JobRange jobRange = JobRangeAll;
    bool pictures = true;
    // A folder named like the file, "images" beside it, or givenFolder.
    PictureFolderMode pictureMode = PictureFolderSameName;
    QString givenFolder;
};

// Fills the export job list with one job per category of a sub-tree that has
// general rows. depth counts from 0 at the caller's level. The file of a
// category is folder/name + extension; its children go to folder/name (first
// level) or folder/prefix + name + suffix (below). False with errorText when a
// store statement fails; jobs added stay.
bool BuildExportJobs(const Database &db, const ExportWalkRequest &request, const QString &folder,
                     const QString &categoryName, const QString &parentName, int categoryId, int depth,
                     QString &errorText);

// The answers of CheckExportListCandidate.
enum ExportListCheck : int {
    AlreadyListed = 0,  // it is listed already (nothing changes)
    UnderListed = 1,    // it lies under a listed category (it must not be added)
    ReplacesListed = 2, // listed categories under it were removed from the list (add it)
    Unrelated = 3,      // it is unrelated to every listed category (add it)
};

// Whether candidate may join the export category list.
ExportListCheck CheckExportListCandidate(const Category &candidate, QList<Category> &list);

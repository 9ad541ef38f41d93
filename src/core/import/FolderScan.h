#pragma once

#include <QString>

#include "core/util/Paths.h"
#include "core/util/Pictures.h"

class Database;

// What a folder walk of the import takes and how it names things.
struct FolderScanRequest
{
    QString extension = QStringLiteral(".csv"); // the CSV files' extension, letter case ignored
    // Sub-folders are taken when their names start with prefix and end with
    // suffix (when given); their category names are the names without them.
    QString prefix;
    QString suffix;
    // JobRangeAll every level, JobRangeMain the chosen folder's files only,
    // JobRangeSub the sub-folders' files only.
    JobRange jobRange = JobRangeAll;
    bool importPictures = true;
    // A folder named like the CSV file, "images" beside it, or
    // givenPictureFolder (nothing is created in the walked tree).
    PictureFolderMode pictureMode = PictureFolderSameName;
    QString givenPictureFolder;
};

// Walks a folder tree into the import job list (ImFile): one job per CSV file
// with a category per file and per sub-folder, made hidden under
// parentCategoryId. depth counts from 0 at the caller's level, so the chosen
// folder is depth 1.
//
// A file A.csv and a sub-folder prefix+A+suffix of the same folder meet in
// one category A, looked up by import path among the parent's children.
// Entries are visited in name order; linked folders are not walked. False
// with errorText when a store statement fails; the jobs and categories made
// before stay.
bool ScanImportFolder(const Database &db, const FolderScanRequest &request, const QString &folder,
                      const QString &parentCategoryName, int parentCategoryId, int depth, QString &errorText);

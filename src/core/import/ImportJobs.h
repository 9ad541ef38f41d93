#pragma once

#include <QString>

class Database;

// Walks a folder tree into the import job list (ImFile): one job per CSV file
// (extension, e.g. ".csv", letter case ignored) with a category per file and
// per sub-folder, made hidden under parentCategoryId. depth counts from 0 at
// the caller's level, so the chosen folder is depth 1; jobRange 0 takes every
// level, 1 the chosen folder's files only, 2 the sub-folders' files only.
// Sub-folders are taken when their names start with prefix and end with
// suffix (when given); their category names are the names without them.
// pictureMode: 0 a folder named like the CSV file (created on the spot),
// 1 "images" beside it, 2 givenPictureFolder.
//
// A file A.csv and a sub-folder prefix+A+suffix of the same folder meet in
// one category A, looked up by import path among the parent's children.
// Entries are visited in name order; linked folders are not walked. False with errorText when a store
// statement fails; the jobs and categories made before stay.
bool ScanImportFolder(const Database &dm, const QString &folder, const QString &parentCategoryName,
                      const QString &prefix, QString &errorText, const QString &givenPictureFolder,
                      int pictureMode, bool importPictures, int depth, int jobRange,
                      int parentCategoryId, const QString &extension, const QString &suffix);

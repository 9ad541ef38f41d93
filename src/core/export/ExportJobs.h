#pragma once

#include <QList>
#include <QString>

#include "core/store/Category.h"

class Database;

// A category name made fit to be a file or folder name: every character no
// file name may hold ('/', '\', ':', '*', '?', '"', '<', '>', '|' and control
// characters) becomes '_', and "." or ".." as a whole name gets a '_', so an
// export never writes outside the folder it was given.
QString SafeCategoryFileName(const QString &categoryName);

// Fills the export job list with one job per category of a sub-tree that has
// general rows. depth counts from 0 at the caller's level; jobRange 0 takes
// every level, 1 the chosen category only, 2 its sub-categories only. The
// file of a category is folder/name + extension; its children go to
// folder/name (first level) or folder/prefix + name + suffix (below).
// pictureMode: 0 a folder named like the file, 1 "images" beside it, 2 givenFolder.
// False with errorText when a store statement fails; jobs added stay.
bool BuildExportJobs(const Database &dm, const QString &folder, const QString &categoryName,
                     const QString &parentName, QString &errorText, const QString &givenFolder,
                     int pictureMode, bool pictures, int depth, int jobRange, int categoryId,
                     const QString &extension, const QString &suffix, const QString &prefix);

// Whether candidate may join the export category list:
//   0 it is listed already (nothing changes);
//   1 it lies under a listed category (it must not be added);
//   2 listed categories under it were removed from the list (add it);
//   3 it is unrelated to every listed category (add it).
int CheckExportListCandidate(const Category &candidate, QList<Category> &list);

#pragma once

#include <QString>

// Where a CSV file's pictures lie, and the copies between such a folder and
// the picture store of the data folder.

// Where a CSV file's pictures lie.
enum PictureFolderMode {
    PictureFolderSameName = 0, // beside the CSV file, named like it without extension
    PictureFolderImages = 1,   // "images" beside the CSV file
    PictureFolderGiven = 2,    // a folder the user gives
};

enum PictureCopyDirection {
    PicturesToStore,   // name.tbi in the CSV's folder -> name.jpg in the store
    PicturesFromStore, // name.jpg (or name.gif) in the store -> name.tbi beside the CSV
};

// A picture folder of a CSV job. Mode 1: csvFolder/images; mode 2: the given
// folder unchanged; mode 0: for export csvFolder/csvName, for import the CSV
// path without its extension. Nothing is created.
QString PictureFolderFor(PictureFolderMode mode, const QString &csvFolder, const QString &givenFolder,
                         bool forExport, const QString &csvName);

// The picture store of the data folder, created when missing.
QString PictureStoreFolder();

// Copies the pictures named in names (one a line) between a CSV's picture
// folder and the picture store, as direction says. Unsafe names and failed
// copies are skipped. Returns the path of the last picture copied, empty when
// none was.
QString CopyPictureList(const QString &names, const QString &sourceFolder,
                        const QString &destinationFolder, PictureCopyDirection direction);


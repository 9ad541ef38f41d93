#pragma once

#include <QString>

// The one folder that holds DB2.MDB, images/, desc/ and settings/. Every path
// inside it is built here and nowhere else.
//
// Where it is, first match wins:
//   1. a folder set with setOverride() (the CLI's --data-dir, tests);
//   2. the folder named by the environment variable FERRYMARK_HOME;
//   3. the executable's folder, when it is writable (a portable install);
//   4. the per-user application data folder.
namespace DataFolder {

void setOverride(const QString &folder);
void clearOverride();

// Absolute path of the data folder, without a trailing '/'. Does not create it.
QString path();
// Creates the data folder when missing; false when that is impossible.
bool ensureExists(QString &errorText);

QString databasePath();        // <data>/DB2.MDB
QString pictureStorePath();    // <data>/images
QString descriptionStorePath(); // <data>/desc
QString settingsFolderPath();  // <data>/settings
QString settingsFilePath();    // <data>/settings/settings_fm.ini

// A path relative to the data folder made absolute; an absolute path is
// returned cleaned but otherwise unchanged.
QString resolve(const QString &path);

} // namespace DataFolder

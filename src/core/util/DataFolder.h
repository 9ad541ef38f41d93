#pragma once

#include <QString>

// The one folder that holds DB2.MDB, images/, desc/ and settings/. Every path
// inside it is built here and nowhere else.
//
// Where it is, first match wins:
//   1. a folder set with setOverride() (--data-dir of both programs, tests);
//   2. the folder named by the environment variable FERRYMARK_HOME;
//   3. the executable's folder, when it holds a file named "portable" or
//      already holds a DB2.MDB (a portable copy on a stick);
//   4. the per-user data folder, $XDG_DATA_HOME/ferrymark
//      (~/.local/share/ferrymark).
namespace DataFolder {

// What decides where the data folder is.
struct Inputs
{
    QString overrideFolder; // --data-dir
    QString homeVariable;   // $FERRYMARK_HOME
    QString programFolder;  // the executable's folder; empty when unknown
    QString perUserFolder;  // the per-user data folder
};

// The data folder the inputs name, absolute and cleaned.
QString locate(const Inputs &inputs);
// The inputs of this process: the override, the environment, the
// executable's folder and the per-user folder.
Inputs currentInputs();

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

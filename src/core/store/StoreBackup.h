#pragma once

#include <QString>

class Database;

// Backups of the whole data folder: the database (an online copy, consistent
// while other readers work), the description store desc/, the picture store
// images/ and the settings folder settings/.

// Saves the data folder into folder (created when missing). A folder that
// already holds a DB2.MDB is refused: a backup never overwrites another.
bool BackUpDataFolder(const Database &db, const QString &folder, QString &errorText);

// Replaces the data folder's contents by the backup in folder. The current
// state is backed up first into a new folder under the data folder's
// "backups" folder; savedCurrentTo receives it. db is reopened on the
// restored database. False with errorText; a failure after the first
// backup names where the current state was saved.
bool RestoreDataFolder(Database &db, const QString &folder, QString &savedCurrentTo, QString &errorText);

// The folder a restore saves the current state into: <data>/backups/before-restore-<time>.
QString BeforeRestoreFolder();

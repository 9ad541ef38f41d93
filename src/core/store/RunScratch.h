#pragma once

#include <QString>
#include <QStringList>

class Database;

// The scratch state of the import and export runs lives in tables of the
// connection's own: the job lists ImFile and ExFile and the Taobao 5.x
// staging table BabyNewData each get a temporary table of the same name and
// columns, which both engines find before the stored table whenever a
// statement names it. So two programs importing or exporting at the same
// time (two computers on one server, or the window and ferrymark-cli on one
// data folder) never see, empty or convert each other's jobs and staging
// rows, and a connection that ends takes its scratch rows with it.
//
// A worker thread's own connection gets tables of its own: a job list made
// on the window's connection reaches the worker as a list of jobs, never
// through the table.

// Makes the connection's scratch tables when missing. Cheap when they exist;
// a transaction that is rolled back takes tables it made with it, so every
// run calls this at its start. False with the engine's message.
bool PrepareRunScratch(const Database &db, QString &errorText);

// The tables that are the runs' scratch state.
QStringList RunScratchTableNames();

// On SQLite the rows a 4.x or Paipai file brings wait in a temporary table
// of their table's columns until the file is read, and then move into the
// stored table in one statement (5.x rows wait in BabyNewData anyway). A
// row inserted into a stored table inside the file's transaction is a
// statement of its own that could fail halfway (its mending trigger writes
// too), so SQLite first saves every page it changes: a leaf of the table and
// of each index and a pointer-map page, four pages a row into a temporary
// file.
//
// The staging table for rows of table, empty when they go straight in (on a
// server, where they go by COPY; and any table but BabyData and PPData).
QString ImportStagingTable(const Database &db, const QString &table);
// Makes the staging table of table when missing and empties it.
bool PrepareImportStaging(const Database &db, const QString &table, QString &errorText);
// Moves the staged rows' columns into table, in the order they were staged,
// and empties the staging table.
bool MoveStagedImportRows(const Database &db, const QString &table, const QStringList &columns, QString &errorText);

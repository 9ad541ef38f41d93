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

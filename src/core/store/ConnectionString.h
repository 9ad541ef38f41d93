#pragma once

#include <QString>

class Database;

// Connection strings of this port:
//   "Provider=...;Data Source=PATH;..." (PATH relative to the data folder), or
//   "FILE NAME=LINKFILE", a data-link file whose last non-comment line is such
//   a string.

// The database file a connection string names, resolved against the data
// folder; false with errorText when the string names none.
bool DatabasePathOfConnectionString(const QString &connectionString, QString &path, QString &errorText);

// Re-aims the connection with a connection string and opens it. On failure
// errorText is the engine's message alone and the connection stays closed.
bool TestConnection(Database &db, const QString &connectionString, QString &errorText);

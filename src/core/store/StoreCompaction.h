#pragma once

#include <QString>

class Database;

// New store files are made with incremental auto-vacuum: pages freed by
// deleting rows stay in the file until ReleaseFreePages gives them back to
// the file system. Stores made before keep their free pages for new rows
// (their file never shrinks).

// Gives the store's free pages back to the file system (the file shrinks);
// nothing for a store without incremental auto-vacuum or on another engine.
// False with the engine's message.
bool ReleaseFreePages(const Database &db, QString &errorText);

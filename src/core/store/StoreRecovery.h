#pragma once

#include <QString>

class Database;

// The start-up clean-up of a store, run when it opens and no other process
// is writing to its data folder: whatever interrupted runs left is removed.
//  - files an import created but never committed (its journal lists them);
//  - hidden categories (an import not finished) with their rows, and the
//    import job list that pointed at them;
//  - rows left in the 5.x staging table;
//  - temporary files of interrupted exports (".NAME.ferrymark-part") in the
//    folders of the export job list;
//  - description paths stored absolute by older versions become relative
//    to the data folder.
// Failures are not fatal: the store works without the clean-up. False with
// errorText when a step failed.
bool RecoverInterruptedRuns(const Database &db, QString &errorText);

// The suffix of an export's temporary file, written beside its target as
// "." + target name + this.
QString ExportPartSuffix(); // ".ferrymark-part"

// Deletes the hidden categories (imports never finished) with their rows,
// and empties the import job list when there were any, unless another
// living process has an import pending. Run under the data folder's lock.
bool RemoveUnfinishedImportCategories(const Database &db, QString &errorText);

// Rewrites description paths that point into this data folder's description
// store (or into the "desc" folder of a store that moved) relative to the
// data folder. False with the engine's message.
bool MakeDescriptionPathsRelative(const Database &db, QString &errorText);

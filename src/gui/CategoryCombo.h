#pragma once

class Database;
class QComboBox;
class QString;

// Appends the category items of the import and export windows' combo boxes
// (see CategoryComboItems); each item carries its CategoryComboItem as item
// data. False with the store's text when reading fails (nothing is added).
bool FillCategoryCombo(const Database &db, QComboBox *combo, bool addAll, bool topLevelOnly, QString &errorText);

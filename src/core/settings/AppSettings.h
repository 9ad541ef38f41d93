#pragma once

#include <QString>

// The settings file settings/settings_fm.ini of the data folder: the last
// choices of the import window, the export window and the database-settings
// dialog. The file is INI text in GB18030 (byte-identical to code page 936 for
// every GBK character); section and key names are matched without regard to
// letter case, and sections, keys and lines the program does not know are
// kept as they are when it writes.

// One field per key of the file; each member's initial value is that key's
// default.
struct AppSettings
{
    // [ConnSet]: the database-settings dialog
    QString ConnString = QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Data.mdb;Persist Security Info=False");
    QString ConnFile;
    int ConnSelect = 1; // 1 connection string, 0 data-link file

    // [EXPORT]: the export window
    int ExportPageIndex = 0;
    int ExportDirPageIndex = 0;
    QString ExFilePath;
    QString ExFileName;
    int ExFormat = 0;
    bool ExDescDefine = true;
    int ExRange = 0;
    bool ExImageCheck = true;
    int ExImageDir = 1;
    QString ExDirName;
    QString ExDir_SubPreDef;
    QString ExDir_SubSufDef;
    QString ExDir_ImageDir;
    int ExDir_Type = 1;
    bool ExDir_DescDefine = true;
    int ExDir_Range = 0;
    bool ExDir_ImageDirSame = true;
    bool ExDir_ImageDirFix = false;
    bool ExDir_ImageDirGiven = false;
    bool ExDir_ImageCheck = true;

    // [IMPORT]: the import window
    int ImportPageIndex = 0;
    int ImportDirPageIndex = 0;
    int ImCatSel = 0; // 0 new category, 1 existing category (any non-zero reads as 1)
    bool ImRepCat = false;
    QString ImFileName;
    bool ImImageCheck = true;
    QString ImImageDir;
    QString ImDirName;
    QString ImDir_SubPreDef;
    QString ImDir_SubSufDef;
    QString ImDir_ImageDir;
    int ImDir_CatSel = 0; // as ImCatSel
    int ImDir_Range = 0;
    bool ImDir_CatRep = false;
    bool ImDir_ImageDirSame = true;
    bool ImDir_ImageDirFix = false;
    bool ImDir_ImageDirGiven = false;
    bool ImDir_ImageCheck = true;
};

// The settings groups, the argument of LoadSettings and SaveSettings. Any
// other number does nothing and reports success.
enum SettingsGroup : int {
    SettingsAll = 0,        // reading only: connection, export, import in this order
    SettingsConnection = 3,
    SettingsExport = 4,
    SettingsImport = 5,
};

// The one settings record of the run, shared by every window.
AppSettings &appSettings();

// Full path of the settings file; with createFolder the "settings" folder
// (and any missing parent) is created first.
QString SettingsFilePath(bool createFolder = false);

// Reads the group's keys from the file into the shared record. A missing or
// unreadable file, section or key gives that key's default; a value that is
// not a number gives the default of a numeric key; "0x10" reads as 16; text
// is cut to 2047 characters. Never creates the folder or the file.
bool LoadSettings(SettingsGroup group);
bool LoadSettings(SettingsGroup group, QString &errorText);

// Writes the group's fields of the shared record to the file (group 3, 4 or
// 5; 0 writes nothing), creating the folder and the file when missing.
// Integers are written in decimal, booleans as 1 and 0. The file is replaced
// in one step, so a failed write leaves the old file whole; on failure the
// record keeps its values and errorText says "Unable to write to <path>".
bool SaveSettings(SettingsGroup group);
bool SaveSettings(SettingsGroup group, QString &errorText);

#pragma once

#include <QString>
#include <QStringView>

// File, path and picture-name helpers shared by import and export.
//
// Paths are joined with '/'. Helpers that split a path accept '\' as a
// separator too, since paths typed on Windows machines travel in the
// assistants' files and in old job lists.

// Where a CSV file's pictures lie.
enum PictureFolderMode {
    PictureFolderSameName = 0, // beside the CSV file, named like it without extension
    PictureFolderImages = 1,   // "images" beside the CSV file
    PictureFolderGiven = 2,    // a folder the user gives
};

// Which categories (or CSV files) a job walk takes: all, those at the first
// level of the walk only, or those below it only.
enum JobRange { JobRangeAll = 0, JobRangeMain = 1, JobRangeSub = 2 };

enum PictureCopyDirection {
    PicturesToStore,   // name.tbi in the CSV's folder -> name.jpg in the store
    PicturesFromStore, // name.jpg (or name.gif) in the store -> name.tbi beside the CSV
};

// "正在导入数据..." or "正在导出数据...".
QString BuildProgressCaption(bool import);

// folder + name with one '/' between them (none added when folder already
// ends with a separator); the folder is created with its missing parents.
QString EnsureSubfolder(const QString &folder, const QString &name);
// The path cut before its last '.' (the whole path when it has none); that
// folder is created.
QString FolderFromFilePath(const QString &filePath);
// The text before the last '.'; the whole text when there is none.
QString StripFileExt(const QString &fileName);
// The extension of the last path part, dot included ("" when it has none).
QString FileExtOf(const QString &fileName);
// Whether the name's extension equals ext (dot included), letter case ignored.
bool HasFileExt(const QString &fileName, const QString &ext);
// The text after the last '/' or '\'.
QString FileNamePart(const QString &path);
// The text up to and including the last '/' or '\' (empty when none).
QString FolderPart(const QString &path);
// folder + '/' + name, no separator doubled.
QString JoinPath(const QString &folder, const QString &name);

bool StartsWithText(const QString &affix, const QString &text); // case-sensitive
bool EndsWithText(const QString &affix, const QString &text);   // case-sensitive
QString RemovePrefix(const QString &affix, const QString &text);
QString RemoveSuffix(const QString &affix, const QString &text);

// A picture folder of a CSV job. Mode 1: csvFolder/images; mode 2: the given
// folder unchanged; mode 0: for export csvFolder/csvName, for import the CSV
// path without its extension (FolderFromFilePath, so it is created).
QString PictureFolderFor(PictureFolderMode mode, const QString &csvFolder, const QString &givenFolder,
                         bool forExport, const QString &csvName);

// The picture store and the description store of the data folder, created
// when missing.
QString PictureStoreFolder();
QString DescriptionStoreFolder();

// Whether a name that comes from data (a picture name, a description file
// name) may be used as one part of a path: not empty, not absolute, and free
// of '/', '\', ':' and "..". Names that fail are never joined to a folder.
bool IsSafeFileName(QStringView name);

// Copies source to destination, replacing an existing destination file; the
// destination's folder is created first. Returns destination on success,
// empty text otherwise. Never throws.
QString CopyFileReplacing(const QString &source, const QString &destination);

// Copies the pictures named in names (one a line) between a CSV's picture
// folder and the picture store, as direction says. Unsafe names and failed
// copies are skipped. Returns the path of the last picture copied, empty when
// none was.
QString CopyPictureList(const QString &names, const QString &sourceFolder,
                        const QString &destinationFolder, PictureCopyDirection direction);

// A path in the description store under which no file exists yet: the name
// itself, else the name with digits added before its extension (a.htm, a0.htm,
// a01.htm, ...).
QString MakeUniqueDescPath(const QString &fileName);

// Writes a description into a new file of the description store: the text
// with every pair of double quotes made one, in GB18030, followed by CR LF.
// The file is named after a new GUID ("{...}.htm"). Returns its path; on
// failure returns empty text and sets errorText.
QString SaveDescriptionFile(const QString &text, QString &errorText);

// The stored description at path made ready for a CSV cell: its lines joined
// without line breaks and every double quote doubled. A missing file (or an
// empty path) gives empty text without error; a read error sets errorText.
QString ReadDescriptionForCsv(const QString &path, QString &errorText);

// What the text of a Paipai description cell is: 1 an absolute path of an
// .htm/.html file (a drive-letter path, or a POSIX path starting with '/'),
// 2 a bare .htm/.html file name, 0 anything else (the description itself).
// Letter case is ignored.
int ClassifyDescPath(QStringView text);

// The field text without one leading and one trailing double quote.
QStringView UnquoteField(QStringView field);
inline QString UnquoteField(const QString &field)
{
    return UnquoteField(QStringView(field)).toString();
}

// 1-based position of the TAB that ends the field text starts with: the first
// TAB preceded by an even number of double quotes; 0 when there is none yet.
qsizetype FindFieldEndTab(QStringView text);

// 1-based position of the first occurrence of separator (occurrences taken
// left to right, not overlapping) preceded by an even number of double
// quotes; 0 when none.
qsizetype FindSeparatorOutsideQuotes(QStringView text, QStringView separator);

#pragma once

#include <QString>
#include <QStringView>

// Path helpers shared by import and export.
//
// Paths are joined with '/'. Helpers that split a path accept '\' as a
// separator too, since paths typed on Windows machines travel in the
// assistants' files and in old job lists.

// Which categories (or CSV files) a job walk takes: all, those at the first
// level of the walk only, or those below it only.
enum JobRange { JobRangeAll = 0, JobRangeMain = 1, JobRangeSub = 2 };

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

// Whether a name that comes from data (a picture name, a description file
// name) may be used as one part of a path: not empty, not absolute, and free
// of '/', '\', ':' and "..". Names that fail are never joined to a folder.
bool IsSafeFileName(QStringView name);

// Copies source to destination, replacing an existing destination file; the
// destination's folder is created first. Returns destination on success,
// empty text otherwise. Never throws.
QString CopyFileReplacing(const QString &source, const QString &destination);


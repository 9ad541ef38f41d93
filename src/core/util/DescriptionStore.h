#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The description store of the data folder: one GB18030 HTML file per
// listing description.

// The description store, created when missing.
QString DescriptionStoreFolder();

// A path in the description store under which no file exists yet: the name
// itself, else the name with digits added before its extension (a.htm, a0.htm,
// a01.htm, ...).
QString MakeUniqueDescPath(const QString &fileName);

// Writes a description into a new file of the description store: the text
// with every pair of double quotes made one, in GB18030, followed by CR LF.
// The file is named after a new GUID ("{...}.htm"); path receives the path
// that rows store: relative to the data folder ("desc/{...}.htm").
bool SaveDescriptionFile(const QString &text, QString &path, QString &errorText);

// The bytes of a description file made from an imported cell's text: every
// pair of double quotes made one, in GB18030, followed by CR LF.
QByteArray DescriptionCellBytes(const QString &text);

// The path a row stores for a file of the description store: "desc/" and
// its name, so that the data folder may move. Any other path unchanged.
QString StoredDescriptionPath(const QString &absolutePath);

// The file a stored description path stands for: a relative path within the
// data folder; an absolute one as it is, or, when it no longer exists and
// names a file of a "desc" folder, the file of that name in this data
// folder's store (a store moved or restored from elsewhere).
QString ResolveDescriptionPath(const QString &storedPath);

// What a description cell shows: the file it names, resolved (see
// ResolveDescriptionPath), when it is a stored path ("desc/....htm" or an
// absolute .htm/.html path); the cell itself otherwise (a description kept as
// text).
QString DescriptionSourceOf(const QString &cell);

// The stored description at storedPath (see ResolveDescriptionPath) made ready for a CSV cell: its lines joined
// without line breaks and every double quote doubled. A missing file (or an
// empty path) gives empty text and succeeds; false with errorText when
// reading fails.
bool ReadDescriptionForCsv(const QString &storedPath, QString &text, QString &errorText);

// A description file's bytes (GB18030) made ready for a CSV cell as
// ReadDescriptionForCsv makes them.
QString DescriptionBytesForCsv(const QByteArray &bytes);

// What the text of a Paipai description cell is: 1 an absolute path of an
// .htm/.html file (a drive-letter path, or a POSIX path starting with '/'),
// 2 a bare .htm/.html file name, 0 anything else (the description itself).
// Letter case is ignored.
int ClassifyDescPath(QStringView text);


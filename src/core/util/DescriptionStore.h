#pragma once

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
// The file is named after a new GUID ("{...}.htm"); path receives it.
bool SaveDescriptionFile(const QString &text, QString &path, QString &errorText);

// The stored description at path made ready for a CSV cell: its lines joined
// without line breaks and every double quote doubled. A missing file (or an
// empty path) gives empty text and succeeds; false with errorText when
// reading fails.
bool ReadDescriptionForCsv(const QString &path, QString &text, QString &errorText);

// What the text of a Paipai description cell is: 1 an absolute path of an
// .htm/.html file (a drive-letter path, or a POSIX path starting with '/'),
// 2 a bare .htm/.html file name, 0 anything else (the description itself).
// Letter case is ignored.
int ClassifyDescPath(QStringView text);


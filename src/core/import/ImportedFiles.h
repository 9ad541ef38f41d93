#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The files an import copies out of the seller's folders (pictures and
// description files): which may be taken, and how descriptions arrive in the
// store's encoding.

// A folder as links resolve it; the cleaned absolute path when it does not exist.
QString ResolvedFolder(const QString &folder);

enum class ImportSourceCheck {
    Regular,       // a regular file that may be copied
    Missing,       // no such file (or not a regular file)
    LinkedOutside, // reached through a link leading out of the allowed folders
};

// Whether the file at path may be copied: a regular file once links are
// resolved, lying in one of allowedFolders (as ResolvedFolder gives them) or
// reached without any link at all.
ImportSourceCheck CheckImportSource(const QString &path, const QStringList &allowedFolders);

// CheckImportSource for the many files of one import, most of them in a few
// folders: each folder is resolved once, and a file in it that is no link
// takes one lstat instead of resolving every part of its path.
class ImportSourceChecker
{
public:
    explicit ImportSourceChecker(const QStringList &allowedFolders);
    ImportSourceCheck check(const QString &path);

private:
    QStringList m_allowedFolders;
    QStringList m_allowedPrefixes; // each with its trailing slash
    QHash<QString, QString> m_resolvedFolders; // as the paths give it -> as links resolve it (empty: missing)
};

// Whether path, once links are resolved, lies inside folder (ResolvedFolder's form).
bool LiesInside(const QString &path, const QString &folder);

// Copies a description file into the store at destination in GB18030: a file
// in UTF-8 (with or without its mark) or UTF-16 (with its mark) is converted,
// any other file is copied as it is. Works in pieces, so a file of any size
// takes little memory. Returns destination, or empty text when it failed.
QString ImportDescriptionFile(const QString &source, const QString &destination);

// The bytes ImportDescriptionFile would write for source, for a store that
// keeps them as a row. False when the file cannot be read.
bool ImportedDescriptionBytes(const QString &source, QByteArray &bytes);

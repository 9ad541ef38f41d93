#include "core/util/Paths.h"

#include "core/util/CreatedFileLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

qsizetype lastSeparator(QStringView path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isSeparator(path[i]))
            return i;
    }
    return -1;
}

// Whether the file at path holds exactly the bytes still to be read from in
// (which is left at its start again).
bool sameContent(QFile &in, const QString &path)
{
    QFile other(path);
    if (!other.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    char a[16384];
    char b[16384];
    bool same = true;
    for (;;) {
        const qint64 got = in.read(a, sizeof a);
        if (got < 0 || other.read(b, got) != got || std::memcmp(a, b, size_t(got)) != 0) {
            same = false;
            break;
        }
        if (got == 0)
            break;
    }
    char extra;
    same = same && other.read(&extra, 1) == 0;
    in.seek(0);
    return same;
}

} // namespace

QString EnsureSubfolder(const QString &folder, const QString &name)
{
    const QString path = JoinPath(folder, name);
    QDir().mkpath(path);
    return path;
}

QString FolderFromFilePath(const QString &filePath)
{
    const qsizetype dot = filePath.lastIndexOf(QLatin1Char('.'));
    const QString folder = dot < 0 ? filePath : filePath.left(dot);
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

QString StripFileExt(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString FileExtOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < lastSeparator(fileName))
        return QString();
    return fileName.mid(dot);
}

bool HasFileExt(const QString &fileName, const QString &ext)
{
    return FileExtOf(fileName).compare(ext, Qt::CaseInsensitive) == 0;
}

QString FileNamePart(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString FolderPart(const QString &path)
{
    return path.left(lastSeparator(path) + 1);
}

QString JoinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (isSeparator(folder.back()))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool StartsWithText(const QString &affix, const QString &text)
{
    return text.startsWith(affix, Qt::CaseSensitive);
}

bool EndsWithText(const QString &affix, const QString &text)
{
    return text.endsWith(affix, Qt::CaseSensitive);
}

QString RemovePrefix(const QString &affix, const QString &text)
{
    return StartsWithText(affix, text) ? text.mid(affix.size()) : text;
}

QString RemoveSuffix(const QString &affix, const QString &text)
{
    return EndsWithText(affix, text) ? text.left(text.size() - affix.size()) : text;
}

bool IsSafeFileName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() == 0)
            return false;
    }
    return !name.contains(u"..");
}

QString CopyFileReplacing(const QString &source, const QString &destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return QString();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QString();
    struct stat from;
    if (::fstat(in.handle(), &from) != 0 || !S_ISREG(from.st_mode))
        return QString();
    struct stat to;
    const bool exists = ::stat(QFile::encodeName(destination).constData(), &to) == 0;
    // Copying a file onto itself leaves it as it is.
    if (exists && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
        return destination;
    // A file that holds the same bytes already is left as it is: exporting
    // into the same folder again writes nothing that has not changed.
    if (exists && S_ISREG(to.st_mode) && to.st_size == from.st_size && sameContent(in, destination))
        return destination;
    // Written in place, no temporary file, rename or sync per copy. An
    // existing file is overwritten and then cut to the new length: emptying
    // it first, or replacing it by a new file, makes the file system flush or
    // journal every one of them, which turns a re-export of many files into
    // minutes. The folder is made, or a file that cannot be opened for
    // writing removed, only when the first open fails.
    if (!exists)
        CreatedFileLog::noteCreating(destination);
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (exists) {
            if (!QFile::remove(destination))
                return QString();
        } else if (!QDir().mkpath(QFileInfo(destination).absolutePath())) {
            return QString();
        }
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return QString();
    }
    // The kernel copies the bytes itself where it can (no trip through
    // this process); otherwise they are read and written a chunk at a time,
    // on the descriptors as well, from where the kernel stopped.
    qint64 total = 0;
    bool failed = false;
    bool byKernel = true;
    for (;;) {
        if (byKernel) {
            const ssize_t got = ::copy_file_range(in.handle(), nullptr, out.handle(), nullptr, 1 << 30, 0);
            if (got > 0) {
                total += got;
                // Done at the length the file had when opened.
                if (total >= from.st_size)
                    break;
                continue;
            }
            if (got == 0)
                break;
            // Not between these two files (another file system, an old
            // kernel): the chunks from where it stopped.
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
                byKernel = false;
                continue;
            }
            failed = true;
            break;
        }
        char chunk[65536];
        const ssize_t got = ::read(in.handle(), chunk, sizeof chunk);
        if (got == 0)
            break;
        ssize_t written = 0;
        while (got > 0 && written < got) {
            const ssize_t now = ::write(out.handle(), chunk + written, size_t(got - written));
            if (now <= 0)
                break;
            written += now;
        }
        if (got < 0 || written != got) {
            failed = true;
            break;
        }
        total += got;
    }
    // A longer file that was there is cut to the new length.
    if (failed || (exists && out.size() != total && !out.resize(total))) {
        out.close();
        out.remove();
        return QString();
    }
    out.close();
    if (out.error() != QFileDevice::NoError) {
        out.remove();
        return QString();
    }
    return destination;
}

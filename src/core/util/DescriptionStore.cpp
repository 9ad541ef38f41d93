#include "core/util/DescriptionStore.h"

#include "core/util/CreatedFileLog.h"
#include "core/util/DataFolder.h"
#include "core/util/Gb18030.h"
#include "core/util/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

const QString kStoreFolderName = QStringLiteral("desc/");

QChar asciiLower(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 32)) : c;
}

bool endsWithHtmlExt(QStringView text, qsizetype &stemLength)
{
    // ".htm" or ".html", letters without case.
    static const char16_t html[] = u".html";
    for (const qsizetype len : {qsizetype(5), qsizetype(4)}) {
        if (text.size() < len)
            continue;
        const QStringView tail = text.right(len);
        bool same = true;
        for (qsizetype i = 0; i < len && same; ++i)
            same = asciiLower(tail[i]) == QChar(html[i]);
        if (same) {
            stemLength = text.size() - len;
            return true;
        }
    }
    return false;
}

// The characters a name inside a description reference may not hold.
bool isForbiddenNameChar(QChar c)
{
    switch (c.unicode()) {
    case u'\\': case u'/': case u'?': case u':': case u'*': case u'"': case u'<': case u'>': case u'|':
        return true;
    default:
        return false;
    }
}

// Backslash- (or slash-) separated names, each at least one character long and
// free of the forbidden characters; an empty run counts too.
bool isPathRun(QStringView run, QChar separator)
{
    qsizetype i = 0;
    while (i < run.size()) {
        if (run[i] != separator)
            return false;
        ++i;
        const qsizetype start = i;
        while (i < run.size() && !isForbiddenNameChar(run[i]))
            ++i;
        if (i == start)
            return false;
    }
    return true;
}

} // namespace

QString DescriptionStoreFolder()
{
    const QString folder = DataFolder::descriptionStorePath();
    QDir().mkpath(folder);
    return folder;
}

QString MakeUniqueDescPath(const QString &fileName)
{
    const QString store = DescriptionStoreFolder();
    QString name = fileName;
    QString candidate = JoinPath(store, name);
    for (int i = 0; QFileInfo::exists(candidate); ++i) {
        name = StripFileExt(name) + QString::number(i) + FileExtOf(name);
        candidate = JoinPath(store, name);
    }
    return candidate;
}

bool SaveDescriptionFile(const QString &text, QString &path, QString &errorText)
{
    errorText.clear();
    path.clear();
    const QString store = DataFolder::descriptionStorePath();
    const QUuid uuid = QUuid::createUuid();
    QString base = uuid.isNull()
        ? QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"))
        : uuid.toString(QUuid::WithBraces).toUpper();

    const QByteArray bytes = DescriptionCellBytes(text);

    // NewOnly makes taking a free name and creating the file one step. The
    // store is made when the first file cannot be created.
    QFile file;
    bool storeMade = false;
    for (int suffix = 0;;) {
        file.setFileName(JoinPath(store, base + QStringLiteral(".htm")));
        if (!file.exists())
            CreatedFileLog::noteCreating(file.fileName());
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!storeMade && !QFileInfo(store).isDir()) {
            storeMade = true;
            QDir().mkpath(store);
            continue;
        }
        if (!file.exists()) {
            errorText = file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(file.fileName());
            return false;
        }
        base += QString::number(suffix++);
    }
    if (file.write(bytes) != bytes.size()) {
        errorText = file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(file.fileName());
        file.close();
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        errorText = file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(file.fileName());
        return false;
    }
    path = StoredDescriptionPath(file.fileName());
    return true;
}

QByteArray DescriptionCellBytes(const QString &text)
{
    // Most texts hold no pair of double quotes: those are encoded as they
    // are, without a copy.
    bool pairs = false;
    for (qsizetype at = text.indexOf(QLatin1Char('"')); at >= 0 && at + 1 < text.size();
         at = text.indexOf(QLatin1Char('"'), at + 1)) {
        if (text.at(at + 1) == QLatin1Char('"')) {
            pairs = true;
            break;
        }
    }
    // GB18030 holds every character; a broken one (a lone surrogate from a
    // damaged file) is written as a replacement character, not refused. A
    // first half at the very end is broken only once the line break follows
    // it: that text is encoded with its line break.
    const bool halfAtEnd = !text.isEmpty() && text.back().isHighSurrogate();
    if (!pairs && !halfAtEnd)
        return EncodeGb18030(text) + QByteArrayLiteral("\r\n");
    // Each pair of double quotes becomes one, left to right, in one pass
    // (a pattern search per pair costs more than the encoding).
    QString body(text.size() + 2, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(body.data());
    const char16_t *in = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *const end = in + text.size();
    qsizetype used = 0;
    while (in < end) {
        const char16_t unit = *in++;
        out[used++] = unit;
        if (unit == u'"' && in < end && *in == u'"')
            ++in;
    }
    out[used++] = u'\r';
    out[used++] = u'\n';
    body.truncate(used);
    return EncodeGb18030(body);
}

QString StoredDescriptionPath(const QString &absolutePath)
{
    const QString store = QDir::cleanPath(DataFolder::descriptionStorePath()) + QLatin1Char('/');
    const QString path = QDir::cleanPath(absolutePath);
    if (path.startsWith(store) && path.indexOf(QLatin1Char('/'), store.size()) < 0)
        return kStoreFolderName + path.mid(store.size());
    return absolutePath;
}

QString ResolveDescriptionPath(const QString &storedPath)
{
    if (storedPath.isEmpty())
        return storedPath;
    QString normal = storedPath;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QDir::isAbsolutePath(normal))
        return DataFolder::resolve(normal);
    if (QFileInfo::exists(normal))
        return normal;
    // A store from another place (moved, restored, copied from another
    // machine): its description files now lie in this data folder's store.
    const QString name = FileNamePart(normal);
    const QString parent = FileNamePart(FolderPart(normal).chopped(1));
    if (parent.compare(QStringLiteral("desc"), Qt::CaseInsensitive) == 0 && !name.isEmpty()) {
        const QString moved = JoinPath(DataFolder::descriptionStorePath(), name);
        if (QFileInfo::exists(moved))
            return moved;
    }
    return normal;
}

QString DescriptionSourceOf(const QString &cell)
{
    const QString text = cell.trimmed();
    if (text.startsWith(kStoreFolderName) || ClassifyDescPath(text) == 1)
        return ResolveDescriptionPath(text);
    return cell;
}

bool ReadDescriptionForCsv(const QString &storedPath, QString &text, QString &errorText)
{
    errorText.clear();
    text.clear();
    const QString path = ResolveDescriptionPath(storedPath);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        errorText = file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(path);
        return false;
    }
    text = DescriptionBytesForCsv(bytes);
    return true;
}

QString DescriptionBytesForCsv(const QByteArray &bytes)
{
    QString decoded;
    AppendDecodedGb18030(decoded, bytes);

    QString text;
    text.reserve(decoded.size() + decoded.size() / 16);
    for (const QChar c : decoded) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('"'))
            text += c;
        text += c;
    }
    return text;
}

int ClassifyDescPath(QStringView text)
{
    qsizetype stem = 0;
    if (!endsWithHtmlExt(text, stem))
        return 0;
    const QStringView head = text.left(stem);
    // A drive letter, a colon, backslash-separated names.
    if (head.size() >= 2 && head[0].unicode() < 128 && head[0].isLetter() && head[1] == QLatin1Char(':')
        && isPathRun(head.mid(2), QLatin1Char('\\')))
        return 1;
    // A POSIX absolute path: slash-separated names.
    if (!head.isEmpty() && head[0] == QLatin1Char('/') && isPathRun(head, QLatin1Char('/')))
        return 1;
    for (const QChar c : head) {
        if (isForbiddenNameChar(c))
            return 0;
    }
    return 2;
}

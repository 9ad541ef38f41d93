/*
 * Recognises listing columns that hold pictures, splits such a cell into picture names, and finds
 * the stored file for one name. A cell is read as a Taobao list first; only when that finds no
 * entry is it split at plain separators. Names leave the splitter unchecked, and the safety check
 * comes when a name is about to be joined to the store folder.
 */
#include "core/util/PictureCells.h"

#include "core/util/Paths.h"

#include <QFileInfo>

namespace {

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Whether ":<digit>:<digit>:" starts at position colon.
bool isEntryTail(QStringView cell, qsizetype colon)
{
    return colon + 4 < cell.size() && cell[colon] == QLatin1Char(':') && isAsciiDigit(cell[colon + 1])
        && cell[colon + 2] == QLatin1Char(':') && isAsciiDigit(cell[colon + 3])
        && cell[colon + 4] == QLatin1Char(':');
}

// The names of a Taobao picture list; found is set when the cell holds at
// least one entry.
QStringList taobaoListNames(QStringView cell, bool &found)
{
    found = false;
    QStringList names;
    qsizetype start = 0;
    while (start < cell.size()) {
        qsizetype stop = start;
        while (stop < cell.size() && cell[stop] != QLatin1Char(';') && cell[stop] != QLatin1Char(':'))
            ++stop;
        if (stop == cell.size())
            break;
        // In "abc:1:0:|;" the colon at index 3 opens a tail, so start moves past its five
        // characters to 8, and the "|" is dropped at the ";".
        if (isEntryTail(cell, stop)) {
            // Set even when the name is empty, so ":1:0:|;" gives no names instead of being split
            // as plain text.
            found = true;
            const QStringView name = cell.mid(start, stop - start).trimmed();
            if (!name.isEmpty())
                names << name.toString();
            start = stop + 5;
        } else {
            start = stop + 1;
        }
    }
    return names;
}

bool isPlainSeparator(QChar c)
{
    switch (c.unicode()) {
    case u';': case u',': case u'|': case u'\t': case u'\r': case u'\n':
        return true;
    default:
        return false;
    }
}

} // namespace

bool IsPictureColumn(QStringView column)
{
    if (column == u"图片" || column == u"宝贝图片" || column == u"新图片")
        return true;
    return column.size() == 3 && column.startsWith(u"图片") && column[2].unicode() >= u'1'
        && column[2].unicode() <= u'5';
}

QStringList PictureNamesOfCell(QStringView cell)
{
    bool taobaoList = false;
    QStringList names = taobaoListNames(cell, taobaoList);
    if (taobaoList)
        return names;
    qsizetype start = 0;
    // Runs one step past the end so that the last name, which no separator follows, is taken too.
    for (qsizetype i = 0; i <= cell.size(); ++i) {
        if (i < cell.size() && !isPlainSeparator(cell[i]))
            continue;
        const QStringView name = cell.mid(start, i - start).trimmed();
        if (!name.isEmpty())
            names << name.toString();
        start = i + 1;
    }
    return names;
}

QString PictureStoreFileOf(const QString &storeFolder, const QString &name)
{
    if (!IsSafeFileName(name))
        return QString();
    // A name with its own extension matches last: "a.jpg" tries a.jpg.jpg, then a.jpg.gif, then
    // a.jpg.
    const QString candidates[] = {name + QStringLiteral(".jpg"), name + QStringLiteral(".gif"), name};
    for (const QString &candidate : candidates) {
        const QString path = JoinPath(storeFolder, candidate);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

/*
 * Merges the results of several imports into one report and turns that report into the texts for
 * the user, with counts in one line and each kind of notice in lines of its own.
 */
#include "core/import/ImportReport.h"

#include <QCoreApplication>

namespace {

void addUnique(QStringList &list, const QStringList &items)
{
    // Items keep the order in which they first came up, so a header ignored in ten files is named
    // once, at its first place.
    for (const QString &item : items) {
        if (!list.contains(item))
            list << item;
    }
}

QString joined(const QStringList &items)
{
    return items.join(QStringLiteral("、"));
}

} // namespace

void ImportReport::add(const ImportReport &other)
{
    rows += other.rows;
    picturesCopied += other.picturesCopied;
    picturesMissing += other.picturesMissing;
    addUnique(unknownColumns, other.unknownColumns);
    addUnique(linkedFiles, other.linkedFiles);
    addUnique(outsideFiles, other.outsideFiles);
    // Notices are appended even when equal to earlier ones, unlike the lists above.
    notices << other.notices;
}

QString ImportReport::countsText() const
{
    return QCoreApplication::translate("ImportReport", "共导入%1条记录，复制图片%2张，未找到图片%3张")
        .arg(rows)
        .arg(picturesCopied)
        .arg(picturesMissing);
}

QStringList ImportReport::noticeLines() const
{
    QStringList lines;
    if (!unknownColumns.isEmpty())
        lines << UnknownColumnsNotice(unknownColumns);
    if (!linkedFiles.isEmpty())
        lines << QCoreApplication::translate("ImportReport",
                                             "提示：以下文件经符号链接指向CSV文件所在文件夹之外，未复制：")
                + joined(linkedFiles);
    if (!outsideFiles.isEmpty())
        lines << QCoreApplication::translate("ImportReport", "提示：以下描述文件取自CSV文件所在文件夹之外：")
                + joined(outsideFiles);
    // Notices are stored without the heading, which is put before each one here.
    for (const QString &notice : notices)
        lines << QCoreApplication::translate("ImportReport", "提示：") + notice;
    return lines;
}

QString UnknownColumnsNotice(const QStringList &names)
{
    return QCoreApplication::translate("ImportReport", "提示：以下列未能识别，已忽略：") + joined(names);
}

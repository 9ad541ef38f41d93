#pragma once

#include <QString>
#include <QStringList>

// What an import did besides storing rows, for the user: how many rows it
// stored, how many pictures it copied or could not find, the header names it
// ignored and the files it would not take or took from elsewhere.
struct ImportReport
{
    int rows = 0;
    int picturesCopied = 0;
    int picturesMissing = 0;
    QStringList unknownColumns;  // header names that stand for no column, each once
    QStringList linkedFiles;     // files behind links leading out of the CSV's folder, not copied
    QStringList outsideFiles;    // description files taken from outside the CSV's folder
    QStringList notices;         // other notices, one a line

    void add(const ImportReport &other);

    // "共导入N条记录，复制图片N张，未找到图片N张"
    QString countsText() const;
    // The notice lines, each starting with "提示：" (empty when there is nothing to say).
    QStringList noticeLines() const;
};

// "提示：以下列未能识别，已忽略：" followed by the names joined by "、".
QString UnknownColumnsNotice(const QStringList &names);

/*
 * Checks, normalizes and builds the comma-separated id lists that are joined into SQL text.
 */
#include "store/IdList.h"

#include "store/StoreError.h"

#include <QRegularExpression>
#include <QStringList>

bool IsIdList(const QString &text)
{
    // The anchors cover the whole text: "3, -1" passes, while "", "1," and "1;2" fail.
    static const QRegularExpression pattern(
        QStringLiteral("\\A\\s*-?\\d{1,10}\\s*(,\\s*-?\\d{1,10}\\s*)*\\z"));
    return pattern.match(text).hasMatch();
}

// Returns the list without whitespace, "3, -1" as "3,-1".
QString CheckedIdList(const QString &text)
{
    if (!IsIdList(text))
        throw StoreError(QStringLiteral("Invalid id list: (") + text + QLatin1Char(')'));
    QString list = text;
    list.remove(QRegularExpression(QStringLiteral("\\s")));
    return list;
}

QString JoinIds(const QList<int> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

/*
 * Joins integers into comma-separated text and checks such text in one pass, as a small state
 * machine, before it is handed on for splicing into a statement. The overload for integers goes
 * through the same check, so an empty list becomes empty text and is refused.
 */
#include "core/store/IdList.h"

#include <QRegularExpression>
#include <QStringList>

bool IsIdList(const QString &text)
{
    // A hand-written scan: lists of many thousand ids are common (every
    // selected row of a grid), and must not depend on a regex engine's limits.
    enum { BeforeId, InSign, InDigits, AfterId } state = BeforeId;
    // Digits of the current id; the count starts again at each comma, so 1234567890 passes and an
    // eleventh digit is refused.
    int digits = 0;
    for (const QChar c : text) {
        const bool blank = c.isSpace();
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (state == AfterId || ++digits > 10)
                return false;
            state = InDigits;
        } else if (c == QLatin1Char('-')) {
            if (state != BeforeId)
                return false;
            state = InSign;
        } else if (c == QLatin1Char(',')) {
            if (state != InDigits && state != AfterId)
                return false;
            state = BeforeId;
            digits = 0;
        } else if (blank) {
            if (state == InSign)
                return false;
            // A blank ends the id: in "5 7" the 7 arrives in AfterId and is refused.
            if (state == InDigits)
                state = AfterId;
        } else {
            return false;
        }
    }
    // Empty text and "5," end in BeforeId and "-" ends in InSign, so they fail.
    return state == InDigits || state == AfterId;
}

bool CheckedIdList(const QString &text, QString &list, QString &errorText)
{
    errorText.clear();
    list.clear();
    if (!IsIdList(text)) {
        errorText = QStringLiteral("Invalid id list: (")
            + (text.size() > 200 ? text.left(200) + QStringLiteral("...") : text) + QLatin1Char(')');
        return false;
    }
    list = text;
    // Blanks go only after the check: removed first, "5 7" would pass as 57.
    list.remove(QRegularExpression(QStringLiteral("\\s")));
    return true;
}

bool CheckedIdList(const QList<int> &ids, QString &list, QString &errorText)
{
    return CheckedIdList(JoinIds(ids), list, errorText);
}

QString JoinIds(const QList<int> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

/*
 * Converts grid cells to tab-separated text and back. Writing quotes the fields that need it and
 * joins them; reading is a single pass over the characters whose state is the current field, the
 * current row and two flags, so quoted tabs and breaks stay inside their field.
 */
#include "gui/GridClipboard.h"

namespace {

QString quotedField(const QString &field)
{
    if (!field.contains(QLatin1Char('\t')) && !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r'))
        && !field.contains(QLatin1Char('"')))
        return field;
    // Inner quotes are doubled before the outer pair goes on, or the outer pair would be doubled
    // too: a"b becomes "a""b".
    QString quoted = field;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString TabSeparatedText(const QList<QStringList> &rows)
{
    QString text;
    for (const QStringList &row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString &field : row)
            fields << quotedField(field);
        text += fields.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

QList<QStringList> ParseTabSeparated(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;     // inside a quoted field
    bool fieldStart = true;  // nothing of the field read yet
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only as its first character; later on, as in 5"x, it is an
        // ordinary character.
        if (c == QLatin1Char('"') && fieldStart) {
            quoted = true;
            fieldStart = false;
        } else if (c == QLatin1Char('\t')) {
            row << field;
            field.clear();
            fieldStart = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one break; skipping the LF keeps it from adding a second, empty row.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            fieldStart = true;
        } else {
            field += c;
            fieldStart = false;
        }
    }
    // Keeps a last row that has no break: "a" and a TAB give two fields, the second empty. An
    // empty quoted field counts too, because its opening quote cleared fieldStart.
    if (!fieldStart || !row.isEmpty())
        rows << (row << field);
    return rows;
}

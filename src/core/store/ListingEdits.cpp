/*
 * Writes single-field edits into the listing tables and carries each one to the linked rows.
 * ApplyListingEdits runs applyEdit per edit: a BabyData or PPData row is written first, its
 * BaseData row is recomputed from it, and PropagateGeneralColumns then recomputes the remaining
 * dialect rows from BaseData. That order matters, because each step reads by SQL what the step
 * before has stored. What depends on what comes from the conversion expressions, searched for the
 * edited column names. ColumnsReachedByEdits follows the same path without a database, so a change
 * to one path has to be made in the other.
 */
#include "core/store/ListingEdits.h"

#include "core/store/Conversion.h"
#include "core/store/Database.h"
#include "core/store/SqlDialect.h"
#include "core/store/StoreError.h"
#include "core/store/StoreTransaction.h"
#include "core/store/TableDefs.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace {

const QString kGeneral = QStringLiteral("BaseData");
const QString kTaobao = QStringLiteral("BabyData");
const QString kPaipai = QStringLiteral("PPData");
const QString kPictureList = QStringLiteral("新图片");

// Columns that link a row to its listing and category: no edit recomputes them.
bool isLinkColumn(const QString &column)
{
    static const QStringList names = {QStringLiteral("TmpID"), QStringLiteral("cID"), QStringLiteral("选择"),
                                      QStringLiteral("bID"), QStringLiteral("id")};
    return names.contains(column, Qt::CaseInsensitive);
}

// Gives back the constant's own spelling, so "babydata" becomes "BabyData". Later == comparisons
// and the table names joined into SQL rely on this; a table that cannot be edited gives an empty
// string.
QString canonicalTable(const QString &table)
{
    for (const QString &name : {kGeneral, kTaobao, kPaipai}) {
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return name;
    }
    return QString();
}

QStringList pictureColumns()
{
    return {QStringLiteral("图片1"), QStringLiteral("图片2"), QStringLiteral("图片3"), QStringLiteral("图片4"),
            QStringLiteral("图片5")};
}

// The column names an expression reads: its words outside quoted texts.
QStringList columnsRead(const QString &expression)
{
    // A doubled quote needs no special case: 'a''b' matches as two adjacent literals, 'a' and 'b',
    // and both go. The space put in their place keeps the words on either side from joining into
    // one.
    static const QRegularExpression literal(QStringLiteral("'[^']*'"));
    // Without the Unicode option \w matches ASCII only, and column names in Chinese would not be
    // found. Keywords, functions and numbers are returned too; they count only if they equal a
    // column name.
    static const QRegularExpression word(QStringLiteral("\\w+"), QRegularExpression::UseUnicodePropertiesOption);
    QString text = expression;
    text.replace(literal, QStringLiteral(" "));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();)
        words << it.next().captured(0);
    return words;
}

// Whole words are compared, so an edit of 图片1 does not match an expression that reads 图片10, as a
// substring search would.
bool readsAny(const QString &expression, const QStringList &columns)
{
    for (const QString &w : columnsRead(expression)) {
        if (columns.contains(w, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The entries of a map whose expression reads one of the columns.
QList<ConversionColumn> targetsReading(const QString &source, const QString &target, const QStringList &columns)
{
    QList<ConversionColumn> found;
    for (const ConversionColumn &c : ConversionColumns(source, target)) {
        if (!isLinkColumn(c.target) && readsAny(c.expression, columns))
            found << c;
    }
    return found;
}

QStringList targetNames(const QList<ConversionColumn> &columns)
{
    QStringList names;
    for (const ConversionColumn &c : columns)
        names << c.target;
    return names;
}

// The first five main pictures (type 0) of a Taobao 4.x picture list.
QStringList mainPictureNames(const QString &pictures)
{
    // The captured name is followed by type 0 and one digit: "a:0:0:|;b:1:0:|;c:0:1:|;" gives a
    // and c, while b has type 1.
    static const QRegularExpression entry(QStringLiteral("([^;:]*?):0:\\d:"));
    QStringList names;
    for (auto it = entry.globalMatch(pictures); it.hasNext() && names.size() < 5;)
        names << it.next().captured(1);
    return names;
}

// The picture list built from the general picture columns, followed by the
// entries of the old list that are not main pictures.
QString mergedPictureList(const QString &built, const QString &old)
{
    QString merged = built;
    // Splitting removes the "|;" terminator, so it is put back on each entry kept. With built
    // "n:0:0:|;" and old "a:0:0:|;b:1:0:|;" the result is "n:0:0:|;b:1:0:|;". An entry without a
    // type field is dropped.
    const QStringList entries = old.split(QStringLiteral("|;"), Qt::SkipEmptyParts);
    for (const QString &e : entries) {
        const QString type = e.section(QLatin1Char(':'), 1, 1);
        if (!type.isEmpty() && type != QStringLiteral("0"))
            merged += e + QStringLiteral("|;");
    }
    return merged;
}

// The columns of the row's own table an edit of column changes.
QStringList sourceColumnsOf(const QString &table, const QString &column)
{
    // The edited column comes first. More than one entry means an edit of the Taobao picture list,
    // which is how applyEdit recognises that case.
    QStringList columns{column};
    if (table == kTaobao && column.compare(kPictureList, Qt::CaseInsensitive) == 0)
        columns << pictureColumns();
    return columns;
}

// Throws StoreError on a refused edit or a failed statement and opens no transaction itself; the
// caller's transaction has to undo what was already written.
void applyEdit(const Database &db, const ListingFieldEdit &edit)
{
    const QString table = canonicalTable(edit.table);
    const QString key = ListingEditKeyColumn(table);
    // Checked before any SQL is built, since table and key are joined into the statement text. The
    // key comparison matters for pID, which isLinkColumn does not list; changing a key would also
    // make the later look-ups by rowKey miss the row.
    if (table.isEmpty() || edit.column.isEmpty() || isLinkColumn(edit.column)
        || edit.column.compare(key, Qt::CaseInsensitive) == 0)
        throw StoreError(QCoreApplication::translate("ListingEdits", "“%1”列不能修改").arg(edit.column));
    const TableDef *def = FindTableDef(table);
    db.exec(QStringLiteral("update ") + table + QStringLiteral(" set ") + SqlDialect::quoteIdentifier(edit.column)
                + QLatin1Char('=') + SqlDialect::valuePlaceholder(db.engine(), def ? def->column(edit.column) : nullptr)
                + QStringLiteral(" where ") + key + QStringLiteral("=?"),
            {edit.value, edit.rowKey});
    const QStringList changed = sourceColumnsOf(table, edit.column);
    if (changed.size() > 1) {
        // A new picture list refills the row's own picture columns.
        const QStringList names = mainPictureNames(edit.value.toString());
        QStringList sets;
        QVariantList params;
        const QStringList columns = pictureColumns();
        for (int i = 0; i < columns.size(); ++i) {
            sets << columns.at(i) + QStringLiteral("=?");
            // Columns beyond the names found are set to null, so no picture of the old list
            // lingers: two names fill 图片1 and 图片2 and clear the other three.
            params << (i < names.size() ? QVariant(names.at(i)) : QVariant());
        }
        params << edit.rowKey;
        db.exec(QStringLiteral("update BabyData set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where ID=?"),
                params);
    }
    if (table == kGeneral) {
        PropagateGeneralColumns(db, changed, QStringLiteral("bID=?"), {edit.rowKey});
        return;
    }
    // Uses changed rather than the edited column alone, so that general columns computed from the
    // refilled picture columns are found too. With no target the edit stays in its own row.
    const QList<ConversionColumn> targets = targetsReading(table, kGeneral, changed);
    if (targets.isEmpty())
        return;
    const QVariant listingId =
        db.scalar(QStringLiteral("select bID from ") + table + QStringLiteral(" where ") + key + QStringLiteral("=?"),
                  {edit.rowKey});
    // A row not linked to a listing keeps its edit, but there is nothing to carry it to.
    if (listingId.isNull())
        return;
    QStringList sets;
    QVariantList params;
    for (const ConversionColumn &c : targets) {
        // Each target has a subselect with its own placeholder, so rowKey is bound once per target
        // and listingId last: three targets bind key, key, key, listingId.
        sets << SqlDialect::quoteIdentifier(c.target) + QStringLiteral("=(select ") + c.expression + QStringLiteral(" from ") + table
                + QStringLiteral(" where ") + table + QLatin1Char('.') + key + QStringLiteral("=?)");
        params << edit.rowKey;
    }
    params << listingId;
    db.exec(QStringLiteral("update BaseData set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where bID=?"),
            params);
    // The source table is skipped so that the value just entered is not replaced by its own
    // conversion to the general format and back.
    PropagateGeneralColumns(db, targetNames(targets), QStringLiteral("bID=?"), {listingId}, table);
}

} // namespace

QString ListingEditKeyColumn(const QString &table)
{
    const QString name = canonicalTable(table);
    if (name == kGeneral)
        return QStringLiteral("bID");
    if (name == kTaobao)
        return QStringLiteral("ID");
    if (name == kPaipai)
        return QStringLiteral("pID");
    return QString();
}

// BaseData must already hold the new values, as they are read from there. The condition and its
// params are reused for every statement, and the caller supplies the transaction.
void PropagateGeneralColumns(const Database &db, const QStringList &generalColumns, const QString &bidCondition,
                             const QVariantList &params, const QString &skippedTable)
{
    for (const QString &table : {kTaobao, kPaipai}) {
        if (table.compare(skippedTable, Qt::CaseInsensitive) == 0)
            continue;
        const QList<ConversionColumn> targets = targetsReading(kGeneral, table, generalColumns);
        QStringList sets;
        QString pictureExpression;
        for (const ConversionColumn &c : targets) {
            const QString value = QStringLiteral("(select ") + c.expression
                + QStringLiteral(" from BaseData where BaseData.bID=") + table + QStringLiteral(".bID)");
            // The picture list is held back from the set-based update, which would overwrite the
            // entries of other picture types.
            if (table == kTaobao && c.target == kPictureList)
                pictureExpression = value;
            else
                sets << SqlDialect::quoteIdentifier(c.target) + QLatin1Char('=') + value;
        }
        const QString where = QStringLiteral(" where bID is not null and ") + bidCondition;
        // The picture list may be the only target; an update with an empty set list would not be
        // valid SQL.
        if (!sets.isEmpty())
            db.exec(QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(',')) + where,
                    params);
        if (pictureExpression.isEmpty())
            continue;
        // Merged row by row: entries of other picture types stay.
        QList<QPair<QVariant, QString>> lists;
        {
            // The block ends the query before the updates below write to the same table. Column 1
            // is the stored list, column 2 the newly built one.
            QSqlQuery q = db.exec(QStringLiteral("select ID,新图片,") + pictureExpression + QStringLiteral(" from ")
                                      + table + where,
                                  params);
            while (q.next())
                lists.append({q.value(0), mergedPictureList(q.value(2).toString(), q.value(1).toString())});
        }
        for (const auto &row : std::as_const(lists))
            db.exec(QStringLiteral("update BabyData set 新图片=? where ID=?"), {row.second, row.first});
    }
}

bool ApplyListingEdits(const Database &db, const QList<ListingFieldEdit> &edits, QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        StoreTransaction transaction(db);
        // Later edits see the rows as earlier ones left them, so of two edits of the same field
        // the last one wins.
        for (const ListingFieldEdit &edit : edits)
            applyEdit(db, edit);
        transaction.commit();
    });
}

// Looks at names only: whether a row is linked, or whether applyEdit would refuse the column, is
// not checked, so the result can name more than is really changed.
QHash<QString, QStringList> ColumnsReachedByEdits(const QList<ListingFieldEdit> &edits)
{
    QHash<QString, QStringList> reached;
    auto add = [&reached](const QString &table, const QStringList &columns) {
        // Operator[] creates the table's entry even when no column follows; the loop at the end
        // removes such empty entries.
        QStringList &list = reached[table];
        for (const QString &c : columns) {
            if (!list.contains(c, Qt::CaseInsensitive))
                list << c;
        }
    };
    for (const ListingFieldEdit &edit : edits) {
        const QString table = canonicalTable(edit.table);
        if (table.isEmpty())
            continue;
        const QStringList changed = sourceColumnsOf(table, edit.column);
        add(table, changed);
        const QStringList general =
            table == kGeneral ? changed : targetNames(targetsReading(table, kGeneral, changed));
        if (general.isEmpty())
            continue;
        add(kGeneral, general);
        for (const QString &dialect : {kTaobao, kPaipai}) {
            if (dialect != table)
                add(dialect, targetNames(targetsReading(kGeneral, dialect, general)));
        }
    }
    // erase returns the next position, so the iterator is advanced only when the entry stays.
    for (auto it = reached.begin(); it != reached.end();) {
        if (it->isEmpty())
            it = reached.erase(it);
        else
            ++it;
    }
    return reached;
}

bool ListingIdsOfEdits(const Database &db, const QList<ListingFieldEdit> &edits, QList<int> &listingIds,
                       QString &errorText)
{
    listingIds.clear();
    return RunStoreCall(errorText, [&] {
        QSet<int> seen;
        for (const ListingFieldEdit &edit : edits) {
            const QString table = canonicalTable(edit.table);
            if (table.isEmpty())
                continue;
            const QVariant id = db.scalar(QStringLiteral("select bID from ") + table + QStringLiteral(" where ")
                                              + ListingEditKeyColumn(table) + QStringLiteral("=?"),
                                          {edit.rowKey});
            // Ids keep the order of first appearance: edits of a BabyData row and of the BaseData
            // row of listing 7 give 7 once.
            if (!id.isNull() && !seen.contains(id.toInt())) {
                seen.insert(id.toInt());
                listingIds << id.toInt();
            }
        }
    });
}

/*
 * Imports the rows of a UTF-16LE CSV file into a store table. ImportCsvFile checks the file and
 * its header, then feeds blocks of text to CsvBodyReader, which cuts them into lines and fields,
 * converts each field by its column's rule and hands finished rows to a CsvRowTarget.
 * DatabaseRowTarget is the target used here: it inserts the rows in batched transactions and
 * copies the description and picture files they refer to. The text buffer is shared between
 * reading and parsing, because an unfinished line stays in it until the next block is appended.
 * Failures below ImportCsvFile travel as StoreError and are turned into a message there.
 */
#include "core/import/CsvReader.h"

#include "core/store/Database.h"
#include "core/store/Listings.h"
#include "core/store/StoreError.h"
#include "core/util/FileUtils.h"
#include "core/util/ProgressSink.h"
#include "core/util/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include <charconv>
#include <memory>
#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The engine's text for a field index beyond the row set's columns.
const QString kNoSuchColumn = QStringLiteral("在对应所需名称或序数的集合中，未找到项目。");

// Prefers the text of the database itself and falls back to Qt's combined text when the database
// gave none.
QString engineMessage(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text.trimmed();
}

// A text value that is never NULL, so an empty field stores an empty text.
QVariant textValue(QStringView text)
{
    if (text.isEmpty())
        return QVariant(QStringLiteral(""));
    return QVariant(text.toString());
}

// Integer division has to add half the divisor before truncating, and negative values are mirrored
// so that both signs behave alike: 25000 / 10000 gives 3 and -25000 / 10000 gives -3.
qint64 roundedDiv(qint64 value, qint64 divisor)
{
    // Half away from zero.
    return value >= 0 ? (value + divisor / 2) / divisor : -((-value + divisor / 2) / divisor);
}

// Appends up to CsvReadBlockBytes of the file to buffer as UTF-16LE text.
void readBlock(QFile &file, QString &buffer)
{
    // The block is limited to what is left, so a read that returns less than asked for is a real
    // failure and not the end of the file.
    const qint64 remaining = file.size() - file.pos();
    const qint64 bytes = qMin(CsvReadBlockBytes, remaining);
    const qsizetype chars = qsizetype(bytes / 2);
    // New text goes behind what the buffer already holds, which is the unfinished line consume()
    // kept.
    const qsizetype old = buffer.size();
    buffer.resize(old + chars);
    char *target = reinterpret_cast<char *>(buffer.data() + old);
    const qint64 got = file.read(target, chars * 2);
    if (got != chars * 2) {
        // Takes back the enlarged part, so that no uninitialised characters remain in the buffer
        // when the error is thrown.
        buffer.resize(old);
        throw StoreError(file.errorString());
    }
    if (bytes % 2) {
        // An odd last byte is not a character.
        char skipped = 0;
        // The byte must still be read: otherwise atEnd() would stay false with one byte left, and
        // the loop in ImportCsvFile would go on adding empty blocks without end.
        file.read(&skipped, 1);
    }
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    // The bytes were copied as they stand in the file, so a big-endian machine has to swap each
    // unit.
    for (qsizetype i = old; i < buffer.size(); ++i)
        buffer[i] = QChar(qFromLittleEndian<char16_t>(buffer[i].unicode()));
#endif
}

// Writes the rows of one file into its table through one prepared INSERT,
// committing every few thousand rows; copies pictures and descriptions.
class DatabaseRowTarget final : public CsvRowTarget
{
public:
    // Prepares the INSERT from the layout's columns, in their order; postRow binds values by
    // position, so a row must have the same length and order as layout.columns. Throws StoreError
    // when the database is closed or the statement cannot be prepared.
    DatabaseRowTarget(const Database &dm, const ReaderLayout &layout, const QString &filePath,
                      const QString &pictureStore, const QString &pictureFolder)
        : m_db(dm.connection()), m_insert(m_db), m_filePath(filePath), m_pictureStore(pictureStore),
          m_pictureFolder(pictureFolder)
    {
        if (!dm.isOpen())
            throw StoreError(QStringLiteral("The database connection is closed."));
        QString names;
        QString marks;
        for (const QString &column : layout.columns) {
            if (!names.isEmpty()) {
                names += QLatin1Char(',');
                marks += QLatin1Char(',');
            }
            // Column names are quoted because they are not limited to plain identifiers; names
            // such as 选择 occur among them.
            names += QLatin1Char('"') + column + QLatin1Char('"');
            marks += QLatin1Char('?');
        }
        if (!m_insert.prepare(QStringLiteral("INSERT INTO ") + layout.table + QStringLiteral(" (") + names
                              + QStringLiteral(") VALUES (") + marks + QLatin1Char(')')))
            throw StoreError(engineMessage(m_insert.lastError()));
        // When no transaction can be started the flag stays false, commit() then has nothing to do
        // and postRow skips its batch commits.
        m_inTransaction = m_db.transaction();
    }

    // Leaving by an exception therefore also keeps the rows posted so far, unless commit() already
    // ran.
    ~DatabaseRowTarget() override { commit(); }

    // Makes every row posted so far permanent.
    bool commit()
    {
        if (!m_inTransaction)
            return true;
        // Cleared before the attempt, so that a second call, for instance from the destructor,
        // does not commit or roll back again.
        m_inTransaction = false;
        if (m_db.commit())
            return true;
        m_db.rollback();
        return false;
    }

    QString commitError() const { return engineMessage(m_db.lastError()); }

    // Inserts one row and throws StoreError when the database refuses it. The transaction stays
    // open in that case, so the earlier rows of the batch can still be committed by the caller.
    void postRow(const QVector<QVariant> &values) override
    {
        for (int i = 0; i < values.size(); ++i)
            m_insert.bindValue(i, values[i]);
        if (!m_insert.exec())
            throw StoreError(engineMessage(m_insert.lastError()));
        // Counts only inside a transaction. After 2000 rows the batch is committed and a new
        // transaction begins, so a later failure can lose at most the current batch.
        if (m_inTransaction && ++m_sinceCommit >= kRowsPerCommit) {
            m_sinceCommit = 0;
            if (!commit())
                throw StoreError(commitError());
            m_inTransaction = m_db.transaction();
        }
    }

    QString storeDescription(const QString &text) override
    {
        QString error;
        const QString path = SaveDescriptionFile(text, error);
        if (!error.isEmpty())
            throw StoreError(error);
        return path;
    }

    // Copies the description file a cell refers to and returns the path of the copy, or an empty
    // text when the reference is not acceptable. Class 1 is taken as an absolute path; other
    // classes must be a bare file name, looked up in the folder whose path is that of the CSV file
    // without its extension. MakeUniqueDescPath supplies the name of the copy.
    QString copyDescriptionFile(const QString &reference, int referenceClass) override
    {
        if (referenceClass == 1) {
            // Opening the file the cell names is the point; a drive-letter
            // path means nothing here and is not looked up relative to anything.
            if (!QDir::isAbsolutePath(reference))
                return QString();
            return CopyFileReplacing(reference, MakeUniqueDescPath(FileNamePart(reference)));
        }
        if (!IsSafeFileName(reference))
            return QString();
        return CopyFileReplacing(JoinPath(StripFileExt(m_filePath), reference), MakeUniqueDescPath(reference));
    }

    // Copies the listed pictures from the import's picture folder into the picture store.
    void copyTaobaoPictures(const QString &names) override
    {
        CopyPictureList(names, m_pictureFolder, m_pictureStore, PicturesToStore);
    }

    // A name that IsSafeFileName rejects is skipped without an error, and the outcome of the copy
    // is not reported, so a missing picture does not stop the import.
    void copyPaipaiPicture(const QString &fileName) override
    {
        if (IsSafeFileName(fileName))
            CopyFileReplacing(JoinPath(m_pictureFolder, fileName), JoinPath(m_pictureStore, fileName));
    }

private:
    static constexpr int kRowsPerCommit = 2000;
    QSqlDatabase m_db;
    QSqlQuery m_insert;
    QString m_filePath;
    QString m_pictureStore;
    QString m_pictureFolder;
    bool m_inTransaction = false;
    int m_sinceCommit = 0;
};

} // namespace

QString CsvOpenFailedText(const QString &filePath, const QString &systemMessage)
{
    return QStringLiteral("当前CSV文件【") + filePath + QStringLiteral("】") + kCrLf
        + QStringLiteral("错误信息：") + systemMessage;
}

// The tool named in the message depends on the kind the user chose to import, since at this point
// nothing but the first two bytes of the file has been read.
QString CsvNoByteOrderMarkText(const QString &filePath, int dataKind)
{
    QString tool;
    if (dataKind == KindTaobao4)
        tool = QStringLiteral("“4.X系列的淘宝助理”");
    else if (dataKind == KindTaobao5)
        tool = QStringLiteral("“5.X系列的淘宝助理”");
    else if (dataKind == KindPaipai)
        tool = QStringLiteral("“最新版本的拍拍助理”");
    return QStringLiteral("当前CSV文件：") + filePath + kCrLf + QStringLiteral("软件无法识别，可能不是标准格式。")
        + kCrLf + kCrLf + QStringLiteral("请先导入") + tool
        + QStringLiteral("转换为标准格式再使用本软件进行转换！");
}

QString CsvNotTaobaoText(const QString &filePath)
{
    return QStringLiteral("当前CSV文件【") + filePath + QStringLiteral("】") + kCrLf
        + QStringLiteral("不是淘宝助理格式，无法导入。") + kCrLf + kCrLf
        + QStringLiteral("请偿试使用拍拍助理格式导入！");
}

QString CsvNotPaipaiText(const QString &filePath)
{
    return QStringLiteral("当前CSV文件【") + filePath + QStringLiteral("】") + kCrLf
        + QStringLiteral("不是拍拍助理格式，无法导入。") + kCrLf + kCrLf
        + QStringLiteral("请偿试使用淘宝助理格式导入！");
}

// recordNumber counts records, not physical lines, so a quoted line break or a record spread over
// several lines does not advance it. It is 0 when the failure came before the reader existed.
QString CsvRowErrorText(const QString &filePath, int recordNumber, const QString &message)
{
    return QStringLiteral("当前CSV文件【") + filePath + QStringLiteral("】") + kCrLf
        + QStringLiteral("出错行号：") + QString::number(recordNumber) + kCrLf + QStringLiteral("错误信息：")
        + message;
}

QString CsvYouaRefusedText()
{
    return QStringLiteral("暂不支持导入有啊助理格式的文件！");
}

// Reads a number into ten-thousandths, so "1.25" gives 12500 and "-3e2" gives -3000000.
// Surrounding spaces are ignored; anything else that is not part of the number, such as a
// thousands comma or a unit, makes it return false and leaves tenThousandths untouched.
bool ParseCsvNumber(QStringView text, qint64 &tenThousandths)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    const qsizetype length = end - begin;
    // The limit matches the size of ascii below, which is filled without a further check.
    if (length == 0 || length > 64)
        return false;
    // Only plain decimal notation: sign, digits, one point, an exponent.
    char ascii[64];
    qsizetype i = 0;
    qsizetype mantissaDigits = 0;
    const auto at = [&](qsizetype k) { return text[begin + k].unicode(); };
    if (at(0) == u'+' || at(0) == u'-')
        ++i;
    while (i < length && at(i) >= u'0' && at(i) <= u'9') {
        ++i;
        ++mantissaDigits;
    }
    if (i < length && at(i) == u'.') {
        ++i;
        while (i < length && at(i) >= u'0' && at(i) <= u'9') {
            ++i;
            ++mantissaDigits;
        }
    }
    // Digits may stand on either side of the point, so "5." and ".5" pass, but a lone sign or
    // point does not.
    if (mantissaDigits == 0)
        return false;
    if (i < length && (at(i) == u'e' || at(i) == u'E')) {
        ++i;
        if (i < length && (at(i) == u'+' || at(i) == u'-'))
            ++i;
        const qsizetype expStart = i;
        while (i < length && at(i) >= u'0' && at(i) <= u'9')
            ++i;
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (i == expStart)
            return false;
    }
    if (i != length)
        return false;
    // Narrowing to char loses nothing, because the scan above let only ASCII characters through.
    for (qsizetype k = 0; k < length; ++k)
        ascii[k] = char(at(k));
    const char *first = ascii;
    // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over.
    if (*first == '+')
        ++first;
    double value = 0;
    const auto result = std::from_chars(first, ascii + length, value);
    if (result.ec != std::errc() || result.ptr != ascii + length || !std::isfinite(value))
        return false;
    // The range of a currency amount.
    if (std::fabs(value) > 922337203685477.0)
        return false;
    tenThousandths = qint64(std::llround(value * 10000.0));
    return true;
}

CsvBodyReader::CsvBodyReader(const ReaderLayout &layout, const QString &terminator, int categoryId,
                             bool importPictures, CsvRowTarget &target, ProgressSink &progress)
    : m_layout(layout), m_target(target), m_progress(progress), m_terminator(terminator),
      m_categoryId(categoryId), m_importPictures(importPictures)
{
    // One cell per row-set column, reused for each record.
    m_row.resize(layout.columns.size());
}

// Scans the buffer for TABs and terminators outside double quotes and reports them through field()
// and endLine(). m_scan, m_fieldStart and m_lineStart are indexes into the buffer and survive
// between calls, so text already scanned is not scanned again when the next block arrives. The
// caller may only append to the buffer in between. With atEnd set, the remaining text is taken as
// the last line and the state is reset.
void CsvBodyReader::consume(QString &buffer, bool atEnd)
{
    const QChar *data = buffer.constData();
    const qsizetype n = buffer.size();
    const bool noTerminator = m_terminator.isEmpty();
    const char16_t t0 = noTerminator ? 0 : m_terminator[0].unicode();
    const bool twoChars = m_terminator.size() == 2;
    qsizetype i = m_scan;
    while (i < n) {
        const char16_t c = data[i].unicode();
        // The quote, TAB, CR and LF all have codes no higher than the quote's, so one comparison
        // passes over ordinary text.
        if (c > u'"') {
            ++i;
            continue;
        }
        if (c == u'"') {
            // A doubled quote inside a quoted field toggles twice and leaves the state as it was,
            // so it needs no case of its own.
            m_inQuotes = !m_inQuotes;
            ++i;
            continue;
        }
        // TABs and line breaks inside quotes belong to the field's text.
        if (m_inQuotes) {
            ++i;
            continue;
        }
        if (c == u'\t') {
            field(data + m_fieldStart, i - m_fieldStart);
            m_fieldStart = ++i;
            continue;
        }
        // Without a terminator t0 is 0, and the second test keeps a NUL character in the text from
        // passing for a line end.
        if (c == t0 && !noTerminator) {
            if (twoChars) {
                if (i + 1 >= n) {
                    // At the end of the file no LF can follow, so the CR counts as text of the
                    // last field.
                    if (atEnd) {
                        ++i;
                        continue;
                    }
                    break; // the LF may come with the next block
                }
                // With CR LF as terminator, a lone CR is ordinary text.
                if (data[i + 1] != QLatin1Char('\n')) {
                    ++i;
                    continue;
                }
            }
            // Called before i moves on, because endLine measures the last field from m_fieldStart
            // up to the terminator.
            endLine(data, i, true);
            i += m_terminator.size();
            m_lineStart = m_fieldStart = i;
            continue;
        }
        ++i;
    }
    m_scan = i;
    if (atEnd) {
        // A last line without a terminator still counts. When the file ends with a terminator,
        // m_lineStart equals n and no extra line arises. A quote still open here makes the line
        // unbalanced, and its last field is not stored.
        if (m_lineStart < n)
            endLine(data, n, !m_inQuotes);
        buffer.clear();
        m_scan = m_lineStart = m_fieldStart = 0;
        m_inQuotes = false;
        return;
    }
    // Keep only the unfinished line.
    if (m_lineStart > 0) {
        // The three indexes have to move together with the text. For example, with m_lineStart
        // 100, m_fieldStart 120 and m_scan 130, they become 0, 20 and 30.
        buffer.remove(0, m_lineStart);
        m_scan -= m_lineStart;
        m_fieldStart -= m_lineStart;
        m_lineStart = 0;
    }
}

// Starts a new record, or continues the current one when its earlier lines did not fill the
// header's columns. A row is posted only when the next record begins, since until then further
// lines may still add fields to it.
void CsvBodyReader::beginLine()
{
    m_lineStarted = true;
    if (m_records > 0 && !m_recordComplete)
        return; // a short record goes on with this line's fields
    ++m_records;
    if (m_rowPending)
        postPendingRow();
    // Null marks a cell that no field has reached; finish() and postPendingRow() rely on telling
    // it from an empty text.
    m_row.fill(QVariant());
    m_rowPending = true;
    m_recordComplete = false;
    m_fieldIndex = 0;
}

// Puts one field into the next cell of the current row. The text is a view into the buffer and is
// converted at once, before the buffer can change. Throws StoreError when the record has more
// fields than the row set has columns.
void CsvBodyReader::field(const QChar *data, qsizetype length)
{
    if (!m_lineStarted)
        beginLine();
    if (m_skipRest)
        return;
    const int index = m_fieldIndex;
    if (index >= m_row.size())
        throw StoreError(kNoSuchColumn);
    // A column that no header name stands for keeps null, though its position is still used up.
    m_row[index] = m_layout.matched[index] ? convert(index, QStringView(data, length)) : QVariant();
    if (index == m_layout.cutColumn)
        m_skipRest = true; // the rest of the record is dropped
    ++m_fieldIndex;
}

// Closes a line: stores the field after its last TAB, then decides whether the record is complete.
// A blank line after a complete record opens a new record without fields, and since that record is
// short, the next line fills it; blank lines therefore add no rows of their own.
void CsvBodyReader::endLine(const QChar *data, qsizetype end, bool balanced)
{
    if (!m_lineStarted)
        beginLine();
    if (balanced) {
        if (end > m_fieldStart)
            field(data + m_fieldStart, end - m_fieldStart);
        else if (end > m_lineStart
                 && (m_layout.fileKind == KindTaobao5 || m_fieldIndex == m_layout.headerCount - 1))
            // A 5.x line ending in a TAB ends with an empty field; so does a
            // line whose TAB leaves its record one field short: its last
            // column is empty, not continued on the next line.
            field(data + end, 0);
    }
    // A record is also complete once its cut column was read, however few fields it has, because
    // the rest is not wanted.
    m_recordComplete = m_skipRest || m_fieldIndex >= m_layout.headerCount;
    m_skipRest = false;
    m_lineStarted = false;

    const int position = m_records;
    m_progress.setPosition(position);
    // The total is not known while reading, so the maximum moves 1000 further each time the count
    // reaches it.
    if (position == m_progressMaximum) {
        m_progressMaximum += 1000;
        m_progress.setMaximum(m_progressMaximum);
    }
    m_progress.setLabelText(QStringLiteral("当前/总数：") + QString::number(position) + QLatin1Char('/')
                            + QString::number(m_progressMaximum));
    m_progress.processEvents();
}

// Posts the last record, which no following record pushes out. Must be called once, after
// consume() has been given the end of the file.
void CsvBodyReader::finish()
{
    if (!m_rowPending)
        return;
    const int title = m_layout.titleColumn;
    if (title >= 0 && m_row[title].isNull()) {
        m_rowPending = false; // nothing was read into it
        return;
    }
    postPendingRow();
}

void CsvBodyReader::postPendingRow()
{
    // Cleared first, so that a row whose pictures or insert throw is not posted a second time.
    m_rowPending = false;
    if (m_importPictures)
        applyPictures();
    // The chosen category replaces whatever the file held in this column, whereas the selection
    // column is only filled when it is null.
    if (m_layout.cidColumn >= 0)
        m_row[m_layout.cidColumn] = m_categoryId;
    if (m_layout.selectColumn >= 0 && m_row[m_layout.selectColumn].isNull())
        m_row[m_layout.selectColumn] = 0;
    m_target.postRow(m_row);
    // Reached only when postRow did not throw, so the count covers rows the target accepted.
    ++m_posted;
}

// Copies the pictures the pending row names and rewrites its picture cells. It has to run before
// the row is posted, because the cells it changes are part of that row.
void CsvBodyReader::applyPictures()
{
    if (m_layout.fileKind == KindPaipai) {
        for (const int column : m_layout.pictureColumns) {
            if (column < 0)
                continue;
            const QString name = m_row[column].toString();
            if (name.isEmpty())
                continue;
            m_target.copyPaipaiPicture(name);
            // The copy needs the full file name, but the store keeps the name without its
            // extension.
            m_row[column] = StripFileExt(name);
        }
        return;
    }
    if (m_layout.pictureListColumn < 0)
        return;
    const QString list = m_row[m_layout.pictureListColumn].toString();
    if (list.isEmpty())
        return;
    // Entries of the list look like name:digit:digit: and the pattern captures the name. All
    // listed pictures are copied, whatever their digits.
    const QString names = CollectRegexMatches(list, QStringLiteral("([^;:]*?):\\d:\\d:"));
    if (!names.isEmpty())
        m_target.copyTaobaoPictures(names);
    // The main pictures are told by the first digit, 1 in a 5.x file and 0 in a 4.x file. In the
    // 5.x list "a:1:0:;b:1:1:;c:2:0:" the names a, b and c are copied, but only a and b go into
    // the first two picture columns.
    const QString mainPattern = m_layout.fileKind == KindTaobao5 ? QStringLiteral("([^;:]*?):1:\\d:")
                                                                 : QStringLiteral("([^;:]*?):0:\\d:");
    const QString mainNames = CollectRegexMatches(list, mainPattern);
    if (mainNames.isEmpty())
        return;
    const QStringList main = mainNames.split(kCrLf);
    // Names beyond the number of picture columns are left out of the row.
    for (int k = 0; k < main.size() && k < m_layout.pictureColumns.size(); ++k) {
        if (m_layout.pictureColumns[k] >= 0)
            m_row[m_layout.pictureColumns[k]] = main[k];
    }
}

// Turns a field's raw text into the value for its column. The description rules write or copy a
// file right away, while the field is read and before its row is posted.
QVariant CsvBodyReader::convert(int column, QStringView raw)
{
    const ReaderRule rule = m_layout.rules[column];
    const QStringView value = UnquoteField(raw);
    switch (rule) {
    case ReaderRule::Integer:
    case ReaderRule::Decimal:
    case ReaderRule::Flag: {
        qint64 amount = 0;
        if (!ParseCsvNumber(value, amount))
            return QVariant();
        // The amount is in ten-thousandths, so "2.5" arrives as 25000 and is stored as 3.
        if (rule == ReaderRule::Integer)
            return QVariant(roundedDiv(amount, 10000));
        // True is stored as -1, not 1.
        if (rule == ReaderRule::Flag)
            return QVariant(amount != 0 ? -1 : 0);
        // Rounds to two decimals in whole numbers first: "12.3456" arrives as 123456, becomes 1235
        // and is stored as 12.35.
        return QVariant(double(roundedDiv(amount, 100)) / 100.0);
    }
    case ReaderRule::Text:
        return textValue(value);
    // The text "12,34" becomes ",12,34,"; commas already at the ends are not doubled, and an empty
    // text stays empty.
    case ReaderRule::ShopCategories: {
        if (value.isEmpty())
            return textValue(value);
        QString text;
        text.reserve(value.size() + 2);
        if (value.front() != QLatin1Char(','))
            text += QLatin1Char(',');
        text += value;
        if (value.back() != QLatin1Char(','))
            text += QLatin1Char(',');
        return text;
    }
    case ReaderRule::Properties:
        if (value.isEmpty() || value.back() == QLatin1Char(';'))
            return textValue(value);
        return QString(value.toString() + QLatin1Char(';'));
    case ReaderRule::Description:
        return m_target.storeDescription(value.toString());
    case ReaderRule::PaipaiDescription: {
        const int referenceClass = ClassifyDescPath(value);
        // Class 0 means the cell is no file reference but the description itself.
        if (referenceClass == 0)
            return m_target.storeDescription(value.toString());
        const QString path = m_target.copyDescriptionFile(value.toString(), referenceClass);
        // When the target returned no path, the cell gets an empty text and the row is still
        // imported.
        return textValue(path);
    }
    }
    return QVariant();
}

// Imports one file and returns false with errorText set on failure. dataKind names the expected
// kind on entry and becomes KindTaobao5 when the header shows a 5.x file. A failure among the rows
// does not undo the import: rows posted before it are committed and counted in rowsPosted.
bool ImportCsvFile(const Database &dm, const QString &filePath, int categoryId, QString &errorText,
                   const QString &pictureStore, const QString &pictureFolder, bool importPictures,
                   ProgressSink &progress, int &dataKind, int *rowsPosted)
{
    errorText.clear();
    if (rowsPosted)
        *rowsPosted = 0;
    if (dataKind != KindTaobao4 && dataKind != KindTaobao5 && dataKind != KindPaipai) {
        errorText = CsvYouaRefusedText();
        return false;
    }
    QFile file(filePath);
    if (QFileInfo(filePath).isDir() || !file.open(QIODevice::ReadOnly)) {
        // For a directory open() is not tried, so the file has no error text of its own and a
        // fixed one is used.
        errorText = CsvOpenFailedText(filePath, QFileInfo(filePath).isDir()
                                                    ? QStringLiteral("Is a directory")
                                                    : file.errorString());
        return false;
    }
    progress.setMaximum(1000);
    progress.setPosition(0);

    const QByteArray mark = file.read(2);
    // Only the UTF-16LE mark is accepted, which is why readBlock can copy bytes straight into the
    // string.
    if (mark != QByteArray("\xFF\xFE", 2)) {
        errorText = CsvNoByteOrderMarkText(filePath, dataKind);
        return false;
    }

    QString buffer;
    int records = 0;
    try {
        readBlock(file, buffer);
    } catch (const StoreError &e) {
        errorText = CsvOpenFailedText(filePath, e.text());
        return false;
    }
    const CsvHeaderInfo header = ReadCsvHeader(buffer, dataKind);
    if (header.status == CsvHeaderInfo::NotTaobao) {
        errorText = CsvNotTaobaoText(filePath);
        return false;
    }
    if (header.status == CsvHeaderInfo::NotPaipai) {
        errorText = CsvNotPaipaiText(filePath);
        return false;
    }
    if (header.fileKind == KindTaobao5)
        dataKind = KindTaobao5;
    // consume() starts at index 0 and would otherwise read the header lines as a record.
    buffer.remove(0, header.bodyStart);

    const ReaderLayout layout = BuildReaderLayout(header.fileKind, header.headerLine);
    // Declared outside the try block so that the handler can still read the counts and commit. The
    // target comes first because the reader keeps a reference to it and must be destroyed before
    // it.
    std::unique_ptr<DatabaseRowTarget> target;
    std::unique_ptr<CsvBodyReader> reader;
    try {
        target = std::make_unique<DatabaseRowTarget>(dm, layout, filePath, pictureStore, pictureFolder);
        reader = std::make_unique<CsvBodyReader>(layout, header.terminator, categoryId, importPictures,
                                                 *target, progress);
        for (;;) {
            // Asked before parsing: when it is true, the buffer already holds the last text of the
            // file, and consume() may close the final line.
            const bool atEnd = file.atEnd();
            reader->consume(buffer, atEnd);
            if (atEnd)
                break;
            readBlock(file, buffer);
        }
        reader->finish();
        if (rowsPosted)
            *rowsPosted = reader->rowsPosted();
        if (!target->commit())
            throw StoreError(target->commitError());
    } catch (const StoreError &e) {
        if (reader) {
            // The count includes the record that was being read when the failure occurred.
            records = reader->recordCount();
            if (rowsPosted)
                *rowsPosted = reader->rowsPosted();
        }
        if (target)
            target->commit(); // rows posted before the failure stay
        errorText = CsvRowErrorText(filePath, records, e.text());
        return false;
    }
    return true;
}

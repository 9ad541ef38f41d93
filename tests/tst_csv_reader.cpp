/*
 * Exercises the CSV import from its parts up to whole files: line ends, header matching, numbers,
 * the record and field loops, byte decoding, and then ImportCsvFile() writing into a store. The
 * reader-level cases drive a CsvBodyReader directly and collect its rows in a recording target, so
 * nothing reaches a table. The file-level cases write a CSV into the case's own folder, run it
 * through the import() helper and read tables, descriptions and pictures back. One store serves
 * the whole run and is emptied before each case, so cases may run alone or in another order.
 * Engine differences are handled in the helpers and in a few branches on db().engine().
 */
#include "ImportFixtures.h"
#include "StoreFixture.h"

#include "core/import/CsvBodyReader.h"
#include "core/import/CsvImport.h"
#include "core/import/CsvLayouts.h"
#include "core/import/CsvTextSource.h"
#include "core/import/HeaderNames.h"
#include "core/store/Database.h"
#include "core/store/FileStores.h"
#include "core/store/Listings.h"
#include "core/store/Schema.h"
#include "core/util/DataFolder.h"
#include "core/util/DescriptionStore.h"
#include "core/util/ProgressSink.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace fixture;

namespace {

// Records rows instead of writing them; descriptions become "DESC:" + text.
class RecordingTarget : public CsvRowTarget
{
public:
    // Whole rows in the order they were posted, with values in the order of the layout's columns,
    // so a test finds a value through layout.columns.indexOf().
    QList<QVector<QVariant>> rows;
    QStringList copiedPictures;
    void postRow(const QVector<QVariant> &values) override { rows << values; }
    QString storeDescription(const QString &text) override { return QStringLiteral("DESC:") + text; }
    QString copyDescriptionFile(const QString &reference, int referenceClass) override
    {
        // The class number is filled in before the reference is appended, so a reference that
        // itself contains %1 stays as it is. Class 2 and "d.htm" give "COPY2:d.htm".
        return QStringLiteral("COPY%1:").arg(referenceClass) + reference;
    }
    void copyTaobaoPictures(const QString &names) override { copiedPictures << names; }
    void copyPaipaiPicture(const QString &fileName) override { copiedPictures << fileName; }
};

// Keeps only the latest label, maximum and position, so a test sees the state the bar ended in,
// not the steps on the way; events is the one running count.
class RecordingProgress : public ProgressSink
{
public:
    int maximum = 0;
    // Starts below zero so that a bar that was never moved can be told from one that was set to 0.
    int position = -1;
    QString label;
    // blockBoundaries() expects this to equal the number of records, which ties processEvents() to
    // one call per record.
    int events = 0;
    void setLabelText(const QString &text) override { label = text; }
    void setMaximum(int value) override { maximum = value; }
    void setPosition(int value) override { position = value; }
    void processEvents() override { ++events; }
};

// Asks for the encoding by name because the Encoding enum of QStringConverter has no value for
// GB18030; the Qt build that runs the tests must know the name.
QByteArray gb18030(const QString &text)
{
    QStringEncoder encoder("GB18030");
    // encode() returns a proxy that refers to encoder. The conversion to QByteArray happens in the
    // return itself, while encoder still exists; keeping the proxy in an auto variable and
    // returning that would not work.
    return encoder.encode(text);
}

// Keeps null apart from empty text in the expected strings. In Qt 6 a QVariant holding an empty
// QString is not null, so a field that was read as empty shows as "" and a column nothing was
// written to shows as "<null>".
QString show(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

// The first three columns of every row, "|"-joined, one string per row.
QStringList firstColumns(const QList<QVector<QVariant>> &rows, int count = 3)
{
    QStringList out;
    for (const QVector<QVariant> &row : rows) {
        QStringList cells;
        // There is no bounds check, so count must not exceed the number of columns in the row. A
        // row of a, 1 and ",x," becomes "a|1|,x,".
        for (int i = 0; i < count; ++i)
            cells << show(row[i]);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Reads body through a CsvBodyReader fed in pieces of chunk characters.
QStringList readBody(const ReaderLayout &layout, const QString &terminator, const QString &body,
                     qsizetype chunk, int columns = 3)
{
    // Target, progress and reader are new for each call, so that the chunk sizes bodyRecords()
    // tries do not influence each other.
    RecordingTarget target;
    NullProgressSink progress;
    CsvBodyReader reader(layout, terminator, 7, false, target, progress);
    QString buffer;
    // The same buffer is passed each time and this loop only appends to it, so a record cut by one
    // piece goes on in the next. The second argument turns true with the last piece: a body of 7
    // characters in pieces of 5 gives false at 0, because 5 < 7, and true at 5, because 10 >= 7.
    for (qsizetype at = 0; at < body.size(); at += chunk) {
        buffer += body.mid(at, chunk);
        reader.consume(buffer, at + chunk >= body.size());
    }
    // The loop above does not run at all for an empty body, so the reader gets its one final call
    // here. This is the case of a file that holds nothing but its header.
    if (body.isEmpty())
        reader.consume(buffer, true);
    // Comes after the consume() call that was told the text is complete, and before the rows are
    // looked at.
    reader.finish();
    return firstColumns(target.rows, columns);
}

} // namespace

// QtTest runs each private slot as a test, takes the rows for foo() from foo_data(), and calls
// init() before each of those rows. Helpers therefore have to stay outside the slots section, or
// they would be run as tests. Those using db() or m_root work only after initTestCase() and init()
// have set these up.
class TestCsvReader : public QObject
{
    Q_OBJECT

private:
    // Only builds the path and creates nothing, which missingFile() relies on. The name may hold a
    // subfolder, as in "abs/Item.HTML".
    QString tablePath(const QString &name) { return m_root + QLatin1Char('/') + name; }

    // Rows of a table as name -> value maps, in insertion order.
    QList<QHash<QString, QVariant>> rowsOf(const QString &table)
    {
        QList<QHash<QString, QVariant>> rows;
        QSqlQuery q = db().exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
        while (q.next()) {
            // Keyed by name, so the order of columns in the schema does not matter to the tests.
            // Reading a name the table does not have through a const hash gives a null QVariant,
            // just like an SQL NULL, so a misspelt column in an isNull() check goes unnoticed.
            QHash<QString, QVariant> row;
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                row.insert(record.fieldName(i), q.value(i));
            rows << row;
        }
        return rows;
    }

    // The name goes into the SQL text as it stands, so it has to be a table name written in the
    // tests, not a value read from a file.
    int countOf(const QString &table)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }

    // kind works in both directions: it goes in as the kind of the job and comes back as
    // ImportCsvFile() left it, on failure too. taobao5File() passes 1 and gets 2 back. Pictures
    // are looked for in the case's "pics" folder unless the caller names another one.
    bool import(const QString &path, int &kind, QString &error, bool pictures = true,
                RecordingProgress *progress = nullptr, ImportReport *report = nullptr,
                const QString &pictureFolder = QString())
    {
        RecordingProgress local;
        // ImportCsvFile() works on a variable of the enum type, while the tests carry plain ints
        // because these fit in test data columns. Hence the copy here and the copy back after the
        // call.
        DataKind dataKind = DataKind(kind);
        // The 7 is the value taobao4File() later finds in cID. Changing it here means changing it
        // there.
        const bool ok = ImportCsvFile(db(), path, 7, error, DataFolder::pictureStorePath(),
                                      pictureFolder.isEmpty() ? m_root + QStringLiteral("/pics") : pictureFolder,
                                      pictures, progress ? *progress : local, dataKind, nullptr, report);
        kind = dataKind;
        return ok;
    }

    // The text of the description file a row names, read from the store's
    // description store.
    QString descriptionText(const QString &storedPath)
    {
        QByteArray bytes;
        bool found = false;
        QString error;
        // A failed read and a description that is not there both end in a marker text that no test
        // expects, so the comparison in the calling test fails and shows it.
        if (!DescriptionFileStore::of(db())->read(storedPath, bytes, found, error) || !found)
            return QStringLiteral("<missing>");
        // The store keeps descriptions in GB18030. A text that was stored in another encoding
        // would come out garbled here and fail the comparison, so each use of this helper checks
        // the encoding as well.
        QStringDecoder decoder("GB18030");
        return decoder.decode(bytes);
    }

    // A picture of the store's picture store.
    QByteArray storedPicture(const QString &name)
    {
        // An empty picture and an absent one stay different: the first gives an empty array, the
        // second the marker.
        QByteArray bytes;
        return PictureStore::of(db())->readBytes(name, bytes) ? bytes : QByteArray("<missing>");
    }

    // The names of the store's pictures, sorted.
    QStringList storedPictureNames()
    {
        // With SQLite the pictures are plain files. A folder that was not created yet gives an
        // empty list rather than an error, which is the state init() leaves behind.
        if (db().engine() == DatabaseEngine::SQLite)
            return QDir(DataFolder::pictureStorePath()).entryList(QDir::Files);
        QStringList names;
        // PostgreSQL folds unquoted names to lower case, so the mixed-case table and column names
        // need their double quotes.
        QSqlQuery q = db().exec(QStringLiteral("SELECT \"Name\" FROM \"StoredPicture\" ORDER BY \"Name\""));
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

    // What a row names a description file copied in by the reader as: its
    // path in the data folder's store, or the row key of a server's.
    QString copiedDescription(const QString &name)
    {
        // A copied file is named by its full path here, whereas a text the reader stored itself
        // starts with "desc/" on either engine, as taobao4File() checks.
        if (db().engine() == DatabaseEngine::SQLite)
            return DataFolder::descriptionStorePath() + QLatin1Char('/') + name;
        return QStringLiteral("desc/") + name;
    }

private slots:
    void initTestCase()
    {
        FERRYMARK_SKIP_WITHOUT_TEST_SERVER();
        // One store for every case; init() empties it.
        m_store = std::make_unique<StoreFixture>(StoreFixture::KeepDataFolder);
        // When a check fails in initTestCase(), QtTest runs none of the test functions, so the
        // cases can use db() without testing the store again.
        QVERIFY(m_store->ok());
    }
    // Every case starts with empty listing tables and stores and a folder of its own.
    void init()
    {
        // init() runs once per data row, so each row gets its own folder: case1, case2 and so on.
        // Files written by one row can then not be picked up by the next, even under the same
        // name.
        m_root = m_store->root() + QStringLiteral("/case") + QString::number(++m_case);
        // A test that imports into a further table has to add it here, or its rows would stay for
        // the cases after it.
        for (const char *table : {"BabyData", "BabyNewData", "PPData"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // Removes the folders themselves and not just their contents. refusals() depends on that:
        // it takes a description folder that exists afterwards as a sign that a refused import
        // wrote something.
        QDir(DataFolder::descriptionStorePath()).removeRecursively();
        QDir(DataFolder::pictureStorePath()).removeRecursively();
        // On PostgreSQL pictures and descriptions are rows of these two tables, so removing the
        // folders above does not empty the stores.
        if (db().engine() == DatabaseEngine::PostgreSQL) {
            db().exec(QStringLiteral("DELETE FROM \"StoredPicture\""));
            db().exec(QStringLiteral("DELETE FROM \"StoredDescription\""));
        }
    }
    void cleanupTestCase()
    {
        // The store goes first, so that whatever the fixture does on its way out still happens
        // with the data folder it ran in.
        m_store.reset();
        DataFolder::clearOverride();
    }

    // The first break in the text decides for the whole file, and a CR directly followed by LF
    // counts as one CR LF break. In "a\rb\r\n" the lone CR comes first, so CR wins although a CR
    // LF follows. Breaks of other kinds later in the text change nothing.
    void lineTerminator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("crlf") << QStringLiteral("a\r\nb\nc\r") << QStringLiteral("\r\n");
        QTest::newRow("lf") << QStringLiteral("a\nb\r\n") << QStringLiteral("\n");
        QTest::newRow("cr") << QStringLiteral("a\rb\r\n") << QStringLiteral("\r");
        QTest::newRow("cr then lf then crlf") << QStringLiteral("a\rb\nc\r\n") << QStringLiteral("\r");
        QTest::newRow("lf then cr then crlf") << QStringLiteral("a\nb\rc\r\n") << QStringLiteral("\n");
        QTest::newRow("only lf") << QStringLiteral("a\nb") << QStringLiteral("\n");
        QTest::newRow("only cr") << QStringLiteral("a\rb") << QStringLiteral("\r");
        QTest::newRow("cr before lf") << QStringLiteral("a\rb\n") << QStringLiteral("\r");
        // A text without a break gives an empty result. QString compares null and empty as equal,
        // so this row does not tell which of the two comes back.
        QTest::newRow("none") << QStringLiteral("abc") << QString();
    }
    void lineTerminator()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DetectLineTerminator(text), expected);
    }

    void headerLines_data()
    {
        QTest::addColumn<QString>("text");
        // The kinds are 1 for a Taobao 4.x file, 2 for a 5.x one and 3 for a Paipai one.
        // expectedKind is what the job asked for; fileKind is what the text turned out to be. A
        // job of kind 1 may meet a 5.x file, which then reports 2.
        QTest::addColumn<int>("expectedKind");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("fileKind");
        QTest::addColumn<QString>("body"); // the text from the body start
        const QString h4 = taobao4Header().join(QLatin1Char('\t'));
        const QString h5 = taobao5Header().join(QLatin1Char('\t'));
        const QString hp = paipaiHeader().join(QLatin1Char('\t'));
        QTest::newRow("4.x") << h4 + QStringLiteral("\r\nrow") << 1 << int(CsvHeaderInfo::Ok) << 1 << QStringLiteral("row");
        // A 5.x file has two lines before the Chinese names, so the body starts after the third
        // line end. The rows here mix the line ends of those three lines, since they need not
        // agree with each other.
        QTest::newRow("5.x line 2 ends LF") << taobao5HeaderLines() + QStringLiteral("row") << 1
                                            << int(CsvHeaderInfo::Ok) << 2 << QStringLiteral("row");
        QTest::newRow("5.x all CRLF") << taobao5HeaderLines(taobao5Header(), QStringLiteral("\r\n")) + QStringLiteral("row")
                                      << 1 << int(CsvHeaderInfo::Ok) << 2 << QStringLiteral("row");
        // With LF throughout, the first line is recognised just the same; here the job already
        // asks for kind 2.
        QTest::newRow("5.x all LF") << QStringLiteral("version 1.00\nx\n") + h5 + QStringLiteral("\nrow") << 2
                                    << int(CsvHeaderInfo::Ok) << 2 << QStringLiteral("row");
        // The version line settles the kind as 2 before the names are looked at. The third line
        // has no end, so the header is refused, and fileKind still says 2 rather than the 1 that
        // was asked for.
        QTest::newRow("5.x without line 3 end") << QStringLiteral("version 1.00\r\nx\n") + h5 << 1
                                                << int(CsvHeaderInfo::NotTaobao) << 2 << QString();
        QTest::newRow("Version is not version") << QStringLiteral("Version\t") + h4 + QStringLiteral("\r\nrow") << 1
                                                << int(CsvHeaderInfo::Ok) << 1 << QStringLiteral("row");
        // A header counts only once its line end has been seen, even if all names are there,
        // because the last name might be cut off.
        QTest::newRow("no line break") << h4 << 1 << int(CsvHeaderInfo::NotTaobao) << 1 << QString();
        QTest::newRow("empty taobao") << QString() << 1 << int(CsvHeaderInfo::NotTaobao) << 1 << QString();
        QTest::newRow("empty paipai") << QString() << 3 << int(CsvHeaderInfo::NotPaipai) << 3 << QString();
        // A header of the other program is refused under the kind the job asked for; the result
        // does not switch to Paipai by itself.
        QTest::newRow("paipai as taobao") << hp + QStringLiteral("\r\n") << 1 << int(CsvHeaderInfo::NotTaobao) << 1
                                          << QString();
        QTest::newRow("taobao as paipai") << h4 + QStringLiteral("\r\n") << 3 << int(CsvHeaderInfo::NotPaipai) << 3
                                          << QString();
        QTest::newRow("paipai") << hp + QStringLiteral("\nrow") << 3 << int(CsvHeaderInfo::Ok) << 3 << QStringLiteral("row");
    }
    void headerLines()
    {
        QFETCH(QString, text);
        QFETCH(int, expectedKind);
        QFETCH(int, status);
        QFETCH(int, fileKind);
        QFETCH(QString, body);
        const CsvHeaderInfo info = ReadCsvHeader(text, DataKind(expectedKind));
        QCOMPARE(int(info.status), status);
        QCOMPARE(int(info.fileKind), fileKind);
        // A refused header has no body to point at, so bodyStart is compared only for accepted
        // ones. It must lie just behind the header's line end, neither on it nor a character
        // further.
        if (status == CsvHeaderInfo::Ok)
            QCOMPARE(text.mid(info.bodyStart), body);
    }

    void headerMatching_data()
    {
        // Two sets of columns are compared here: the names in the file's header and the columns of
        // the row that will be posted. headerCount and unknown speak of the first, matchedCount
        // and unmatchedAt of the second.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("missingColumn"); // left out of the row set
        QTest::addColumn<int>("matchedCount");
        QTest::addColumn<int>("headerCount");
        QTest::addColumn<int>("unmatchedAt"); // first row-set column no header name stands for, -1 none
        QTest::addColumn<QStringList>("unknown"); // the names reported as ignored
        // 发布时间 stands for 开始时间 and 用户输入名-值对 for 用户输入名值对. Both count as matched, so all 47 names
        // find a column and none is reported as ignored.
        QStringList h4 = taobao4Header();
        h4.replace(h4.indexOf(QStringLiteral("开始时间")), QStringLiteral("发布时间"));
        h4.replace(h4.indexOf(QStringLiteral("用户输入名值对")), QStringLiteral("用户输入名-值对"));
        QTest::newRow("4.x renamed columns") << 1 << h4 << QString() << 47 << 47 << -1 << QStringList();
        // 视频 is optional. If the header lacks it, the row set does not contain it either, so there
        // is no unmatched column left: 46 names, 46 matches, unmatchedAt -1.
        QStringList noVideo = taobao4Header();
        noVideo.removeAll(QStringLiteral("视频"));
        QTest::newRow("4.x without 视频") << 1 << noVideo << QStringLiteral("视频") << 46 << 46 << -1 << QStringList();
        QStringList noLightning = taobao4Header();
        noLightning.removeAll(QStringLiteral("闪电发货"));
        QTest::newRow("4.x without 闪电发货") << 1 << noLightning << QStringLiteral("闪电发货") << 46 << 46 << -1
                                             << QStringList();
        // The unknown name is counted in headerCount but matches nothing, hence 48 against 47.
        // Sitting at index 10, it also proves that the columns after it do not move.
        QStringList extra = taobao4Header();
        extra.insert(10, QStringLiteral("新列"));
        QTest::newRow("4.x extra column in the middle") << 1 << extra << QString() << 47 << 48 << -1
                                                        << QStringList({QStringLiteral("新列")});
        // Matching goes by name and not by position. 宝贝链接 is not one of the optional columns: it
        // stays in the row set without a match. That unmatched column is found at index 46, behind
        // the 46 matched ones, although the file lists its names in reverse, so the row set keeps
        // its own order.
        QStringList shuffled = taobao4Header();
        std::reverse(shuffled.begin(), shuffled.end());
        shuffled.removeAll(QStringLiteral("宝贝链接"));
        QTest::newRow("4.x in reverse order, one column missing") << 1 << shuffled << QString() << 46 << 46 << 46
                                                                  << QStringList();
        // 62 names stand before 关联线下服务; with that name and the two added ones the header has 65.
        // 关联线下服务 itself is neither matched nor reported, because it is a known name whose values
        // are not taken over.
        QStringList h5 = taobao5Header();
        h5 << QStringLiteral("后加一列") << QStringLiteral("后加二列");
        QTest::newRow("5.x columns after 关联线下服务") << 2 << h5 << QString() << 62 << 65 << -1
                                                      << QStringList({QStringLiteral("后加一列"), QStringLiteral("后加二列")});
        QStringList h5NoVideo = taobao5Header();
        h5NoVideo.removeAll(QStringLiteral("视频"));
        QTest::newRow("5.x without 视频") << 2 << h5NoVideo << QStringLiteral("视频") << 61 << 62 << -1 << QStringList();
        // The Paipai header has 46 names of which 45 match, so without 市场价格 the counts are 45 and
        // 44. The name that never matches is 7天免邮包退, which the store leaves empty.
        QStringList hp = paipaiHeader();
        hp.removeAll(QStringLiteral("市场价格"));
        QTest::newRow("paipai without 市场价格") << 3 << hp << QStringLiteral("市场价格") << 44 << 45 << -1
                                                 << QStringList();
        // A Paipai name with a dash in it is a different name. 出售方式 at index 2 is left without a
        // match and the dashed spelling is reported as ignored, while the Taobao name 用户输入名-值对
        // above is accepted.
        QStringList hpDash = paipaiHeader();
        hpDash.replace(2, QStringLiteral("出售-方式"));
        QTest::newRow("paipai keeps its dashes") << 3 << hpDash << QString() << 44 << 46 << 2
                                                 << QStringList({QStringLiteral("出售-方式")});
        // Quotes and the blank after them are removed before names are compared, and 市场价 is read
        // as 市场价格, so the counts equal those of a plain header.
        QStringList hpQuoted;
        for (const QString &name : paipaiHeader())
            hpQuoted << QLatin1Char('"') + (name == QStringLiteral("市场价格") ? QStringLiteral("市场价") : name)
                    + QStringLiteral("\" ");
        QTest::newRow("paipai quoted names and 市场价") << 3 << hpQuoted << QString() << 45 << 46 << -1 << QStringList();
    }
    void headerMatching()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, header);
        QFETCH(QString, missingColumn);
        QFETCH(int, matchedCount);
        QFETCH(int, headerCount);
        QFETCH(int, unmatchedAt);
        QFETCH(QStringList, unknown);
        // A 4.x or Paipai header is one line ended by CR LF. For 5.x the fixture puts the two
        // leading lines in front, without which the text would not be recognised as kind 2.
        QString text = header.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        if (kind == 2)
            text = taobao5HeaderLines(header);
        const CsvHeaderInfo info = ReadCsvHeader(text, DataKind(kind));
        QCOMPARE(int(info.status), int(CsvHeaderInfo::Ok));
        QCOMPARE(int(info.fileKind), kind);
        const ReaderLayout layout = BuildReaderLayout(info);
        QCOMPARE(layout.headerCount, headerCount);
        // matched has one bit per column of the row set, so this counts columns that will get
        // values, not names in the file.
        QCOMPARE(int(layout.matched.count(true)), matchedCount);
        // Columns no file names (the pictures the store keeps, the ones left empty) do not count.
        int firstUnmatched = -1;
        // Stops at the first hit. A column counts as unmatched only if it has no header name and
        // is not on the list of columns that files never fill.
        for (int i = 0; i < layout.columns.size() && firstUnmatched < 0; ++i) {
            static const QRegularExpression storeOnly(QStringLiteral("^(图片[1-5]|关联线下服务|7天免邮包退|cID|选择)$"));
            if (!layout.matched[i] && !storeOnly.match(layout.columns[i]).hasMatch())
                firstUnmatched = i;
        }
        QCOMPARE(firstUnmatched, unmatchedAt);
        QCOMPARE(layout.unknownNames, unknown);
        if (!missingColumn.isEmpty())
            QVERIFY(!layout.columns.contains(missingColumn));
        // cID and 选择 close the row set for every kind. They hold the job's values and not the
        // file's, so no header name may displace them.
        QCOMPARE(layout.columns.mid(layout.columns.size() - 2), QStringList({QStringLiteral("cID"), QStringLiteral("选择")}));
        // Each header name goes to the column of its own name.
        const QHash<QString, QString> renamed{{QStringLiteral("发布时间"), QStringLiteral("开始时间")},
                                              {QStringLiteral("用户输入名-值对"), QStringLiteral("用户输入名值对")},
                                              {QStringLiteral("市场价"), QStringLiteral("市场价格")}};
        // The kind test sits in the loop condition, so for 5.x headers the whole loop is skipped.
        // For the others fieldColumns[i] is the row-set column that header field i goes to,
        // negative for an ignored name. The reversed header shows that the mapping follows names:
        // the last name of the file has to point at the column of that name.
        for (int i = 0; i < layout.headerCount && kind != 2; ++i) {
            const QString name = CleanHeaderName(header[i]);
            if (layout.fieldColumns[i] >= 0)
                QCOMPARE(layout.columns[layout.fieldColumns[i]], renamed.value(name, name));
        }
    }

    // ParseCsvNumber() gives the value in ten-thousandths: "12.50" becomes 125000. Further
    // decimals are rounded: "0.12345" is 1234.5 ten-thousandths and comes out as 1235.
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("12.50") << QStringLiteral("12.50") << true << qint64(125000);
        QTest::newRow("negative") << QStringLiteral("-3") << true << qint64(-30000);
        QTest::newRow("blanks") << QStringLiteral(" 7 ") << true << qint64(70000);
        QTest::newRow("exponent") << QStringLiteral("1e2") << true << qint64(1000000);
        QTest::newRow("point only fraction") << QStringLiteral(".5") << true << qint64(5000);
        QTest::newRow("four decimals kept") << QStringLiteral("0.12345") << true << qint64(1235);
        QTest::newRow("letters") << QStringLiteral("abc") << false << qint64(0);
        QTest::newRow("empty") << QString() << false << qint64(0);
        // A grouped number is refused as a whole and not read as 1, and so are digits outside
        // ASCII further down. Reading a part of such a text would store a wrong price without any
        // sign.
        QTest::newRow("thousands") << QStringLiteral("1,000") << false << qint64(0);
        QTest::newRow("inf") << QStringLiteral("inf") << false << qint64(0);
        // 1e20 is a valid number, but 1e24 ten-thousandths exceed the range of qint64, which ends
        // at about 9.2e18.
        QTest::newRow("too large") << QStringLiteral("1e20") << false << qint64(0);
        QTest::newRow("fullwidth digits") << QStringLiteral("１２") << false << qint64(0);
        QTest::newRow("dangling exponent") << QStringLiteral("1e") << false << qint64(0);
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        qint64 parsed = 0;
        // The value is compared only after a success; what parsed holds after a refusal is left
        // open, and the zeros in those rows are placeholders.
        QCOMPARE(ParseCsvNumber(text, parsed), ok);
        if (ok)
            QCOMPARE(parsed, value);
    }

    // The record and field loops give the same rows whatever pieces the text
    // arrives in.
    void bodyRecords_data()
    {
        QTest::addColumn<QString>("terminator");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("rows"); // 宝贝名称|宝贝类目|店铺类目
        const QString crlf = QStringLiteral("\r\n");
        // 店铺类目 is stored between commas, so x in the file is ",x," in the row. The line end after
        // the last record does not open another one.
        QTest::newRow("plain") << crlf << QStringLiteral("a\t1\tx\r\nb\t2\ty\r\n")
                               << QStringList({QStringLiteral("a|1|,x,"), QStringLiteral("b|2|,y,")});
        // Inside quotes TAB and line breaks belong to the field, so the first record covers two
        // lines of text. The last record has no line end and is still complete.
        QTest::newRow("quoted tab and line break")
            << crlf << QStringLiteral("\"a\tb\"\t1\t\"x\r\ny\"\r\nc\t2\tz")
            << QStringList({QStringLiteral("a\tb|1|,x\r\ny,"), QStringLiteral("c|2|,z,")});
        QTest::newRow("empty line between rows")
            << crlf << QStringLiteral("a\t1\tx\r\n\r\nb\t2\ty\r\n")
            << QStringList({QStringLiteral("a|1|,x,"), QStringLiteral("b|2|,y,")});
        // A record ends when its fields are complete and not at each line end. "a\t1" has two of
        // three fields, so the x on the next line becomes the third.
        QTest::newRow("short row continued")
            << crlf << QStringLiteral("a\t1\r\nx\r\nb\t2\ty")
            << QStringList({QStringLiteral("a|1|,x,"), QStringLiteral("b|2|,y,")});
        // The TAB before the line end opens the third and last field, which is empty. That
        // completes the record, so the next line starts a new one. The empty value stays empty: no
        // commas are put around it and it is not null.
        QTest::newRow("bare empty last field")
            << crlf << QStringLiteral("a\t1\t\r\nb\t2\ty")
            << QStringList({QStringLiteral("a|1|"), QStringLiteral("b|2|,y,")});
        // Here the empty field at the line end would be only the second of three, so it is not
        // counted and the 1 on the next line takes its place. taobao5Records() shows the 5.x
        // layout doing otherwise: there the empty field counts.
        QTest::newRow("line broken after a TAB")
            << crlf << QStringLiteral("a\t\r\n1\tx\r\nb\t2\ty")
            << QStringList({QStringLiteral("a|1|,x,"), QStringLiteral("b|2|,y,")});
        QTest::newRow("trailing empty lines") << crlf << QStringLiteral("a\t1\tx\r\n\r\n\r\n")
                                              << QStringList({QStringLiteral("a|1|,x,")});
        // The open quote takes everything to the end of the text, TAB and line break included, as
        // one field. The two columns that were never reached are null, not empty.
        QTest::newRow("unclosed quote at the end")
            << crlf << QStringLiteral("a\t1\tx\r\n\"b\t2\r\nc")
            << QStringList({QStringLiteral("a|1|,x,"), QStringLiteral("b\t2\r\nc|<null>|<null>")});
        // A quote with nothing after it has no content to keep, so it does not add a row.
        QTest::newRow("lone quote after the last line") << crlf << QStringLiteral("a\t1\tx\r\n\"")
                                                        << QStringList({QStringLiteral("a|1|,x,")});
        // A text that is no number becomes null in a number column; the record itself is kept.
        QTest::newRow("letters in a number") << crlf << QStringLiteral("a\tabc\tx")
                                             << QStringList({QStringLiteral("a|<null>|,x,")});
        // With LF as the terminator a CR is an ordinary character and stays in the field, as the
        // first title shows.
        QTest::newRow("lf file keeps CR in fields")
            << QStringLiteral("\n") << QStringLiteral("a\r\t1\tx\nb\t2\ty\n")
            << QStringList({QStringLiteral("a\r|1|,x,"), QStringLiteral("b|2|,y,")});
        QTest::newRow("cr file") << QStringLiteral("\r") << QStringLiteral("a\t1\tx\rb\t2\ty")
                                 << QStringList({QStringLiteral("a|1|,x,"), QStringLiteral("b|2|,y,")});
        QTest::newRow("header only") << crlf << QString() << QStringList();
        // One field too many is dropped without an error. tooManyFieldsIsARowError() covers the
        // other end, where a record has so many fields that it is refused.
        QTest::newRow("extra fields are dropped")
            << crlf << QStringLiteral("a\t1\tx\tmore\r\nb\t2\ty")
            << QStringList({QStringLiteral("a|1|,x,"), QStringLiteral("b|2|,y,")});
    }
    void bodyRecords()
    {
        QFETCH(QString, terminator);
        QFETCH(QString, body);
        QFETCH(QStringList, rows);
        // Three names are enough to reach the text, number and 店铺类目 handling, and they keep the
        // rows short. The layout is built from the kind and the header text, without a file.
        const ReaderLayout layout = BuildReaderLayout(KindTaobao4, QStringLiteral("宝贝名称\t宝贝类目\t店铺类目"));
        // Pieces of 1 put each CR and its LF into different calls, and pieces of 2 and 5 cut at
        // varying places. 1 << 20 is longer than any body here, so that run gets the text in one
        // piece. All four must give the same rows.
        for (const qsizetype chunk : {qsizetype(1), qsizetype(2), qsizetype(5), qsizetype(1) << 20})
            QCOMPARE(readBody(layout, terminator, body, chunk), rows);
    }

    void taobao5Records()
    {
        // section() cuts the header text in front of 关联线下服务, which leaves a TAB at its end.
        // headerCount is 62 all the same, so the empty name behind that TAB is not counted.
        const ReaderLayout layout = BuildReaderLayout(KindTaobao5, taobao5Header().join(QLatin1Char('\t')).section(QStringLiteral("关联线下服务"), 0, 0));
        QCOMPARE(layout.headerCount, 62);
        QStringList fields;
        // v0 to v61 belong to the 62 columns of the layout. v62 stands where 关联线下服务 would be and
        // has to disappear with the two fields that longRow adds after it.
        for (int i = 0; i < 63; ++i)
            fields << QStringLiteral("v%1").arg(i);
        // Columns from 关联线下服务 on are dropped, and the next line is a new row.
        const QString longRow = fields.join(QLatin1Char('\t')) + QStringLiteral("\textra\tmore\r\n");
        // A short row ending in a TAB ends with an empty field; the next line
        // goes on after it. An empty line between rows adds nothing.
        const QString body = longRow + QStringLiteral("\r\nb\t2\t\r\n") + fields.mid(3, 60).join(QLatin1Char('\t'))
            + QStringLiteral("\r\n") + longRow;
        RecordingTarget target;
        NullProgressSink progress;
        CsvBodyReader reader(layout, QStringLiteral("\r\n"), 7, false, target, progress);
        QString buffer = body;
        // The text is passed in one go and marked as complete, so this test is about fields and
        // records and not about pieces.
        reader.consume(buffer, true);
        reader.finish();
        // Two long rows and the one put together from two lines. The empty line between them gives
        // no row, and recordCount() below does not count it either.
        QCOMPARE(target.rows.size(), 3);
        // The layout has 关联线下服务 as a column although the header lacks it. It stays null in the
        // rows, and the column before it holds v61, the last value taken.
        const int cut = layout.columns.indexOf(QStringLiteral("关联线下服务"));
        QCOMPARE(show(target.rows[0][cut]), QStringLiteral("<null>"));
        QCOMPARE(show(target.rows[0][cut - 1]), QStringLiteral("v61"));
        QCOMPARE(show(target.rows[0][layout.columns.indexOf(QStringLiteral("图片1"))]), QStringLiteral("<null>"));
        // The joined record has b, 2 and an empty third field from its first line. The next line
        // starts with v3 at index 3, so index 4 holds v4; had the empty field not been counted,
        // all its values would sit one column too early.
        QCOMPARE(firstColumns({target.rows[1]}, 3), QStringList({QStringLiteral("b|2|")}));
        QCOMPARE(show(target.rows[1][4]), QStringLiteral("v4"));
        QCOMPARE(show(target.rows[1][cut - 1]), QStringLiteral("v61"));
        QCOMPARE(show(target.rows[2][0]), QStringLiteral("v0"));
        QCOMPARE(reader.recordCount(), 3);
    }

    void tooManyFieldsIsARowError()
    {
        const ReaderLayout layout = BuildReaderLayout(KindTaobao4, QStringLiteral("宝贝名称\t宝贝类目\t店铺类目"));
        RecordingTarget target;
        NullProgressSink progress;
        CsvBodyReader reader(layout, QStringLiteral("\r\n"), 7, false, target, progress);
        // 60 TABs make 61 empty fields for a layout built from three names. The first record is a
        // good one, so that the state after the error can be checked.
        QString buffer = QStringLiteral("a\t1\tx\r\n") + QString(60, QLatin1Char('\t')) + QStringLiteral("\r\n");
        try {
            reader.consume(buffer, true);
            // Reached only if consume() did not throw. finish() is left out in this test because
            // reading ends with the exception.
            QFAIL("no error");
        } catch (const CsvReadError &e) {
            QCOMPARE(e.text(), QStringLiteral("在对应所需名称或序数的集合中，未找到项目。"));
        }
        // The failing record is counted although it gave no row, so the count is the number of the
        // record an error message has to name. The row before it was already posted.
        QCOMPARE(reader.recordCount(), 2);
        QCOMPARE(target.rows.size(), 1);
    }

    void taobao4File()
    {
        // The file uses the renamed headings, and the test reads the values back under the names
        // of the table.
        QStringList header = taobao4Header();
        header.replace(header.indexOf(QStringLiteral("开始时间")), QStringLiteral("发布时间"));
        header.replace(header.indexOf(QStringLiteral("用户输入名值对")), QStringLiteral("用户输入名-值对"));
        // 开始时间 is no longer in this header, so "never" must not turn up anywhere; the value given
        // for 发布时间 is the one that fills the column. The description has doubled quotes, a line
        // break and a TAB inside its quotes, so it also tests that none of these ends the field.
        const QString row1 = row(header, {
            {QStringLiteral("宝贝名称"), QStringLiteral("\"连衣裙\"")},
            {QStringLiteral("宝贝类目"), QStringLiteral("50010850")},
            {QStringLiteral("店铺类目"), QStringLiteral("\"101,102\"")},
            {QStringLiteral("宝贝价格"), QStringLiteral("12.50")},
            {QStringLiteral("宝贝数量"), QStringLiteral("abc")},
            {QStringLiteral("开始时间"), QStringLiteral("never")},
            {QStringLiteral("发布时间"), QStringLiteral("\"2013-5-1 10:00:00\"")},
            {QStringLiteral("宝贝描述"), QStringLiteral("\"<p class=\"\"a\"\">第一行\r\n第二行\t制表</p>\"")},
            {QStringLiteral("宝贝属性"), QStringLiteral("\"20000:1\"")},
            {QStringLiteral("新图片"), QStringLiteral("\"p1:0:0:|;p2:1:1:|;p3:0:2:|;\"")},
            {QStringLiteral("用户输入名-值对"), QStringLiteral("\"值\"")},
        });
        // The second row already has the separators the reader would add: commas around 店铺类目 and
        // the closing semicolon of 宝贝属性. They must not be doubled.
        const QString row2 = row(header, {
            {QStringLiteral("宝贝名称"), QStringLiteral("\"短裤\"")},
            {QStringLiteral("店铺类目"), QStringLiteral("\",5,\"")},
            {QStringLiteral("宝贝属性"), QStringLiteral("\"1:2;\"")},
            {QStringLiteral("宝贝价格"), QStringLiteral("3")},
        });
        const QString path = tablePath(QStringLiteral("店铺.csv"));
        // There is no line end after the second row, so the last record ends with the file.
        writeCsv(path, header.join(QLatin1Char('\t')) + QStringLiteral("\r\n") + row1 + QStringLiteral("\r\n") + row2);
        // Each picture file holds its own name as content, so the checks below can tell which
        // source a stored picture came from.
        for (const char *name : {"p1", "p2", "p3"})
            writeBytes(m_root + QStringLiteral("/pics/") + QLatin1String(name) + QStringLiteral(".tbi"), name);

        int kind = 1;
        QString error;
        RecordingProgress progress;
        QVERIFY2(import(path, kind, error, true, &progress), qPrintable(error));
        QCOMPARE(kind, 1);
        // The bar does not know the number of records in advance: its maximum starts at 1000, and
        // two records leave it at 2 of 1000.
        QCOMPARE(progress.maximum, 1000);
        QCOMPARE(progress.position, 2);
        QCOMPARE(progress.label, QStringLiteral("当前/总数：2/1000"));
        QCOMPARE(countOf(QStringLiteral("BabyNewData")), 0);

        const auto rows = rowsOf(QStringLiteral("BabyData"));
        QCOMPARE(rows.size(), 2);
        const auto &r = rows[0];
        QCOMPARE(r[QStringLiteral("宝贝名称")].toString(), QStringLiteral("连衣裙"));
        QCOMPARE(r[QStringLiteral("宝贝类目")].toLongLong(), 50010850);
        QCOMPARE(r[QStringLiteral("店铺类目")].toString(), QStringLiteral(",101,102,"));
        // The number is stored as a number, so the closing zero of "12.50" is gone when it is read
        // back.
        QCOMPARE(r[QStringLiteral("宝贝价格")].toString(), QStringLiteral("12.5"));
        QVERIFY(r[QStringLiteral("宝贝数量")].isNull());
        // The time is kept as the text the file had; no zeros are put before the month or the day.
        QCOMPARE(r[QStringLiteral("开始时间")].toString(), QStringLiteral("2013-5-1 10:00:00"));
        // The file has "20000:1" without a semicolon, and the reader closes the list with one.
        QCOMPARE(r[QStringLiteral("宝贝属性")].toString(), QStringLiteral("20000:1;"));
        QCOMPARE(r[QStringLiteral("用户输入名值对")].toString(), QStringLiteral("值"));
        QCOMPARE(r[QStringLiteral("cID")].toInt(), 7);
        QCOMPARE(r[QStringLiteral("选择")].toInt(), 0);
        QVERIFY(r[QStringLiteral("视频")].toString().isEmpty());
        // Main pictures (type 0 in 4.x) fill 图片1.., every picture is copied.
        QCOMPARE(r[QStringLiteral("图片1")].toString(), QStringLiteral("p1"));
        // p2 has type 1 and is no main picture here, so p3 moves up into 图片2 and no gap is left.
        QCOMPARE(r[QStringLiteral("图片2")].toString(), QStringLiteral("p3"));
        QVERIFY(r[QStringLiteral("图片3")].isNull());
        // Copying is separate from filling 图片1 and the columns after it: p2 is stored as well. The
        // sources end in .tbi and the stored names in .jpg.
        for (const char *name : {"p1", "p2", "p3"})
            QCOMPARE(storedPicture(QLatin1String(name) + QStringLiteral(".jpg")), QByteArray(name));
        // The description file holds the text whole, quotes single again.
        const QString desc = r[QStringLiteral("宝贝描述")].toString();
        // Stored relative to the data folder, so that the folder may move.
        QVERIFY2(desc.startsWith(QStringLiteral("desc/")), qPrintable(desc));
        // Only with SQLite is there a file whose place can be checked; resolving the relative path
        // has to lead into the description folder.
        if (db().engine() == DatabaseEngine::SQLite)
            QCOMPARE(QFileInfo(ResolveDescriptionPath(desc)).absolutePath(), DataFolder::descriptionStorePath());
        // The doubled quotes are single again, the inner line break and TAB are kept, and CR LF is
        // added at the end of the text.
        QCOMPARE(descriptionText(desc), QStringLiteral("<p class=\"a\">第一行\r\n第二行\t制表</p>\r\n"));

        const auto &r2 = rows[1];
        QCOMPARE(r2[QStringLiteral("店铺类目")].toString(), QStringLiteral(",5,"));
        QCOMPARE(r2[QStringLiteral("宝贝属性")].toString(), QStringLiteral("1:2;"));
        QCOMPARE(r2[QStringLiteral("宝贝价格")].toString(), QStringLiteral("3"));
        // An empty description still gets a file of its own.
        QCOMPARE(descriptionText(r2[QStringLiteral("宝贝描述")].toString()), QStringLiteral("\r\n"));
        // If two rows shared one description, a later change to one product would also change the
        // other.
        QVERIFY(r2[QStringLiteral("宝贝描述")].toString() != desc);
    }

    void taobao5File()
    {
        QStringList header = taobao5Header();
        header << QStringLiteral("后加一列");
        // In a 5.x file type 1 marks the main pictures, whereas 4.x uses type 0. The list
        // alternates main and other pictures, so taking entries in order without looking at the
        // type would put o1 into 图片2.
        const QString row1 = row(header, {
            {QStringLiteral("宝贝名称"), QStringLiteral("\"外套\"")},
            {QStringLiteral("出售方式"), QStringLiteral("1")},
            {QStringLiteral("新图片"), QStringLiteral("\"m1:1:0:|;o1:2:0:|;m2:1:1:|;o2:2:1:|;m3:1:2:|;\"")},
            {QStringLiteral("库存计数"), QStringLiteral("2")},
            {QStringLiteral("关联线下服务"), QStringLiteral("\"服务\"")},
            {QStringLiteral("后加一列"), QStringLiteral("\"x\"")},
        });
        const QString path = tablePath(QStringLiteral("五.csv"));
        writeCsv(path, taobao5HeaderLines(header) + row1 + QStringLiteral("\r\n"));
        for (const char *name : {"m1", "m2", "m3", "o1", "o2"})
            writeBytes(m_root + QStringLiteral("/pics/") + QLatin1String(name) + QStringLiteral(".tbi"), name);

        int kind = 1;
        QString error;
        QVERIFY2(import(path, kind, error), qPrintable(error));
        // The job began as kind 1 and comes back as 2, because the file's version line decides.
        // The rows are then in BabyNewData and BabyData stays empty.
        QCOMPARE(kind, 2);
        QCOMPARE(countOf(QStringLiteral("BabyData")), 0);
        const auto rows = rowsOf(QStringLiteral("BabyNewData"));
        QCOMPARE(rows.size(), 1);
        const auto &r = rows[0];
        QCOMPARE(r[QStringLiteral("宝贝名称")].toString(), QStringLiteral("外套"));
        QCOMPARE(r[QStringLiteral("库存计数")].toInt(), 2);
        // The file has a value in this column, and the table still gets null.
        QVERIFY(r[QStringLiteral("关联线下服务")].isNull());
        QCOMPARE(r[QStringLiteral("图片1")].toString(), QStringLiteral("m1"));
        QCOMPARE(r[QStringLiteral("图片2")].toString(), QStringLiteral("m2"));
        QCOMPARE(r[QStringLiteral("图片3")].toString(), QStringLiteral("m3"));
        QVERIFY(r[QStringLiteral("图片4")].isNull());
        QCOMPARE(storedPictureNames().size(), 5);

        // The next Taobao file of the same job is a 4.x file: read as 4.x, the
        // job's kind stays 2.
        const QString path4 = tablePath(QStringLiteral("四.csv"));
        writeCsv(path4, taobao4Header().join(QLatin1Char('\t')) + QStringLiteral("\r\n")
                            + row(taobao4Header(), {{QStringLiteral("宝贝名称"), QStringLiteral("旧")}}));
        // kind goes in as 2 here. Nothing is emptied between the two imports of this test, so
        // BabyNewData keeps its one row while the 4.x row is added to BabyData.
        QVERIFY2(import(path4, kind, error), qPrintable(error));
        QCOMPARE(kind, 2);
        QCOMPARE(countOf(QStringLiteral("BabyData")), 1);
        QCOMPARE(countOf(QStringLiteral("BabyNewData")), 1);
    }

    void paipaiFile()
    {
        QStringList header = paipaiHeader();
        header.removeAll(QStringLiteral("市场价格"));
        const QString path = tablePath(QStringLiteral("拍拍.csv"));
        // Description files: one beside the CSV (in the folder named like
        // it), one elsewhere by absolute path, one outside that folder.
        writeBytes(tablePath(QStringLiteral("拍拍/d1.htm")), "bare");
        // The upper-case extension has to be accepted as HTML and kept in the stored name.
        writeBytes(tablePath(QStringLiteral("abs/Item.HTML")), "absolute");
        writeBytes(tablePath(QStringLiteral("evil.htm")), "outside");
        writeBytes(m_root + QStringLiteral("/pics/a.jpg"), "A");
        // Lies one level above the "pics" folder, so "../x.jpg" names a file that really exists.
        // That it is not copied is then due to the path in the name.
        writeBytes(tablePath(QStringLiteral("x.jpg")), "X");
        const auto line = [&](const QString &title, const QString &detail, const QString &picture) {
            return row(header, {{QStringLiteral("id"), QStringLiteral("1")},
                                {QStringLiteral("商品名称"), title},
                                {QStringLiteral("价格"), QStringLiteral("9.90")},
                                {QStringLiteral("商品详情"), detail},
                                {QStringLiteral("图片"), picture},
                                {QStringLiteral("7天免邮包退"), QStringLiteral("是")}});
        };
        const QString absolute = tablePath(QStringLiteral("abs/Item.HTML"));
        // One row for each form 商品详情 can take: a bare file name, an absolute path, the HTML text
        // itself, a path with a drive letter, and a name beginning with two dots. The first three
        // give a description, the last two leave the column empty.
        writeCsv(path, header.join(QLatin1Char('\t')) + QStringLiteral("\r\n")
                           + line(QStringLiteral("\"bare\""), QStringLiteral("\"d1.htm\""), QStringLiteral("\"a.jpg\""))
                           + QStringLiteral("\r\n")
                           + line(QStringLiteral("\"abs\""), QLatin1Char('"') + absolute + QLatin1Char('"'),
                                  QStringLiteral("\"../x.jpg\""))
                           + QStringLiteral("\r\n")
                           + line(QStringLiteral("\"text\""), QStringLiteral("\"<b>\"\"好\"\"</b>\""), QString())
                           + QStringLiteral("\r\n")
                           + line(QStringLiteral("\"drive\""), QStringLiteral("\"C:\\Desc\\Item.htm\""), QString())
                           + QStringLiteral("\r\n")
                           + line(QStringLiteral("\"dots\""), QStringLiteral("\"..evil.htm\""), QString())
                           + QStringLiteral("\r\n"));

        int kind = 3;
        QString error;
        QVERIFY2(import(path, kind, error), qPrintable(error));
        QCOMPARE(kind, 3);
        const auto rows = rowsOf(QStringLiteral("PPData"));
        QCOMPARE(rows.size(), 5);
        // A copied description keeps its file name and its content unchanged, whereas the text
        // given in the CSV is stored with a closing CR LF, as the third row shows.
        QCOMPARE(rows[0][QStringLiteral("商品详情")].toString(), copiedDescription(QStringLiteral("d1.htm")));
        QCOMPARE(descriptionText(rows[0][QStringLiteral("商品详情")].toString()), QStringLiteral("bare"));
        QCOMPARE(rows[1][QStringLiteral("商品详情")].toString(), copiedDescription(QStringLiteral("Item.HTML")));
        QCOMPARE(descriptionText(rows[1][QStringLiteral("商品详情")].toString()), QStringLiteral("absolute"));
        QCOMPARE(descriptionText(rows[2][QStringLiteral("商品详情")].toString()),
                 QStringLiteral("<b>\"好\"</b>\r\n"));
        // The import goes on after a reference it does not take: the row is written and only this
        // column stays empty.
        QCOMPARE(rows[3][QStringLiteral("商品详情")].toString(), QString());
        QCOMPARE(rows[4][QStringLiteral("商品详情")].toString(), QString());
        // Three descriptions for five rows, which confirms that nothing was stored for the last
        // two.
        if (db().engine() == DatabaseEngine::SQLite)
            QCOMPARE(QDir(DataFolder::descriptionStorePath()).entryList(QDir::Files).size(), 3);
        else
            QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM \"StoredDescription\"")).toInt(), 3);

        QCOMPARE(rows[0][QStringLiteral("价格")].toString(), QStringLiteral("9.9"));
        // The file says 是 in this column, but its values are not taken over.
        QCOMPARE(rows[0][QStringLiteral("7天免邮包退")].toString(), QString());
        // Picture names lose their extension; the name with a path part is not copied.
        QCOMPARE(rows[0][QStringLiteral("图片")].toString(), QStringLiteral("a"));
        QCOMPARE(storedPicture(QStringLiteral("a.jpg")), QByteArray("A"));
        // The extension is cut as for other names while the path part stays in the column; the
        // checks below show that no copy was made, neither in the picture store nor in the data
        // folder itself.
        QCOMPARE(rows[1][QStringLiteral("图片")].toString(), QStringLiteral("../x"));
        QCOMPARE(storedPictureNames(), QStringList({QStringLiteral("a.jpg")}));
        QVERIFY(!QFile::exists(DataFolder::path() + QStringLiteral("/x.jpg")));
    }

    // Files without the optional columns: the values after them still land
    // in their own columns, the missing ones stay empty.
    void optionalColumnsMissing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("table");
        // Its value shows a shift: if the fields were assigned by position, leaving out an earlier
        // column would put this value into the wrong place.
        QTest::addColumn<QString>("later"); // a column after the missing ones
        QTest::newRow("4.x without 视频 and 闪电发货") << 1 << QStringList({QStringLiteral("视频"), QStringLiteral("闪电发货")})
                                                   << QStringLiteral("BabyData") << QStringLiteral("商家编码");
        QTest::newRow("5.x without 视频") << 1 << QStringList({QStringLiteral("视频")}) << QStringLiteral("BabyNewData")
                                          << QStringLiteral("商家编码");
        QTest::newRow("paipai without 市场价格") << 3 << QStringList({QStringLiteral("市场价格")}) << QStringLiteral("PPData")
                                                 << QStringLiteral("商家编码");
    }
    void optionalColumnsMissing()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, missing);
        QFETCH(QString, table);
        QFETCH(QString, later);
        // Both Taobao files start with kind 1, so the table name tells which header has to be
        // built.
        const bool taobao5 = table == QLatin1String("BabyNewData");
        QStringList header = kind == 3 ? paipaiHeader() : taobao5 ? taobao5Header() : taobao4Header();
        for (const QString &name : missing)
            header.removeAll(name);
        const QString title = kind == 3 ? QStringLiteral("商品名称") : QStringLiteral("宝贝名称");
        // Only two values are given, the title and the later column, so anything found in other
        // columns must have come from a wrong assignment.
        QHash<QString, QString> values{{title, QStringLiteral("\"t\"")}, {later, QStringLiteral("\"SKU\"")}};
        const QString text = (taobao5 ? taobao5HeaderLines(header) : header.join(QLatin1Char('\t')) + QStringLiteral("\r\n"))
            + row(header, values) + QStringLiteral("\r\n");
        const QString path = tablePath(QStringLiteral("o.csv"));
        writeCsv(path, text);
        QString error;
        QVERIFY2(import(path, kind, error, false), qPrintable(error));
        const auto rows = rowsOf(table);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][title].toString(), QStringLiteral("t"));
        QCOMPARE(rows[0][later].toString(), QStringLiteral("SKU"));
        // The columns exist in the table even when the file lacks them, and a column that was left
        // out has to be null rather than an empty text.
        for (const QString &name : missing)
            QVERIFY2(rows[0][name].isNull(), qPrintable(name));
    }

    void picturesOff()
    {
        const QString tbPath = tablePath(QStringLiteral("t.csv"));
        writeCsv(tbPath, taobao4Header().join(QLatin1Char('\t')) + QStringLiteral("\r\n")
                             + row(taobao4Header(), {{QStringLiteral("宝贝名称"), QStringLiteral("t")},
                                                     {QStringLiteral("新图片"), QStringLiteral("p1:0:0:|;")}}));
        const QString ppPath = tablePath(QStringLiteral("p.csv"));
        writeCsv(ppPath, paipaiHeader().join(QLatin1Char('\t')) + QStringLiteral("\r\n")
                             + row(paipaiHeader(), {{QStringLiteral("商品名称"), QStringLiteral("p")},
                                                    {QStringLiteral("图片2"), QStringLiteral("b.jpg")}}));
        // The source files do exist, so an empty picture store proves that the switch works and
        // not merely that there was nothing to copy.
        writeBytes(m_root + QStringLiteral("/pics/p1.tbi"), "P");
        writeBytes(m_root + QStringLiteral("/pics/b.jpg"), "B");
        QString error;
        int kind = 1;
        QVERIFY2(import(tbPath, kind, error, false), qPrintable(error));
        kind = 3;
        QVERIFY2(import(ppPath, kind, error, false), qPrintable(error));
        // With pictures off the Taobao picture list is not spread over the 图片 columns.
        QVERIFY(rowsOf(QStringLiteral("BabyData"))[0][QStringLiteral("图片1")].isNull());
        // The Paipai name is stored as the file has it, with its extension; with pictures on the
        // extension is cut, as paipaiFile() shows.
        QCOMPARE(rowsOf(QStringLiteral("PPData"))[0][QStringLiteral("图片2")].toString(), QStringLiteral("b.jpg"));
        // Both states are accepted: the folder was never created, or it is there without files. On
        // PostgreSQL the check after this one is the one that looks at the stored pictures.
        QVERIFY(!QFileInfo::exists(DataFolder::pictureStorePath())
                || QDir(DataFolder::pictureStorePath()).entryList(QDir::Files).isEmpty());
        QCOMPARE(storedPictureNames(), QStringList());
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected"); // %1 = the path
        // The message names the path and the assistant program. The two-argument arg() replaces
        // both markers in one pass, so the text "%1" put in for the first survives as a marker,
        // which refusals() later replaces with the path.
        const QString bom = QStringLiteral("当前CSV文件：%1\r\n软件无法识别，可能不是标准格式。\r\n\r\n请先导入%2转换为标准格式再使用本软件进行转换！");
        const QString notTaobao = QStringLiteral("当前CSV文件【%1】\r\n不是淘宝助理格式，无法导入。\r\n\r\n请偿试使用拍拍助理格式导入！");
        const QString notPaipai = QStringLiteral("当前CSV文件【%1】\r\n不是拍拍助理格式，无法导入。\r\n\r\n请偿试使用淘宝助理格式导入！");
        const QString h4 = taobao4Header().join(QLatin1Char('\t'));
        // The mark makes the bytes readable text, so the file is refused for its header and not as
        // unrecognisable. The literal is split because "abc" consists of hex digits and would
        // otherwise belong to the last escape.
        QTest::newRow("utf-8 mark, no header") << QByteArray("\xEF\xBB\xBF" "abc") << 1 << notTaobao;
        // The length is given because the data contains zero bytes, at which a QByteArray built
        // from the bare literal would end: 8 + 4 + 4 = 16 bytes.
        QTest::newRow("picture renamed .csv") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << 1
                                              << bom.arg(QStringLiteral("%1"), QStringLiteral("“4.X系列的淘宝助理”"));
        QTest::newRow("bytes in no encoding") << QByteArray("\x80\x80\xff,\r\n") << 3
                                              << bom.arg(QStringLiteral("%1"), QStringLiteral("“最新版本的拍拍助理”"));
        // Valid text in a readable encoding, but without the expected columns, so it gets the
        // message about the format.
        QTest::newRow("contacts list") << QStringLiteral("姓名,电话\r\n张三,123\r\n").toUtf8() << 1 << notTaobao;
        QTest::newRow("utf-16be mark only") << QByteArray("\xFE\xFF") << 3 << notPaipai;
        // Without its mark UTF-16 is not recognised, although the content is a complete 4.x
        // header. The program named in this message follows the kind of the job, here Paipai, and
        // not the content.
        QTest::newRow("no mark") << utf16le(h4 + QStringLiteral("\r\n"), false) << 3 << bom.arg(QStringLiteral("%1"), QStringLiteral("“最新版本的拍拍助理”"));
        QTest::newRow("5.x job, one byte") << QByteArray("\xFF") << 2 << bom.arg(QStringLiteral("%1"), QStringLiteral("“5.X系列的淘宝助理”"));
        // An empty file is unrecognisable, while a file with only a mark, in the next rows, is
        // readable text without a header. The two get different messages.
        QTest::newRow("empty file") << QByteArray() << 1 << bom.arg(QStringLiteral("%1"), QStringLiteral("“4.X系列的淘宝助理”"));
        QTest::newRow("mark only taobao") << QByteArray("\xFF\xFE") << 1 << notTaobao;
        QTest::newRow("mark only paipai") << QByteArray("\xFF\xFE") << 3 << notPaipai;
        QTest::newRow("no complete header line") << utf16le(h4) << 1 << notTaobao;
        QTest::newRow("paipai file as taobao") << utf16le(paipaiHeader().join(QLatin1Char('\t')) + QStringLiteral("\r\n")) << 1 << notTaobao;
        QTest::newRow("taobao file as paipai") << utf16le(h4 + QStringLiteral("\r\n")) << 3 << notPaipai;
        // The content is a complete 4.x header, so the refusal comes from kind 4 alone. This
        // message has no place for the path.
        QTest::newRow("youa") << utf16le(h4 + QStringLiteral("\r\n")) << 4 << QStringLiteral("暂不支持导入有啊助理格式的文件！");
        // A header line longer than the first block has no end within it.
        QTest::newRow("header beyond the first block")
            << utf16le(QString(30000, QLatin1Char('x')) + h4 + QStringLiteral("\r\n")) << 1 << notTaobao;
    }
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        const QString path = tablePath(QStringLiteral("r.csv"));
        writeBytes(path, bytes);
        QString error;
        QVERIFY(!import(path, kind, error));
        // The message for kind 4 has no marker, and calling arg() on it would make Qt print a
        // warning about the missing place.
        QCOMPARE(error, expected.contains(QStringLiteral("%1")) ? expected.arg(path) : expected);
        // A refusal comes before anything is written: all three tables are checked, not just the
        // one the job would have filled.
        for (const QString &table : {QStringLiteral("BabyData"), QStringLiteral("BabyNewData"), QStringLiteral("PPData")})
            QCOMPARE(countOf(table), 0);
        QVERIFY(!QFileInfo::exists(DataFolder::descriptionStorePath()));
    }

    void missingFile()
    {
        const QString path = tablePath(QStringLiteral("none.csv"));
        int kind = 1;
        QString error;
        QVERIFY(!import(path, kind, error));
        // The rest of the message is the system's own wording and differs between platforms, so
        // only the part before it is compared, and then that something follows. There is no row
        // number in it, since no row was read.
        QVERIFY2(error.startsWith(QStringLiteral("当前CSV文件【") + path + QStringLiteral("】\r\n错误信息：")), qPrintable(error));
        QVERIFY(error.size() > (QStringLiteral("当前CSV文件【") + path + QStringLiteral("】\r\n错误信息：")).size());
    }

    void rowErrorKeepsEarlierRows()
    {
        const QString h4 = taobao4Header().join(QLatin1Char('\t'));
        const QString good = row(taobao4Header(), {{QStringLiteral("宝贝名称"), QStringLiteral("好")}});
        const QString path = tablePath(QStringLiteral("bad.csv"));
        // The third record gets 10 additional TABs, so it has more fields than the row can take. A
        // good record follows it to show that reading does not go on after the error.
        writeCsv(path, h4 + QStringLiteral("\r\n") + good + QStringLiteral("\r\n") + good + QStringLiteral("\r\n") + good
                           + QString(10, QLatin1Char('\t')) + QStringLiteral("\r\n") + good);
        int kind = 1;
        QString error;
        QVERIFY(!import(path, kind, error));
        QCOMPARE(error, QStringLiteral("当前CSV文件【") + path + QStringLiteral("】\r\n出错行号：3\r\n错误信息："
                                                                         "在对应所需名称或序数的集合中，未找到项目。"));
        // The two rows before the error stay in the table, so a second import of the corrected
        // file would add them again.
        QCOMPARE(countOf(QStringLiteral("BabyData")), 2);
    }

    void headerOnlyFileWritesNothing()
    {
        const QString path = tablePath(QStringLiteral("h.csv"));
        writeCsv(path, taobao4Header().join(QLatin1Char('\t')) + QStringLiteral("\r\n"));
        int kind = 1;
        QString error;
        // A file with a header and no records is a success with nothing to write, not an error.
        QVERIFY2(import(path, kind, error), qPrintable(error));
        QCOMPARE(countOf(QStringLiteral("BabyData")), 0);
    }

    // Records that cross the 50,000-byte blocks: a CR LF split between two
    // blocks and a quoted multi-line field spanning a block boundary.
    void blockBoundaries()
    {
        const QString head = QStringLiteral("宝贝名称\t宝贝类目\t店铺类目\r\n");
        // Each character of this text takes two bytes in UTF-16, so half the bytes of a block are
        // its characters: 25000 for 50000 bytes.
        const qsizetype blockChars = CsvReadBlockBytes / 2;
        QString body;
        QStringList expected;
        int n = 0;
        // Appends one record and remembers its title. The second field is a running number from 1
        // on, by which the check at the end finds lost, doubled or misplaced rows. The titles use
        // the number before it is raised, so 行0 carries number 1.
        const auto add = [&](const QString &title, const QString &shop) {
            ++n;
            body += QLatin1Char('"') + title + QStringLiteral("\"\t") + QString::number(n) + QStringLiteral("\t\"") + shop
                + QStringLiteral("\"\r\n");
            expected << title;
        };
        // Fill up to just before the first boundary so that its CR is the
        // block's last character.
        while (head.size() + body.size() < blockChars - 200)
            add(QStringLiteral("行%1").arg(n), QStringLiteral("s"));
        const qsizetype used = head.size() + body.size();
        // A record needs 9 characters besides title and number: four quotes, two TABs, the s, CR
        // and LF. n + 1 is used because add() raises n before writing it. With used = 24850 and a
        // number of four digits, pad is 25001 - 24850 - 9 - 4 = 138.
        const qsizetype pad = blockChars + 1 - used - 9 - QString::number(n + 1).size();
        add(QString(pad, QLatin1Char('x')), QStringLiteral("s"));
        QCOMPARE(head.size() + body.size(), blockChars + 1); // the LF opens the second block
        // Leaves less than 100 characters to the second boundary, so that the next record, with
        // its more than 600 characters, has to cross it inside the quotes.
        while (head.size() + body.size() < 2 * blockChars - 100)
            add(QStringLiteral("行%1").arg(n), QStringLiteral("s"));
        add(QStringLiteral("跨\r\n块"), QString(300, QLatin1Char('y')) + QStringLiteral("\r\n")
                                             + QString(300, QLatin1Char('z')));
        // Further records show that reading finds its place again after the long field.
        for (int i = 0; i < 50; ++i)
            add(QStringLiteral("尾%1").arg(i), QStringLiteral("s"));

        const QString path = tablePath(QStringLiteral("big.csv"));
        writeCsv(path, head + body);
        int kind = 1;
        QString error;
        RecordingProgress progress;
        QVERIFY2(import(path, kind, error, false, &progress), qPrintable(error));
        // The bar's maximum grows by 1000 whenever the position reaches it.
        QCOMPARE(progress.position, int(expected.size()));
        // With 2500 records the maximum is (2500 / 1000 + 1) * 1000 = 3000; with exactly 1000 it
        // is already 2000.
        QCOMPARE(progress.maximum, (int(expected.size()) / 1000 + 1) * 1000);
        QCOMPARE(progress.label, QStringLiteral("当前/总数：%1/%2").arg(progress.position).arg(progress.maximum));
        QCOMPARE(progress.events, int(expected.size()));
        QStringList titles;
        // Ordered by ID, so titles and numbers can be compared with the order in which they were
        // written to the file.
        QSqlQuery q = db().exec(QStringLiteral("SELECT 宝贝名称, 宝贝类目 FROM BabyData ORDER BY ID"));
        int number = 0;
        while (q.next()) {
            titles << q.value(0).toString();
            QCOMPARE(q.value(1).toInt(), ++number);
        }
        QCOMPARE(titles, expected);
    }

    // One file shaped as each kind of producer writes it (names, quotes, line
    // ends, encoding), with rows of our own: every value lands in the column
    // of the same meaning, and the ignored names are reported.
    void producerFiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected"); // column=value of the first row
        QTest::addColumn<QStringList>("unknown");

        // .NET shop systems' Paipai export: UTF-16LE with mark, quoted names,
        // 市场价, 43 columns, each row opened by CR LF, no line end at the end.
        const QStringList pp = splitNames("id,商品名称,出售方式,商品类目,店铺类目,商品数量,商品重量,有效期,定时上架,"
                                          "新旧程度,价格,加价幅度,省,市,运费承担,平邮,快递,EMS,市场价,购买限制,付款方式,"
                                          "有发票,有保修,支持财付通,自动重发,错误原因,图片,图片2,图片3,图片4,图片5,商品详情,"
                                          "上架选项,皮肤风格,属性,诚保,假一陪三,橱窗,库存属性,产品ID,商家编码,尺码对照表,版本");
        QStringList quoted;
        for (const QString &name : pp)
            quoted << QLatin1Char('"') + name + QLatin1Char('"');
        QString ppText = quoted.join(QLatin1Char('\t'));
        // The line break comes before each row, so the text ends without one. Both rows name the
        // same picture and the same description file.
        for (const QString &title : {QStringLiteral("毛衣"), QStringLiteral("围巾")})
            ppText += QStringLiteral("\r\n") + row(pp, {{QStringLiteral("id"), QStringLiteral("-1")},
                                                        {QStringLiteral("商品名称"), QLatin1Char('"') + title + QLatin1Char('"')},
                                                        {QStringLiteral("价格"), QStringLiteral("59.9")},
                                                        {QStringLiteral("市场价"), QStringLiteral("99")},
                                                        {QStringLiteral("图片"), QStringLiteral("\"a1.jpg\"")},
                                                        {QStringLiteral("商品详情"), QStringLiteral("\"{G1}.htm\"")},
                                                        {QStringLiteral("商家编码"), QStringLiteral("SKU-1")},
                                                        {QStringLiteral("版本"), QStringLiteral("\"拍拍助理-商品管理 4.0 [54]\"")}});
        QTest::newRow("shop system paipai, utf-16, quoted names")
            << 3 << utf16le(ppText) << QStringLiteral("PPData")
            << QStringList({QStringLiteral("商品名称=毛衣"), QStringLiteral("价格=59.9"), QStringLiteral("市场价格=99"),
                            QStringLiteral("图片=a1"), QStringLiteral("商家编码=SKU-1"), QStringLiteral("商品详情=<p>详情</p>")})
            << QStringList();

        // .NET and Java shop systems' 5.x export: 用户名称, sku 条形码, 7天退货,
        // LF line ends, weights in kilograms, ids beyond 32 bits.
        QStringList h5 = taobao5Header();
        // These names differ from the usual ones in word, blank, digit or dash, and each has to
        // lead to the column of the usual name without being reported as ignored.
        h5.replace(h5.indexOf(QStringLiteral("账户名称")), QStringLiteral("用户名称"));
        h5.replace(h5.indexOf(QStringLiteral("sku条形码")), QStringLiteral("sku 条形码"));
        h5.replace(h5.indexOf(QStringLiteral("七天退货")), QStringLiteral("7天退货"));
        h5.replace(h5.indexOf(QStringLiteral("用户输入名值对")), QStringLiteral("用户输入名-值对"));
        const QString h5Text = QStringLiteral("version 1.00\n") + taobao5English().join(QLatin1Char('\t'))
            + QStringLiteral("\n") + h5.join(QLatin1Char('\t')) + QStringLiteral("\n")
            + row(h5, {{QStringLiteral("宝贝名称"), QStringLiteral("\"外套\"")},
                       {QStringLiteral("宝贝价格"), QStringLiteral("128.00")},
                       {QStringLiteral("宝贝描述"), QStringLiteral("\"<b>好</b>\"")},
                       {QStringLiteral("用户名称"), QStringLiteral("\"卖家甲\"")},
                       {QStringLiteral("sku 条形码"), QStringLiteral("690123")},
                       {QStringLiteral("7天退货"), QStringLiteral("1")},
                       {QStringLiteral("物流重量"), QStringLiteral("0.3")},
                       {QStringLiteral("宝贝类目"), QStringLiteral("50000000123")},
                       {QStringLiteral("商家编码"), QStringLiteral("\"WT-7\"")}})
            + QStringLiteral("\n");
        // 50000000123 does not fit in 32 bits, so the category shows that ids are kept in 64 bits.
        // 0.3 shows that the weight is not cut to a whole number.
        QTest::newRow("shop system 5.x, renamed columns")
            << 1 << utf16le(h5Text) << QStringLiteral("BabyNewData")
            << QStringList({QStringLiteral("宝贝名称=外套"), QStringLiteral("宝贝价格=128"), QStringLiteral("账户名称=卖家甲"),
                            QStringLiteral("sku条形码=690123"), QStringLiteral("七天退货=1"), QStringLiteral("物流重量=0.3"),
                            QStringLiteral("宝贝类目=50000000123"), QStringLiteral("商家编码=WT-7"),
                            QStringLiteral("宝贝描述=<b>好</b>")})
            << QStringList();

        // A .NET shop system's 5.x export that puts the description third and
        // calls the shipping template 邮费模板; English names on line 2 decide.
        QStringList order = taobao5Header().mid(0, 60);
        order.move(order.indexOf(QStringLiteral("宝贝描述")), 2);
        // Builds the English line in the same changed order, so that both names of a column still
        // stand at the same position. Without it the two lines would contradict each other.
        QStringList english;
        for (const QString &name : order)
            english << taobao5English()[taobao5Header().indexOf(name)];
        // One name is changed on each of the two lines, so neither line alone consists of usual
        // names.
        english.replace(english.indexOf(QStringLiteral("foodparame")), QStringLiteral("foodparam"));
        order.replace(order.indexOf(QStringLiteral("邮费模版ID")), QStringLiteral("邮费模板"));
        // All lines end with one TAB too many. The empty name this gives the header is not
        // reported as an ignored column.
        const QString reordered = QStringLiteral("version 1.00\t\t\t\r\n") + english.join(QLatin1Char('\t'))
            + QStringLiteral("\t\r\n") + order.join(QLatin1Char('\t')) + QStringLiteral("\t\r\n")
            + row(order, {{QStringLiteral("宝贝名称"), QStringLiteral("\"帽子\"")},
                          {QStringLiteral("宝贝描述"), QStringLiteral("\"<i>暖</i>\"")},
                          {QStringLiteral("邮费模板"), QStringLiteral("88")},
                          {QStringLiteral("食品专项"), QStringLiteral("\"无\"")},
                          {QStringLiteral("商家编码"), QStringLiteral("H-2")}})
            + QStringLiteral("\t\r\n");
        QTest::newRow("shop system 5.x, description third")
            << 1 << utf16le(reordered) << QStringLiteral("BabyNewData")
            << QStringList({QStringLiteral("宝贝名称=帽子"), QStringLiteral("宝贝描述=<i>暖</i>"), QStringLiteral("邮费模版ID=88"),
                            QStringLiteral("食品专项=无"), QStringLiteral("商家编码=H-2")})
            << QStringList();

        // A PHP shop system's 4.x export: GB2312 without a mark, comma
        // separated with standard quotes, LF line ends.
        const QStringList h4 = taobao4Header().mid(0, 45);
        QStringList php = h4;
        // The written part has 10 fields, since the comma inside the quotes does not separate, and
        // 35 commas add 35 empty ones: 45 fields for 45 names.
        const QString phpText = php.join(QLatin1Char(',')) + QStringLiteral("\n")
            + QStringLiteral("\"裙子, 长款\",50010850,,1,浙江,杭州,b,12.5,,3") + QString(35, QLatin1Char(','))
            + QStringLiteral("\n");
        QTest::newRow("shop system 4.x, gb2312 commas")
            << 1 << gb18030(phpText) << QStringLiteral("BabyData")
            << QStringList({QStringLiteral("宝贝名称=裙子, 长款"), QStringLiteral("宝贝类目=50010850"), QStringLiteral("省=浙江"),
                            QStringLiteral("宝贝价格=12.5"), QStringLiteral("宝贝数量=3")})
            << QStringList();

        // A crawler's comma-separated 5.x file in UTF-8 without a mark, with
        // its own spellings and columns of later assistant versions.
        QStringList crawler = taobao5Header();
        crawler.replace(crawler.indexOf(QStringLiteral("橱窗推荐")), QStringLiteral("橱柜推荐"));
        crawler.replace(crawler.indexOf(QStringLiteral("邮费模版ID")), QStringLiteral("邮费模板ID"));
        crawler << QStringLiteral("发货地") << QStringLiteral("导购标题");
        QStringList crawlerEnglish = taobao5English();
        crawlerEnglish << QStringLiteral("departure_place") << QStringLiteral("shopping_title");
        // row() joins with TABs, which are then replaced by commas. That works because no value
        // here contains a TAB, and the values hold no commas that would need quotes.
        const QString crawlerText = QStringLiteral("version 1.00,,,\n") + crawlerEnglish.join(QLatin1Char(','))
            + QStringLiteral("\n") + crawler.join(QLatin1Char(',')) + QStringLiteral("\n")
            + row(crawler, {{QStringLiteral("宝贝名称"), QStringLiteral("\"T恤 \"\"纯棉\"\"\"")},
                            {QStringLiteral("橱柜推荐"), QStringLiteral("1")},
                            {QStringLiteral("邮费模板ID"), QStringLiteral("5")},
                            {QStringLiteral("宝贝描述"), QStringLiteral("\"<a href=\"\"x\"\">y</a>\"")},
                            {QStringLiteral("发货地"), QStringLiteral("广州")}}).replace(QLatin1Char('\t'), QLatin1Char(','))
            + QStringLiteral("\n");
        QTest::newRow("crawler 5.x, utf-8 commas")
            << 1 << crawlerText.toUtf8() << QStringLiteral("BabyNewData")
            << QStringList({QStringLiteral("宝贝名称=T恤 \"纯棉\""), QStringLiteral("橱窗推荐=1"), QStringLiteral("邮费模版ID=5"),
                            QStringLiteral("宝贝描述=<a href=\"x\">y</a>")})
            << QStringList({QStringLiteral("发货地"), QStringLiteral("导购标题")});

        // A 4.x file saved again by a spreadsheet program: GB18030, commas,
        // CR LF, a quoted description over two lines; one column it made up.
        QStringList sheet = taobao4Header();
        // The made-up column stands at index 3, before most of the columns that are checked, so a
        // wrong assignment would show in price and code.
        sheet.insert(3, QStringLiteral("备注"));
        // The text ends with an empty line in addition to the last line end, as an example of a
        // file saved with one line too many.
        const QString sheetText = sheet.join(QLatin1Char(',')) + QStringLiteral("\r\n")
            + row(sheet, {{QStringLiteral("宝贝名称"), QStringLiteral("衬衫")},
                          {QStringLiteral("备注"), QStringLiteral("随便")},
                          {QStringLiteral("宝贝描述"), QStringLiteral("\"<p>第一行\r\n第二行</p>\"")},
                          {QStringLiteral("宝贝价格"), QStringLiteral("35")},
                          {QStringLiteral("商家编码"), QStringLiteral("CS-1")}}).replace(QLatin1Char('\t'), QLatin1Char(','))
            + QStringLiteral("\r\n\r\n");
        QTest::newRow("spreadsheet 4.x, gb18030 commas")
            << 1 << gb18030(sheetText) << QStringLiteral("BabyData")
            << QStringList({QStringLiteral("宝贝名称=衬衫"), QStringLiteral("宝贝描述=<p>第一行\r\n第二行</p>"),
                            QStringLiteral("宝贝价格=35"), QStringLiteral("商家编码=CS-1")})
            << QStringList({QStringLiteral("备注")});
    }
    void producerFiles()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, table);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, unknown);
        const QString path = tablePath(QStringLiteral("products.csv"));
        writeBytes(path, bytes);
        // Paipai descriptions and pictures lie in the folder named like the file,
        // the descriptions in GB2312.
        writeBytes(m_root + QStringLiteral("/products/{G1}.htm"), gb18030(QStringLiteral("<p>详情</p>")));
        writeBytes(m_root + QStringLiteral("/products/a1.jpg"), "A");
        ImportReport report;
        QString error;
        QVERIFY2(import(path, kind, error, true, nullptr, &report, m_root + QStringLiteral("/products")), qPrintable(error));
        const auto rows = rowsOf(table);
        QVERIFY(!rows.isEmpty());
        // The report has to agree with what the table really holds.
        QCOMPARE(report.rows, int(rows.size()));
        for (const QString &pair : expected) {
            // Only the name is cut off at the first '='. The value may contain that sign too, as
            // in <a href="x">, so the whole pair is put together again and compared.
            const QString column = pair.section(QLatin1Char('='), 0, 0);
            QString value = rows[0][column].toString();
            // These two columns hold a reference to the stored description, so the text behind it
            // is compared instead.
            if (column == QStringLiteral("宝贝描述") || column == QStringLiteral("商品详情"))
            {
                value = descriptionText(value);
                if (value.endsWith(QStringLiteral("\r\n"))) // a stored text ends with CR LF
                    value.chop(2);
            }
            QCOMPARE(column + QLatin1Char('=') + value, pair);
        }
        QCOMPARE(report.unknownColumns, unknown);
        if (kind == 3) {
            QCOMPARE(storedPicture(QStringLiteral("a1.jpg")), QByteArray("A"));
            // Two rows name the same a1.jpg, and the count is 2: it counts copies made and not
            // different pictures.
            QCOMPARE(report.picturesCopied, 2);
        }
    }

    // The same 4.x file in every encoding a producer may choose.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // 𠀀 lies outside the 16-bit range: it is a surrogate pair in UTF-16 and four bytes in
        // UTF-8 and GB18030, so a decoder that knows only the common lengths would fail here.
        const QString text = taobao4Header().join(QLatin1Char('\t')) + QStringLiteral("\r\n")
            + row(taobao4Header(), {{QStringLiteral("宝贝名称"), QStringLiteral("\"连衣裙𠀀\"")},
                                    {QStringLiteral("商家编码"), QStringLiteral("\"编码\"")}})
            + QStringLiteral("\r\n");
        // The big-endian text is put together by hand: the mark FE FF, then the high byte of each
        // unit before the low one.
        QByteArray be("\xFE\xFF", 2);
        for (const QChar c : text)
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        QTest::newRow("utf-16le with mark") << utf16le(text);
        QTest::newRow("utf-16be with mark") << be;
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        // This row and the next have no mark, so the encoding has to be found from the bytes
        // themselves.
        QTest::newRow("utf-8 without mark") << text.toUtf8();
        QTest::newRow("gb18030 without mark") << gb18030(text);
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        const QString path = tablePath(QStringLiteral("e.csv"));
        writeBytes(path, bytes);
        int kind = 1;
        QString error;
        QVERIFY2(import(path, kind, error, false), qPrintable(error));
        const auto rows = rowsOf(QStringLiteral("BabyData"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][QStringLiteral("宝贝名称")].toString(), QStringLiteral("连衣裙𠀀"));
        QCOMPARE(rows[0][QStringLiteral("商家编码")].toString(), QStringLiteral("编码"));
    }

    // A unit that is no part of a surrogate pair becomes U+FFFD, nothing else
    // changes, whatever pieces the bytes come in.
    void utf16Units_data()
    {
        QTest::addColumn<QString>("units"); // as UTF-16 units, lone ones allowed
        QTest::addColumn<QString>("expected");
        QTest::newRow("lone high") << QString::fromUtf16(u"AB\xD800XY") << QString::fromUtf16(u"AB\xFFFDXY");
        // The literal is split because B is a hex digit and would otherwise be read as part of the
        // escape.
        QTest::newRow("lone low") << QString::fromUtf16(u"A\xDC00" "B") << QString::fromUtf16(u"A\xFFFD" "B");
        // Whether a high unit is alone is open until the next unit arrives. At the end of the data
        // only finish() can decide it.
        QTest::newRow("high at the end") << QString::fromUtf16(u"A\xD800") << QString::fromUtf16(u"A\xFFFD");
        // The second high unit shows that the first one is alone, and must itself still be paired
        // with the low unit after it.
        QTest::newRow("two highs then a low") << QString::fromUtf16(u"\xD800\xD801\xDC00")
                                              << QString::fromUtf16(u"\xFFFD\xD801\xDC00");
        QTest::newRow("pair") << QStringLiteral("a𠀀b") << QStringLiteral("a𠀀b");
    }
    void utf16Units()
    {
        QFETCH(QString, units);
        QFETCH(QString, expected);
        for (const bool bigEndian : {false, true}) {
            QByteArray bytes;
            for (const QChar c : units) {
                const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
                bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
            }
            // Pieces of 1 and 3 bytes cut through the middle of units and pairs, so the decoder
            // has to carry a single byte as well as a high unit over to the next call. The last
            // size passes all bytes at once.
            for (const qsizetype piece : {qsizetype(1), qsizetype(3), bytes.size()}) {
                Utf16Decoder decoder(bigEndian);
                QString text;
                // qMin() shortens the last piece: of 10 bytes in pieces of 3, the last call gets
                // 1. sliced() must not reach past the end.
                for (qsizetype at = 0; at < bytes.size(); at += piece)
                    decoder.decode(QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at)), text);
                decoder.finish(text);
                QCOMPARE(text, expected);
            }
        }
    }

    // UTF-8 decodes the same whatever pieces the bytes come in, invalid
    // bytes included.
    void utf8Pieces_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("valid") << QStringLiteral("宝贝名称\t𠀀é").toUtf8();
        // Ends with a lead byte of a three-byte sequence and only one byte after it, so finish()
        // has to deal with a sequence that never completes.
        QTest::newRow("cut and invalid sequences") << QByteArray("\xE5\xAE\x9D\xEA\xC6\xCC\xC0\xE0\xC4\xBF\",\xB1\xA6\xE9\xA2");
        // Two continuation bytes without a start, then a valid é, then one continuation byte too
        // many. The valid pair must survive between the stray ones.
        QTest::newRow("stray continuation bytes") << QByteArray("a\x80\x80\xC3\xA9\xA9z");
    }
    void utf8Pieces()
    {
        QFETCH(QByteArray, bytes);
        QString whole;
        Utf8Decoder one;
        one.decode(bytes, whole);
        one.finish(whole);
        // Qt's own conversion is the measure, so the number of replacement characters for invalid
        // bytes has to agree as well, not just the valid text.
        QCOMPARE(whole, QString::fromUtf8(bytes));
        // A sequence of three or four bytes is cut at different places by these sizes, and the
        // result must equal the one from a single call.
        for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(3)}) {
            Utf8Decoder decoder;
            QString text;
            for (qsizetype at = 0; at < bytes.size(); at += piece)
                decoder.decode(QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at)), text);
            decoder.finish(text);
            QCOMPARE(text, whole);
        }
    }

    void numberValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        // Whole numbers become qint64 and texts with a point or an exponent become double, so
        // "1e2" is 100.0 and not the integer 100. A whole number too large for 64 bits falls back
        // to double and loses its last digits.
        QTest::newRow("kilograms") << QStringLiteral("0.3") << QVariant(0.3);
        // This is 2 to the power of 32 plus 1; cut to 32 bits it would become 1.
        QTest::newRow("beyond 32 bits") << QStringLiteral("4294967297") << QVariant(qint64(4294967297));
        QTest::newRow("largest 64-bit") << QStringLiteral("9223372036854775807") << QVariant(qint64(9223372036854775807));
        QTest::newRow("beyond 64 bits") << QStringLiteral("92233720368547758070") << QVariant(9.223372036854775807e19);
        QTest::newRow("negative with blanks") << QStringLiteral(" -12 ") << QVariant(qint64(-12));
        QTest::newRow("three decimals kept") << QStringLiteral("12.345") << QVariant(12.345);
        QTest::newRow("exponent") << QStringLiteral("1e2") << QVariant(100.0);
        // A text that is no number and an empty one both give a null value, which is stored as an
        // empty column and not as 0.
        QTest::newRow("letters") << QStringLiteral("abc") << QVariant();
        QTest::newRow("empty") << QString() << QVariant();
    }
    void numberValues()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        const QVariant parsed = CsvNumberValue(text);
        QCOMPARE(parsed.isNull(), value.isNull());
        if (!value.isNull()) {
            // QVariant compares numbers of different types by value, so a qint64 100 would equal a
            // double 100.0. The type has to be checked separately.
            QCOMPARE(parsed.typeId(), value.typeId());
            QCOMPARE(parsed, value);
        }
    }

    // An unterminated quote at the end ends its field there; a notice names
    // the record. A cell over 32 MB is refused with its record's number.
    void unterminatedQuoteAndBigCell()
    {
        const ReaderLayout layout = BuildReaderLayout(KindTaobao4, QStringLiteral("宝贝名称\t宝贝类目\t店铺类目"));
        {
            RecordingTarget target;
            NullProgressSink progress;
            CsvBodyReader reader(layout, QStringLiteral("\r\n"), 7, false, target, progress);
            // The last field opens a quote that is never closed, so the line break and the z
            // behind it belong to the field. The record counts as complete and gets its commas
            // like any other.
            QString buffer = QStringLiteral("a\t1\tx\r\nb\t2\t\"y\r\nz");
            reader.consume(buffer, true);
            reader.finish();
            QCOMPARE(firstColumns(target.rows), QStringList({QStringLiteral("a|1|,x,"), QStringLiteral("b|2|,y\r\nz,")}));
            QCOMPARE(reader.notices(), QStringList({QStringLiteral("第2条记录的引号没有结束，已读到文件末尾。")}));
        }
        // The same oversized cell comes once as part of a complete text and once in pieces whose
        // end is never announced. In the second case the limit has to act while the field is still
        // open, before more text piles up.
        for (const bool pieces : {false, true}) {
            RecordingTarget target;
            NullProgressSink progress;
            CsvBodyReader reader(layout, QStringLiteral("\r\n"), 7, false, target, progress);
            QString buffer = QStringLiteral("a\t1\tx\r\nb\t");
            // Text counts as the store keeps it: 3 bytes a character here.
            const QString big(CsvMaxCellBytes / 3 + 1, QChar(0x957F));
            try {
                if (pieces) {
                    reader.consume(buffer, false);
                    buffer += big;
                    reader.consume(buffer, false);
                } else {
                    buffer += big + QStringLiteral("\t3\r\n");
                    reader.consume(buffer, true);
                }
                QFAIL("no error");
            } catch (const CsvReadError &e) {
                QCOMPARE(e.text(), QStringLiteral("单元格内容超过32MB，无法导入。"));
            }
            // The first record was read and the second one failed, so the count names the record
            // with the large cell.
            QCOMPARE(reader.recordCount(), 2);
        }
    }

    // Files behind links that lead out of the CSV's folder are not copied
    // (the report names them); copies get the store's permissions; an
    // absolute description path to a regular HTML file is taken and named.
    void linkedAndOutsideFiles()
    {
        const QString outside = m_root + QStringLiteral("/outside");
        writeBytes(outside + QStringLiteral("/secret"), "S");
        writeBytes(outside + QStringLiteral("/far.htm"), "<p>far</p>");
        // Source files get owner-only permissions, so that a copy which took over its source's
        // mode could be recognised at the end of the test.
        QFile::setPermissions(outside + QStringLiteral("/secret"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString folder = m_root + QStringLiteral("/shop/p");
        writeBytes(folder + QStringLiteral("/own.jpg"), "O");
        QFile::setPermissions(folder + QStringLiteral("/own.jpg"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Two links lead out of the folder, one named as a picture and one as a description. The
        // third stays inside it, which shows that being a link is not in itself a reason to leave
        // a file out.
        QVERIFY(QFile::link(outside + QStringLiteral("/secret"), folder + QStringLiteral("/link.jpg")));
        QVERIFY(QFile::link(outside + QStringLiteral("/secret"), folder + QStringLiteral("/d.htm")));
        QVERIFY(QFile::link(folder + QStringLiteral("/own.jpg"), folder + QStringLiteral("/inside.jpg")));
        // Four pictures, one for each outcome: a plain file, a link leading out, a link staying
        // inside, and a name without a file.
        const QString row1 = row(paipaiHeader(), {{QStringLiteral("商品名称"), QStringLiteral("a")},
                                                  {QStringLiteral("图片"), QStringLiteral("own.jpg")},
                                                  {QStringLiteral("图片2"), QStringLiteral("link.jpg")},
                                                  {QStringLiteral("图片3"), QStringLiteral("inside.jpg")},
                                                  {QStringLiteral("图片4"), QStringLiteral("none.jpg")},
                                                  {QStringLiteral("商品详情"), QStringLiteral("d.htm")}});
        const QString row2 = row(paipaiHeader(), {{QStringLiteral("商品名称"), QStringLiteral("b")},
                                                  {QStringLiteral("商品详情"), outside + QStringLiteral("/far.htm")}});
        // p.csv and the folder p go together: descriptions are looked for in the folder named like
        // the CSV. The same folder is passed as picture folder here.
        const QString path = m_root + QStringLiteral("/shop/p.csv");
        writeCsv(path, paipaiHeader().join(QLatin1Char('\t')) + QStringLiteral("\r\n") + row1 + QStringLiteral("\r\n") + row2);
        int kind = 3;
        QString error;
        ImportReport report;
        QVERIFY2(import(path, kind, error, true, nullptr, &report, folder), qPrintable(error));
        QCOMPARE(storedPictureNames(), QStringList({QStringLiteral("inside.jpg"), QStringLiteral("own.jpg")}));
        QCOMPARE(report.picturesCopied, 2);
        // Only none.jpg counts as missing. link.jpg does exist and is listed among the linked
        // files instead, so each picture is counted once.
        QCOMPARE(report.picturesMissing, 1);
        QCOMPARE(report.linkedFiles, QStringList({folder + QStringLiteral("/d.htm"), folder + QStringLiteral("/link.jpg")}));
        // The file lies elsewhere but is named by its full path and is no link, so its text is
        // taken, as the last row check shows, and the report mentions it.
        QCOMPARE(report.outsideFiles, QStringList({outside + QStringLiteral("/far.htm")}));
        const auto rows = rowsOf(QStringLiteral("PPData"));
        // The row with the refused description is still written, with this column left empty.
        QCOMPARE(rows[0][QStringLiteral("商品详情")].toString(), QString());
        QCOMPARE(descriptionText(rows[1][QStringLiteral("商品详情")].toString()), QStringLiteral("<p>far</p>"));
        // The copy's mode is the store's, as any new file there gets.
        if (db().engine() != DatabaseEngine::SQLite)
            return;
        const QDir store(DataFolder::pictureStorePath());
        // A file newly written by the test gets the mode that is usual for the folder and the
        // process. Comparing with it avoids a fixed value, which would depend on the umask.
        writeBytes(store.filePath(QStringLiteral("fresh")), "F");
        QCOMPARE(QFileInfo(store.filePath(QStringLiteral("own.jpg"))).permissions(),
                 QFileInfo(store.filePath(QStringLiteral("fresh"))).permissions());
    }

    // A description file in UTF-8 (with or without its mark) arrives in the
    // store's GB18030.
    void utf8DescriptionFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // ✓ is not part of GB2312 but GB18030 can express it, so it checks that nothing is lost on
        // the way into the store.
        const QString html = QStringLiteral("<p>中文描述 ✓</p>");
        QTest::newRow("utf-8") << html.toUtf8();
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + html.toUtf8();
        QTest::newRow("gb2312") << gb18030(html);
    }
    void utf8DescriptionFiles()
    {
        QFETCH(QByteArray, bytes);
        // The folder d belongs to d.csv, so the bare name x.htm is found there.
        writeBytes(m_root + QStringLiteral("/d/x.htm"), bytes);
        const QString path = m_root + QStringLiteral("/d.csv");
        writeCsv(path, paipaiHeader().join(QLatin1Char('\t')) + QStringLiteral("\r\n")
                           + row(paipaiHeader(), {{QStringLiteral("商品名称"), QStringLiteral("t")},
                                                  {QStringLiteral("商品详情"), QStringLiteral("x.htm")}}));
        int kind = 3;
        QString error;
        QVERIFY2(import(path, kind, error, false), qPrintable(error));
        // The three inputs must end as the same text. A mark that was taken over would show up as
        // an additional first character, and no CR LF is added to a copied file.
        QCOMPARE(descriptionText(rowsOf(QStringLiteral("PPData"))[0][QStringLiteral("商品详情")].toString()),
                 QStringLiteral("<p>中文描述 ✓</p>"));
    }

private:
    // m_store is empty before initTestCase() and after cleanupTestCase(), so no helper may use
    // this outside the tests.
    const Database &db() const { return m_store->db(); }

    std::unique_ptr<StoreFixture> m_store;
    // Set anew by init() for each data row. It is only a name; the folder appears when a test
    // writes its first file.
    QString m_root;
    // Counts data rows and not test functions, and is never set back, so no folder name occurs
    // twice in a run.
    int m_case = 0;
};

// Runs the tests on a QCoreApplication, so no display is needed. The .moc include after it is
// required because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csv_reader.moc"

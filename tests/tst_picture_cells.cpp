/*
 * Checks how a cell's text becomes a list of picture names, which column headings count as picture
 * columns, and how a name leads to a file in a store folder. Each check is a pair of slots: the
 * one ending in _data fills a table, and its partner runs once per row and compares one call with
 * the expected value. The names and types given to QFETCH must match those given to addColumn.
 * Rows share nothing, so they can be added or reordered freely.
 */
#include "core/util/PictureCells.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPictureCells : public QObject
{
    Q_OBJECT

private slots:
    // The rows cover two readings of a cell: entries shaped name:digit:digit: and, where there are
    // none, plain names split at separators.
    void namesOfCell_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("blank") << QStringLiteral("  \t ") << QStringList();
        QTest::newRow("one plain name") << QStringLiteral("p1.jpg") << QStringList{QStringLiteral("p1.jpg")};
        QTest::newRow("plain name trimmed") << QStringLiteral("  a1b2 \r\n") << QStringList{QStringLiteral("a1b2")};
        // A run of separators counts as one, so ",, " between b and c gives no empty names.
        QTest::newRow("plain names, odd separators")
            << QStringLiteral("a;b,, c |d\ne") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                             QStringLiteral("d"), QStringLiteral("e")};
        QTest::newRow("Taobao list") << QStringLiteral("5f0a:1:0:|;9c3e:2:1:|;")
                                     << QStringList{QStringLiteral("5f0a"), QStringLiteral("9c3e")};
        QTest::newRow("list built from general rows")
            << QStringLiteral("p1.jpg:0:0:|;p3.jpg:0:2:|;") << QStringList{QStringLiteral("p1.jpg"), QStringLiteral("p3.jpg")};
        // The text after the third colon has colons of its own; it must be passed over up to "|;"
        // and not be taken for a name.
        QTest::newRow("entry with text before its separator")
            << QStringLiteral("a:0:0:http://x/y.jpg|;b:0:1:|;") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("last entry without separator")
            << QStringLiteral("a:1:0:|;b:1:1:") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("entries split by a lone ';'")
            << QStringLiteral("a:1:0:;b:1:1:;") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // "b:1:" lacks its third colon. As "a" was already found as an entry, the rest is dropped,
        // not read as a plain name.
        QTest::newRow("unfinished entry ignored")
            << QStringLiteral("a:1:0:|;b:1:") << QStringList{QStringLiteral("a")};
        QTest::newRow("entry without a name skipped")
            << QStringLiteral(":0:0:|;b:0:1:|;") << QStringList{QStringLiteral("b")};
        QTest::newRow("two-digit type is no entry")
            << QStringLiteral("a:12:0:|;b:0:1:|;") << QStringList{QStringLiteral("b")};
        // The colon after C is not followed by a digit and another colon, so this is no entry, and
        // neither colons nor backslashes split plain names.
        QTest::newRow("path with a drive letter is one plain name")
            << QStringLiteral("C:\\pics\\a.jpg") << QStringList{QStringLiteral("C:\\pics\\a.jpg")};
    }
    void namesOfCell()
    {
        QFETCH(QString, cell);
        QFETCH(QStringList, names);
        QCOMPARE(PictureNamesOfCell(cell), names);
    }

    void pictureColumns_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("picture");
        for (const char16_t *name : {u"图片", u"图片1", u"图片5", u"宝贝图片", u"新图片"})
            QTest::newRow(QString::fromUtf16(name).toUtf8().constData()) << QString::fromUtf16(name) << true;
        // 0 and 6 lie just outside the accepted 1 to 5, and 图片状态 shows that other text after the
        // word rules a heading out.
        for (const char16_t *name : {u"图片0", u"图片6", u"图片状态", u"商品名称", u""})
            QTest::newRow(QString::fromUtf16(name).toUtf8().constData()) << QString::fromUtf16(name) << false;
    }
    void pictureColumns()
    {
        QFETCH(QString, column);
        QFETCH(bool, picture);
        QCOMPARE(IsPictureColumn(column), picture);
    }

    // The store keeps a picture as name.jpg (or name.gif); a name that
    // carries its extension names its file directly.
    void storeFileOf_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("jpg") << QStringLiteral("a") << QStringLiteral("a.jpg");
        QTest::newRow("jpg before gif") << QStringLiteral("both") << QStringLiteral("both.jpg");
        QTest::newRow("gif only") << QStringLiteral("g") << QStringLiteral("g.gif");
        QTest::newRow("name with its extension") << QStringLiteral("p.png") << QStringLiteral("p.png");
        QTest::newRow("missing") << QStringLiteral("none") << QString();
        // This file and sub/a.jpg below really are created, so the empty result shows that the
        // name is refused, not that the file is absent.
        QTest::newRow("outside the store") << QStringLiteral("../secret") << QString();
        QTest::newRow("folder part") << QStringLiteral("sub/a") << QString();
    }
    void storeFileOf()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The store sits one level down so that "../secret.jpg" still lands inside the temporary
        // folder and is removed with it.
        const QString store = dir.path() + QStringLiteral("/images");
        QVERIFY(QDir().mkpath(store + QStringLiteral("/sub")));
        for (const char *made : {"a.jpg", "both.jpg", "both.gif", "g.gif", "p.png", "sub/a.jpg", "../secret.jpg"}) {
            QFile f(store + QLatin1Char('/') + QLatin1String(made));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(PictureStoreFileOf(store, name), file.isEmpty() ? QString() : store + QLatin1Char('/') + file);
    }
};

QTEST_GUILESS_MAIN(TestPictureCells)
#include "tst_picture_cells.moc"

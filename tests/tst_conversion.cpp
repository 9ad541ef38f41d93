/*
 * Checks the conversions between the listing tables of a store: BabyData for Taobao 4.x,
 * BabyNewData for 5.x staging rows, PPData for Paipai and BaseData for the general form. A case
 * fills a source table, calls a conversion for some categories and reads the target table back.
 * Rows are tied together by bID, which a layout row shares with its general row, and by TmpID,
 * which holds the key of the row a general one was built from. The moves between the two Taobao
 * layouts also rewrite the type digit in the picture text and empty or fill the staging table.
 */
#include "StoreFixture.h"

#include "core/store/Conversion.h"

namespace {

// The values index the arrays of source and target tables in valueMaps. A new direction needs its
// place in both arrays and a case in the switch there.
enum Direction { BabyToGeneral, PPToGeneral, GeneralToBaby, GeneralToPP, Taobao5To4, Taobao4To5 };

// A cell value in the case tables: a number, a UTF-8 text, or NULL.
struct Cell
{
    // The constructors are implicit on purpose, so the tables can mix numbers, texts and kNull in
    // one braced list. A literal 0 is an exact match for int and isn't taken for a null text
    // pointer.
    Cell(int number) : value(number) {}
    Cell(double number) : value(number) {}
    Cell(const char *text) : value(QString::fromUtf8(text)) {}
    Cell(const QVariant &v) : value(v) {}
    QVariant value;
};

// A QVariant without a value, used for NULL. It's different from an empty text, which several maps
// treat in their own cases.
const QVariant kNull;

// Gives both sides of a comparison the same text form, so the number 10 and the text 10 count as
// equal, while NULL stays apart from an empty text. Column types are therefore not checked.
QString shown(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("NULL") : value.toString();
}

} // namespace

class TestConversion : public QObject
{
    Q_OBJECT

private:
    // The direction goes into the table as an int, matching the column declared in valueMaps_data,
    // and is cast back in the test.
    static void addMapRow(const char *name, Direction direction, const QVariantMap &source,
                          const QVariantMap &expected)
    {
        QTest::newRow(name) << int(direction) << source << expected;
    }
    // Column names are converted from UTF-8. If a name is given twice, the later value wins.
    static QVariantMap map(std::initializer_list<std::pair<const char *, Cell>> values)
    {
        QVariantMap result;
        for (const auto &value : values)
            result.insert(QString::fromUtf8(value.first), value.second.value);
        return result;
    }

private slots:
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }
    // Every branch of every value map, one source row per case, NULL sources
    // included (they take the any-other-value branch).
    void valueMaps_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QVariantMap>("source");
        QTest::addColumn<QVariantMap>("expected");

        // Here 2 in 运费承担 means that the seller pays, although a template id of 5 is present: the
        // seller is decided before the template. The price text 12.50 arrives as the number 12.5.
        addMapRow("4.x new, fixed, seller, now", BabyToGeneral,
                  map({{"新旧程度", 0}, {"出售方式", "b"}, {"运费承担", 2}, {"邮费模版ID", 5}, {"放入仓库", 0},
                       {"城市", "杭州"}, {"橱窗推荐", 1}, {"开始时间", "2009-1-1"}, {"宝贝价格", "12.50"}}),
                  map({{"新旧程度", "全新"}, {"出售方式", "一口价"}, {"运费承担", "卖家"}, {"上架选项", "立即"},
                       {"市", "杭州"}, {"橱窗", 1}, {"上架时间", "2009-1-1"}, {"商品价格", 12.5}}));
        // Both letter cases of b give a fixed price. The freight value 1 is split by the template
        // id: 0 gives the buyer, as here, and 5 in the next row gives the template.
        addMapRow("4.x second-hand, buyer, warehouse", BabyToGeneral,
                  map({{"新旧程度", 1}, {"出售方式", "B"}, {"运费承担", 1}, {"邮费模版ID", 0}, {"放入仓库", -2}}),
                  map({{"新旧程度", "二手"}, {"出售方式", "一口价"}, {"运费承担", "买家"}, {"上架选项", "仓库"}}));
        addMapRow("4.x idle, auction, template, scheduled", BabyToGeneral,
                  map({{"新旧程度", 2}, {"出售方式", "a"}, {"运费承担", 1}, {"邮费模版ID", 5}, {"放入仓库", -1010}}),
                  map({{"新旧程度", "闲置"}, {"出售方式", "拍卖"}, {"运费承担", "模板"}, {"上架选项", "定时"}}));
        // Condition, sale type and shelf option fall to their last branch: 闲置, 拍卖 and 定时. Freight
        // doesn't, because the template id is 0, which leads to the buyer.
        addMapRow("4.x empty values", BabyToGeneral,
                  map({{"新旧程度", ""}, {"出售方式", kNull}, {"运费承担", kNull}, {"邮费模版ID", 0},
                       {"放入仓库", ""}}),
                  map({{"新旧程度", "闲置"}, {"出售方式", "拍卖"}, {"运费承担", "买家"}, {"上架选项", "定时"}}));
        // A NULL template id is not 0, so it takes the template branch just as 5 does.
        addMapRow("4.x no template id", BabyToGeneral, map({{"运费承担", 1}, {"邮费模版ID", kNull}}),
                  map({{"运费承担", "模板"}}));

        // Paipai holds its codes as text. Prices and postage become numbers, and some columns
        // change their name on the way, such as 图片 to 图片1.
        addMapRow("paipai new, fixed, seller, now", PPToGeneral,
                  map({{"新旧程度", "1"}, {"出售方式", "B"}, {"运费承担", "1"}, {"上架选项", "1"}, {"价格", "10.00"},
                       {"平邮", "8.5"}, {"有发票", "1"}, {"图片", "p.jpg"}, {"定时上架", "t"}, {"商品详情", "<p>"}}),
                  map({{"新旧程度", "全新"}, {"出售方式", "一口价"}, {"运费承担", "卖家"}, {"上架选项", "立即"},
                       {"商品价格", 10}, {"平邮", 8.5}, {"发票", 1}, {"图片1", "p.jpg"}, {"上架时间", "t"},
                       {"商品描述", "<p>"}}));
        // Postage that is no number, abc, becomes NULL rather than 0, so it can't be mistaken for
        // free postage.
        addMapRow("paipai second-hand, buyer, warehouse", PPToGeneral,
                  map({{"新旧程度", "2"}, {"出售方式", "a"}, {"运费承担", "2"}, {"上架选项", "2"}, {"平邮", "abc"}}),
                  map({{"新旧程度", "二手"}, {"出售方式", "拍卖"}, {"运费承担", "买家"}, {"上架选项", "仓库"},
                       {"平邮", kNull}}));
        addMapRow("paipai template, scheduled", PPToGeneral, map({{"运费承担", "3"}, {"上架选项", "3"}}),
                  map({{"运费承担", "模板"}, {"上架选项", "定时"}}));
        // The defaults differ from those of 4.x: a missing condition is 二手 here, where 4.x gives
        // 闲置, and missing freight is the template, not the buyer.
        addMapRow("paipai empty values", PPToGeneral, map({{"商品名称", "x"}}),
                  map({{"新旧程度", "二手"}, {"出售方式", "拍卖"}, {"运费承担", "模板"}, {"上架选项", "定时"}}));

        // Without any picture the 新图片 column is an empty text, not NULL. The template id is 0
        // unless freight is 模板, which the third row of this direction shows as 1.
        addMapRow("to 4.x new, fixed, seller, now", GeneralToBaby,
                  map({{"新旧程度", "全新"}, {"出售方式", "一口价"}, {"运费承担", "卖家"}, {"上架选项", "立即"},
                       {"市", "杭州"}, {"橱窗", 1}, {"上架时间", "t"}}),
                  map({{"新旧程度", 0}, {"出售方式", "b"}, {"运费承担", 2}, {"邮费模版ID", 0}, {"放入仓库", 0},
                       {"城市", "杭州"}, {"橱窗推荐", 1}, {"开始时间", "t"}, {"新图片", ""}}));
        addMapRow("to 4.x second-hand, buyer, warehouse", GeneralToBaby,
                  map({{"新旧程度", "二手"}, {"出售方式", "拍卖"}, {"运费承担", "买家"}, {"上架选项", "仓库"}}),
                  map({{"新旧程度", 1}, {"出售方式", "a"}, {"运费承担", 1}, {"邮费模版ID", 0}, {"放入仓库", -2}}));
        addMapRow("to 4.x idle, template, scheduled", GeneralToBaby,
                  map({{"新旧程度", "闲置"}, {"运费承担", "模板"}, {"上架选项", "定时"}}),
                  map({{"新旧程度", 2}, {"运费承担", 1}, {"邮费模版ID", 1}, {"放入仓库", -1010}}));
        // Missing freight gives 1 with template id 0, the same pair as for the buyer. Missing
        // shelf option gives -1010, the scheduled code.
        addMapRow("to 4.x empty values", GeneralToBaby, map({{"商品名称", "x"}}),
                  map({{"新旧程度", 2}, {"出售方式", "a"}, {"运费承担", 1}, {"邮费模版ID", 0}, {"放入仓库", -1010}}));
        // An entry is the name, type 0, and the column number less one. Picture 3 therefore keeps
        // position 2 although picture 2 is empty; entries are not moved up.
        addMapRow("to 4.x pictures 1 and 3", GeneralToBaby,
                  map({{"图片1", "p1.jpg"}, {"图片2", ""}, {"图片3", "p3.jpg"}}),
                  map({{"新图片", "p1.jpg:0:0:|;p3.jpg:0:2:|;"}, {"图片1", "p1.jpg"}, {"图片2", ""},
                       {"图片3", "p3.jpg"}, {"图片4", kNull}}));
        // A single picture in the second column still gets position 1, so the gap before it can be
        // seen in the text.
        addMapRow("to 4.x picture 2 only", GeneralToBaby, map({{"图片2", "a.jpg"}}),
                  map({{"新图片", "a.jpg:0:1:|;"}}));
        addMapRow("to 4.x all pictures", GeneralToBaby,
                  map({{"图片1", "a"}, {"图片2", "b"}, {"图片3", "c"}, {"图片4", "d"}, {"图片5", "e"}}),
                  map({{"新图片", "a:0:0:|;b:0:1:|;c:0:2:|;d:0:3:|;e:0:4:|;"}, {"图片5", "e"}}));

        // Codes go out as text, and the fixed price is the lower-case b even though an import also
        // accepts B. The id column is filled with -1.
        addMapRow("to paipai new, fixed, seller, now", GeneralToPP,
                  map({{"新旧程度", "全新"}, {"出售方式", "一口价"}, {"运费承担", "卖家"}, {"上架选项", "立即"},
                       {"商品价格", 12.5}, {"图片1", "p.jpg"}, {"发票", 1}, {"平邮", 10}}),
                  map({{"id", -1}, {"新旧程度", "1"}, {"出售方式", "b"}, {"运费承担", "1"}, {"上架选项", "1"},
                       {"价格", 12.5}, {"图片", "p.jpg"}, {"有发票", "1"}, {"平邮", "10"}}));
        addMapRow("to paipai second-hand, buyer, warehouse", GeneralToPP,
                  map({{"新旧程度", "二手"}, {"出售方式", "拍卖"}, {"运费承担", "买家"}, {"上架选项", "仓库"}}),
                  map({{"id", -1}, {"新旧程度", "2"}, {"出售方式", "a"}, {"运费承担", "2"}, {"上架选项", "2"}}));
        // Paipai has two conditions here, so 闲置 joins 二手 as 2. Converting back gives 二手, and the
        // difference is lost.
        addMapRow("to paipai idle, template, scheduled", GeneralToPP,
                  map({{"新旧程度", "闲置"}, {"运费承担", "模板"}, {"上架选项", "定时"}}),
                  map({{"新旧程度", "2"}, {"运费承担", "3"}, {"上架选项", "3"}}));
        addMapRow("to paipai empty values", GeneralToPP, map({{"商品名称", "x"}}),
                  map({{"id", -1}, {"新旧程度", "2"}, {"出售方式", "a"}, {"运费承担", "3"}, {"上架选项", "3"}}));

        // The codes of the two Taobao layouts look alike but differ: condition 1, 2, 3 becomes 0,
        // 2, 1, and seller 1 becomes 2. 付款方式 has no source value and ends as NULL.
        addMapRow("5.x new, fixed, seller, warehouse", Taobao5To4,
                  map({{"新旧程度", 1}, {"出售方式", 1}, {"运费承担", 1}, {"放入仓库", 2}, {"宝贝类目", 50010},
                       {"关联线下服务", "s"}}),
                  map({{"新旧程度", 0}, {"出售方式", "b"}, {"运费承担", 2}, {"放入仓库", -2}, {"宝贝类目", 50010},
                       {"关联线下服务", "s"}, {"付款方式", kNull}}));
        addMapRow("5.x idle, auction, buyer, now", Taobao5To4,
                  map({{"新旧程度", 2}, {"出售方式", 2}, {"运费承担", 2}, {"放入仓库", 1}}),
                  map({{"新旧程度", 2}, {"出售方式", "a"}, {"运费承担", 1}, {"放入仓库", 0}}));
        addMapRow("5.x second-hand", Taobao5To4, map({{"新旧程度", 3}}), map({{"新旧程度", 1}}));
        // NULL goes to the same result as condition 3, auction, buyer and put on sale now.
        addMapRow("5.x empty values", Taobao5To4, map({{"宝贝名称", "x"}}),
                  map({{"新旧程度", 1}, {"出售方式", "a"}, {"运费承担", 1}, {"放入仓库", 0}}));

        // The reverse direction: condition 0 becomes 1, buyer 1 becomes 2, and on sale 0 becomes
        // 1. An upper-case B counts as a fixed price here too.
        addMapRow("4.x to 5.x new, fixed, buyer, now", Taobao4To5,
                  map({{"新旧程度", 0}, {"出售方式", "B"}, {"运费承担", 1}, {"放入仓库", 0}, {"店铺类目", "c"},
                       {"付款方式", 1}}),
                  map({{"新旧程度", 1}, {"出售方式", 1}, {"运费承担", 2}, {"放入仓库", 1}, {"店铺类目", "c"}}));
        addMapRow("4.x to 5.x idle, auction, seller, warehouse", Taobao4To5,
                  map({{"新旧程度", 2}, {"出售方式", "a"}, {"运费承担", 2}, {"放入仓库", -2}}),
                  map({{"新旧程度", 2}, {"出售方式", 2}, {"运费承担", 1}, {"放入仓库", 2}}));
        // 5.x gets no scheduled code from this map: -1010 ends as 1, the same as on sale now.
        addMapRow("4.x to 5.x second-hand, scheduled", Taobao4To5, map({{"新旧程度", 1}, {"放入仓库", -1010}}),
                  map({{"新旧程度", 3}, {"放入仓库", 1}}));
        // Missing freight becomes 1, the seller in 5.x, whereas the opposite move turns missing
        // freight into the buyer. The two maps are not mirror images for NULL.
        addMapRow("4.x to 5.x empty values", Taobao4To5, map({{"宝贝名称", "x"}}),
                  map({{"新旧程度", 3}, {"出售方式", 2}, {"运费承担", 1}, {"放入仓库", 1}}));
    }
    void valueMaps()
    {
        QFETCH(int, direction);
        QFETCH(QVariantMap, source);
        QFETCH(QVariantMap, expected);
        // Both arrays follow the order of Direction; Taobao5To4, for example, is index 4 and reads
        // BabyNewData into BabyData.
        static const char16_t *const sources[] = {u"BabyData", u"PPData", u"BaseData",
                                                  u"BaseData", u"BabyNewData", u"BabyData"};
        static const char16_t *const targets[] = {u"BaseData", u"BaseData", u"BabyData",
                                                  u"PPData", u"BabyData", u"BabyNewData"};
        StoreFixture store;
        // These values are added to the fetched copy, so the case tables need not repeat them.
        // Category 5 is the one that every call below converts.
        source.insert(QStringLiteral("cID"), 5);
        source.insert(QStringLiteral("选择"), -1);
        const qint64 key = store.insert(QString::fromUtf16(sources[direction]), source);
        // A successful conversion has to clear an old message; starting from an empty string would
        // not show whether it does.
        QString error = QStringLiteral("stale");
        bool ok = false;
        switch (Direction(direction)) {
        case BabyToGeneral:
            ok = ConvertToGeneral(store.db(), KindTaobao4, {5}, error);
            break;
        case PPToGeneral:
            ok = ConvertToGeneral(store.db(), KindPaipai, {5}, error);
            break;
        case GeneralToBaby:
            ok = ConvertFromGeneral(store.db(), KindTaobao4, 5, error);
            break;
        case GeneralToPP:
            ok = ConvertFromGeneral(store.db(), KindPaipai, 5, error);
            break;
        case Taobao5To4:
            ok = ConvertTaobao5To4(store.db(), {5}, error);
            break;
        case Taobao4To5:
            ok = ConvertTaobao4To5(store.db(), 5, error);
            break;
        }
        QVERIFY2(ok, qPrintable(error));
        QVERIFY(error.isEmpty());
        const QString target = QString::fromUtf16(targets[direction]);
        QCOMPARE(store.count(target), 1);
        const QVariantMap row = store.row(QStringLiteral("SELECT * FROM ") + target);
        // Only the columns a case names are compared, so a row can test a single map without
        // listing the whole table.
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            // A misspelled column would read as an empty QVariant and match an expected NULL, so
            // its presence is checked first.
            QVERIFY2(row.contains(it.key()), qPrintable(it.key()));
            // The column name is added to both sides so that a failure says which column differs.
            QCOMPARE(shown(row.value(it.key())) + QLatin1Char(' ') + it.key(),
                     shown(it.value()) + QLatin1Char(' ') + it.key());
        }
        // cID and 选择 travel with every conversion; the link columns follow the direction.
        QCOMPARE(row.value(QStringLiteral("cID")).toInt(), 5);
        QCOMPARE(row.value(QStringLiteral("选择")).toInt(), -1);
        // Towards the general form the new row remembers the source key in TmpID, and the source
        // row is given the new row's bID.
        if (direction == BabyToGeneral || direction == PPToGeneral) {
            QCOMPARE(row.value(QStringLiteral("TmpID")).toLongLong(), key);
            QCOMPARE(store.column(QStringLiteral("SELECT bID FROM ") + QString::fromUtf16(sources[direction])),
                     row.value(QStringLiteral("bID")).toString());
        } else if (direction == GeneralToBaby || direction == GeneralToPP) {
            // From the general form the link is set on the new row, which takes the bID of the
            // general row it came from.
            QCOMPARE(row.value(QStringLiteral("bID")).toLongLong(), key);
        }
        // Moving out of staging removes the staging rows, unlike the conversions that start from
        // BaseData.
        if (direction == Taobao5To4)
            QCOMPARE(store.count(QStringLiteral("BabyNewData")), 0);
    }

    void pictureTypes_data()
    {
        QTest::addColumn<QString>("taobao5");
        QTest::addColumn<QString>("taobao4");
        // The second field is the type: 1 and 2 in 5.x are 0 and 1 in 4.x. The third field, the
        // position, must stay: b.jpg:2:1 becomes b.jpg:1:1, not b.jpg:1:0.
        QTest::newRow("two entries") << "a.jpg:1:0:|;b.jpg:2:1:|;" << "a.jpg:0:0:|;b.jpg:1:1:|;";
        QTest::newRow("empty") << "" << "";
        // Digits, blanks and hyphens within a name must not be taken for the type field.
        QTest::newRow("long names") << "C 1.jpg:2:0:|;x-2.jpg:1:4:|;" << "C 1.jpg:1:0:|;x-2.jpg:0:4:|;";
    }
    void pictureTypes()
    {
        QFETCH(QString, taobao5);
        QFETCH(QString, taobao4);
        QCOMPARE(PictureTypesTo4(taobao5), taobao4);
        QCOMPARE(PictureTypesTo5(taobao4), taobao5);
        // Types the layouts do not share keep their digit.
        QCOMPARE(PictureTypesTo4(QStringLiteral("a:3:0:|;")), QStringLiteral("a:3:0:|;"));
        // Each direction knows two digits: 3 is foreign to the first and 2 to the second. Leaving
        // them alone is safer for the data than guessing a type.
        QCOMPARE(PictureTypesTo5(QStringLiteral("a:2:0:|;")), QStringLiteral("a:2:0:|;"));
    }

    // The moves rewrite picture types as PictureTypesTo4 and PictureTypesTo5
    // do, whichever engine rewrites them: texts where a match is easy to
    // find in the wrong place or to miss.
    void movesRewritePicturesAsTheRules_data()
    {
        QTest::addColumn<QString>("pictures");
        // Neighbouring fields share a colon, so after one match the next candidate may start
        // inside the text already used. A rewrite that scans differently gives another result
        // here.
        QTest::newRow("runs of type digits") << "a:1:1:1:2:|;b:0:0:0:1:|;";
        QTest::newRow("empty names") << "::1:0:|;:2:1:|;:0:2:";
        QTest::newRow("separators inside") << "a;b:1:0:|;c;:2:2:|;d:1:0";
        QTest::newRow("entries without separators") << "x:1:0:y:2:1:z:0:3:";
        // A full-width and an Arabic digit: an engine whose digit class covers Unicode would see
        // fields where one limited to ASCII sees none.
        QTest::newRow("digits that are not ASCII") << "a:１:0:|;b:1:٣:|;c:2:0:|;";
        // Names may run over a line break, which a dot in a pattern doesn't match by default in
        // many engines.
        QTest::newRow("line breaks and wide names") << "名称 一:2:0:|;\r\n行:1:1:|;";
        // The names contain characters with a meaning in patterns and in replacement texts; they
        // have to come through as plain characters.
        QTest::newRow("pattern and template characters") << "(x)*[1].jpg:2:0:|;\\1$1:1:3:|;^a$:0:4:|;";
        QTest::newRow("other types") << "a:3:0:|;b:9:1:|;c:1:9:|;";
    }
    void movesRewritePicturesAsTheRules()
    {
        QFETCH(QString, pictures);
        StoreFixture store;
        // Just one row is staged, so the column read back below is a single text that can be
        // compared directly with the result of the function.
        store.insert(QStringLiteral("BabyNewData"), {{QStringLiteral("cID"), 5}, {QStringLiteral("新图片"), pictures}});
        QString error;
        QVERIFY2(ConvertTaobao5To4(store.db(), {5}, error), qPrintable(error));
        QCOMPARE(store.column(QStringLiteral("SELECT 新图片 FROM BabyData")), PictureTypesTo4(pictures));
        // Puts the original text back in place of the converted one, so the second direction is
        // also tested on the difficult input. The first move has emptied BabyNewData, leaving one
        // row to read afterwards.
        store.db().exec(QStringLiteral("UPDATE BabyData SET 新图片=?"), {pictures});
        QVERIFY2(ConvertTaobao4To5(store.db(), 5, error), qPrintable(error));
        QCOMPARE(store.column(QStringLiteral("SELECT 新图片 FROM BabyNewData")), PictureTypesTo5(pictures));
    }

    // Only the rows an insert added get their picture types rewritten; staging
    // rows of every category leave with the move.
    void taobaoMovesRewriteOnlyAddedRows()
    {
        StoreFixture store;
        // Although it sits in a 4.x table, this text has type 1. A rewrite of the whole table
        // would turn it into old.jpg:0:0, which the check after the move would show.
        const QString old5 = QStringLiteral("old.jpg:1:0:|;");
        store.insert(QStringLiteral("BabyData"), {{QStringLiteral("cID"), 5}, {QStringLiteral("新图片"), old5}});
        store.insert(QStringLiteral("BabyNewData"),
                     {{QStringLiteral("cID"), 5}, {QStringLiteral("新图片"), QStringLiteral("a.jpg:1:0:|;b.jpg:2:1:|;")}});
        // Category 6 is not in the list passed to the move. Its staging row is not copied to
        // BabyData but is removed all the same.
        store.insert(QStringLiteral("BabyNewData"), {{QStringLiteral("cID"), 6}});
        QString error;
        QVERIFY2(ConvertTaobao5To4(store.db(), {5}, error), qPrintable(error));
        // column joins the values of the rows with commas: first the old row unchanged, then the
        // added one with its types 1 and 2 lowered to 0 and 1.
        QCOMPARE(store.column(QStringLiteral("SELECT 新图片 FROM BabyData ORDER BY ID")),
                 old5 + QStringLiteral(",a.jpg:0:0:|;b.jpg:1:1:|;"));
        QCOMPARE(store.count(QStringLiteral("BabyNewData")), 0);
        QCOMPARE(store.count(QStringLiteral("BabyData"), QStringLiteral("cID=6")), 0);

        // The same trap for the other direction: a staging row that was there before must keep
        // type 1, while the rows added after it go from 0 and 1 to 1 and 2.
        store.insert(QStringLiteral("BabyNewData"), {{QStringLiteral("cID"), 9}, {QStringLiteral("新图片"), old5}});
        QVERIFY2(ConvertTaobao4To5(store.db(), 5, error), qPrintable(error));
        QCOMPARE(store.column(QStringLiteral("SELECT 新图片 FROM BabyNewData ORDER BY ID")),
                 old5 + QStringLiteral(",old.jpg:2:0:|;,a.jpg:1:0:|;b.jpg:2:1:|;"));
        // Clearing takes no category and leaves the table empty, so the row of category 9 goes as
        // well.
        QVERIFY(ClearTaobao5Staging(store.db(), error));
        QCOMPARE(store.count(QStringLiteral("BabyNewData")), 0);
    }

    // The picture rewrite over thousands of rows: rows after a run of rows
    // it leaves alone are rewritten too.
    void taobaoMovesRewriteEveryBatch()
    {
        StoreFixture store;
        // Every third row holds a picture type that stays.
        store.db().exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<4501) "
            "INSERT INTO BabyNewData(cID,新图片) SELECT 5, iif(i%3=0,'q.jpg:3:0:|;','p'||i||'.jpg:1:0:|;') FROM n"));
        QString error;
        QVERIFY2(ConvertTaobao5To4(store.db(), {5}, error), qPrintable(error));
        QCOMPARE(store.count(QStringLiteral("BabyData")), 4501);
        QCOMPARE(store.count(QStringLiteral("BabyData"), QStringLiteral("新图片 LIKE '%:0:0:|;'")), 3001);
        // The last two rows are looked at by name, since a rewrite that stops early would miss the
        // end: 4501 is rewritten and 4500, a multiple of 3, is not.
        QCOMPARE(store.column(QStringLiteral("SELECT 新图片 FROM BabyData ORDER BY ID DESC LIMIT 2")),
                 QStringLiteral("p4501.jpg:0:0:|;,q.jpg:3:0:|;"));

        QVERIFY2(ConvertTaobao4To5(store.db(), 5, error), qPrintable(error));
        // After the way back the same 3001 rows have type 1 again; the rows of type 3 don't match
        // the pattern in either direction.
        QCOMPARE(store.count(QStringLiteral("BabyNewData"), QStringLiteral("新图片 LIKE '%:1:0:|;'")), 3001);
    }

    // The rewrite in both directions over an even and an odd number of rows:
    // rows it leaves alone (NULL, empty, types the layouts do not share)
    // among those it writes, and names whose characters it must carry
    // unchanged.
    void pictureRewriteBatchEdges_data()
    {
        // The number counts the rows with a non-empty picture text. The two NULL rows and the
        // empty one come on top, so 2,000 means 2,003 rows in the table.
        QTest::addColumn<int>("pictureRows");
        QTest::newRow("2,000 rows") << 2000;
        QTest::newRow("2,001 rows") << 2001;
    }
    void pictureRewriteBatchEdges()
    {
        QFETCH(int, pictureRows);
        StoreFixture store;
        const auto staged = [&](const QVariant &pictures) {
            store.insert(QStringLiteral("BabyNewData"), {{QStringLiteral("cID"), 5}, {QStringLiteral("新图片"), pictures}});
        };
        // Quotes, a backslash, braces and an apostrophe could upset a rewrite that passes the
        // names through SQL text or another quoted form.
        const QString odd = QStringLiteral("a\"b\\c{d}'e f.jpg:1:0:|;g.jpg:2:1:|;");
        // The two lists hold the expected texts in the order of insertion, one per layout.
        // Whatever is staged must be added to both at the same place.
        QStringList taobao5 = {QStringLiteral("NULL"), QString(), odd};
        QStringList taobao4 = {QStringLiteral("NULL"), QString(), QStringLiteral("a\"b\\c{d}'e f.jpg:0:0:|;g.jpg:1:1:|;")};
        staged(QVariant());
        staged(QStringLiteral(""));
        staged(odd);
        // Rows 2 to pictureRows - 1 of those with pictures; every third one
        // keeps its type.
        const int bulk = pictureRows - 2;
        store.db().exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
            "INSERT INTO BabyNewData(cID,新图片) SELECT 5, iif(i%3=0,'q.jpg:3:0:|;','p'||i||'.jpg:1:'||(i%5)||':|;') "
            "FROM n").arg(bulk));
        // Repeats the SQL expression above in C++, and the two must be kept in step. For i = 7 the
        // text is p7.jpg:1:2 in 5.x and p7.jpg:0:2 in 4.x.
        for (int i = 1; i <= bulk; ++i) {
            taobao5 << (i % 3 == 0 ? QStringLiteral("q.jpg:3:0:|;") : QStringLiteral("p%1.jpg:1:%2:|;").arg(i).arg(i % 5));
            taobao4 << (i % 3 == 0 ? QStringLiteral("q.jpg:3:0:|;") : QStringLiteral("p%1.jpg:0:%2:|;").arg(i).arg(i % 5));
        }
        // The last row with pictures, and a NULL row after it.
        staged(QStringLiteral("last.jpg:2:4:|;"));
        // A row without pictures at the very end checks that the rewrite neither stops short of
        // the row before it nor writes into this one.
        staged(QVariant());
        taobao5 << QStringLiteral("last.jpg:2:4:|;") << QStringLiteral("NULL");
        taobao4 << QStringLiteral("last.jpg:1:4:|;") << QStringLiteral("NULL");

        // Reads the rows by ID as a list, with the word NULL for a missing value, so an empty text
        // and a NULL can't be exchanged unnoticed.
        const auto pictures = [&](const QString &table) {
            QSqlQuery q = store.db().exec(QStringLiteral("SELECT 新图片 FROM ") + table + QStringLiteral(" ORDER BY ID"));
            QStringList values;
            while (q.next())
                values << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
            return values;
        };
        QString error;
        QVERIFY2(ConvertTaobao5To4(store.db(), {5}, error), qPrintable(error));
        QCOMPARE(pictures(QStringLiteral("BabyData")), taobao4);
        // The first move emptied the staging table, so what is read next came entirely from the
        // way back and must equal the texts staged at the start.
        QVERIFY2(ConvertTaobao4To5(store.db(), 5, error), qPrintable(error));
        QCOMPARE(pictures(QStringLiteral("BabyNewData")), taobao5);
    }

    // Inside a caller's transaction (an import's step) a move and its
    // picture rewrite are the caller's: they go when it rolls back.
    void movesJoinTheCallersTransaction()
    {
        StoreFixture store;
        store.insert(QStringLiteral("BabyNewData"), {{QStringLiteral("cID"), 5}, {QStringLiteral("新图片"), QStringLiteral("a.jpg:1:0:|;")}});
        // A QSqlDatabase is a handle, so this is the connection the store itself uses and the
        // transaction covers what the conversion does on it.
        QSqlDatabase connection = store.db().connection();
        QVERIFY(connection.transaction());
        QString error;
        QVERIFY2(ConvertTaobao5To4(store.db(), {5}, error), qPrintable(error));
        // Within the transaction the move and the rewrite are both visible. Had the conversion
        // committed for itself, the rollback below would leave this row in BabyData and the
        // staging row gone.
        QCOMPARE(store.column(QStringLiteral("SELECT 新图片 FROM BabyData")), QStringLiteral("a.jpg:0:0:|;"));
        QVERIFY(connection.rollback());
        QCOMPARE(store.count(QStringLiteral("BabyData")), 0);
        QCOMPARE(store.count(QStringLiteral("BabyNewData")), 1);
    }

    void taobaoRoundTrip()
    {
        StoreFixture store;
        // The three rows cover the three conditions, both sale types, both payers and the three
        // shelf codes. Just the first has pictures; the others leave the column NULL.
        const QList<QVariantMap> rows = {
            map({{"新旧程度", 0}, {"出售方式", "b"}, {"运费承担", 1}, {"放入仓库", -1010},
                 {"新图片", "a.jpg:0:0:|;b.jpg:1:1:|;"}}),
            map({{"新旧程度", 2}, {"出售方式", "b"}, {"运费承担", 2}, {"放入仓库", -2}}),
            map({{"新旧程度", 1}, {"出售方式", "a"}, {"运费承担", 2}, {"放入仓库", 0}}),
        };
        for (QVariantMap row : rows) {
            row.insert(QStringLiteral("cID"), 5);
            store.insert(QStringLiteral("BabyData"), row);
        }
        QString error;
        QVERIFY2(ConvertTaobao4To5(store.db(), 5, error), qPrintable(error));
        QCOMPARE(store.column(QStringLiteral("SELECT 新旧程度 FROM BabyNewData ORDER BY ID")), QStringLiteral("1,2,3"));
        QVERIFY2(ConvertTaobao5To4(store.db(), {5}, error), qPrintable(error));
        // The rows inserted at the start have IDs 1 to 3, so the condition picks the rows that
        // came back from 5.x.
        const QString back = QStringLiteral(" FROM BabyData WHERE ID>3 ORDER BY ID");
        QCOMPARE(store.column(QStringLiteral("SELECT 新旧程度") + back), QStringLiteral("0,2,1"));
        QCOMPARE(store.column(QStringLiteral("SELECT 出售方式") + back), QStringLiteral("b,b,a"));
        QCOMPARE(store.column(QStringLiteral("SELECT 运费承担") + back), QStringLiteral("1,2,2"));
        // The first row began as -1010. In 5.x it became 1, and 1 comes back as 0, so the schedule
        // is lost; -2 and 0 survive the trip.
        QCOMPARE(store.column(QStringLiteral("SELECT 放入仓库") + back), QStringLiteral("0,-2,0"));
        QCOMPARE(store.column(QStringLiteral("SELECT 新图片") + back), QStringLiteral("a.jpg:0:0:|;b.jpg:1:1:|;,NULL,NULL"));
    }

    // TmpID holds BabyData.ID and PPData.pID values alike; rows are paired only
    // with the general rows just built from them, in their own category.
    void relinkingNeverCrossesCategoriesOrLayouts()
    {
        // Category 8 gets the Paipai keys 1 and 2, category 5 the keys 3 and 4. Going through 8
        // first makes the order of categories differ from that of their numbers.
        StoreFixture store;
        for (int cid : {8, 5}) {
            for (int i = 1; i <= 2; ++i)
                store.insert(QStringLiteral("PPData"), {{QStringLiteral("pID"), i + (cid == 5 ? 2 : 0)},
                                                        {QStringLiteral("cID"), cid},
                                                        {QStringLiteral("商品名称"), QStringLiteral("pp%1-%2").arg(cid).arg(i)}});
        }
        QString error;
        QVERIFY2(ConvertToGeneral(store.db(), KindPaipai, {8, 5}, error), qPrintable(error));
        // Taobao rows whose keys equal the Paipai keys of both categories.
        for (int id = 1; id <= 4; ++id)
            store.insert(QStringLiteral("BabyData"), {{QStringLiteral("ID"), id}, {QStringLiteral("cID"), 5},
                                                      {QStringLiteral("宝贝名称"), QStringLiteral("tb%1").arg(id)}});
        // In category 5 the TmpID values 3 and 4 now occur twice, once from Paipai and once from
        // Taobao. Pairing by category and TmpID alone could link tb3 to the general row of pp5-1.
        QVERIFY2(ConvertToGeneral(store.db(), KindTaobao4, {5}, error), qPrintable(error));

        // Every dialect row points at the general row built from it.
        for (const QString &pair : {QStringLiteral("BabyData b JOIN BaseData a ON a.bID=b.bID AND a.商品名称=b.宝贝名称"),
                                    QStringLiteral("PPData b JOIN BaseData a ON a.bID=b.bID AND a.商品名称=b.商品名称")}) {
            // The first word of the join is the table being checked. A row with a wrong link has a
            // different title on the other side and drops out of the join, so the counts would
            // differ.
            const QString table = pair.section(QLatin1Char(' '), 0, 0);
            QCOMPARE(store.count(pair), store.count(table));
        }
        QCOMPARE(store.count(QStringLiteral("BabyData"), QStringLiteral("bID IS NULL")), 0);
        // The Paipai listings of category 5 stay in the general view beside the Taobao ones.
        QCOMPARE(store.column(QStringLiteral("SELECT 商品名称 FROM BaseData WHERE cID=5 ORDER BY bID")),
                 QStringLiteral("pp5-1,pp5-2,tb1,tb2,tb3,tb4"));
        // Four Paipai and four Taobao listings: neither conversion removed or doubled rows of the
        // other.
        QCOMPARE(store.count(QStringLiteral("BaseData")), 8);
    }

    void rebuildReplacesTheLinkedGeneralRows()
    {
        StoreFixture store;
        QString error;
        store.insert(QStringLiteral("BabyData"), {{QStringLiteral("cID"), 5}, {QStringLiteral("宝贝名称"), QStringLiteral("t")}});
        QVERIFY(ConvertToGeneral(store.db(), KindTaobao4, {5}, error));
        // The same file imported again.
        store.insert(QStringLiteral("BabyData"), {{QStringLiteral("cID"), 5}, {QStringLiteral("宝贝名称"), QStringLiteral("t")}});
        QVERIFY(ConvertToGeneral(store.db(), KindTaobao4, {5}, error));
        // Two listings, two general rows. The general row from the first call was replaced when
        // the category was rebuilt; had it stayed, there would be three.
        QCOMPARE(store.count(QStringLiteral("BaseData")), 2);
        QCOMPARE(store.column(QStringLiteral("SELECT count(DISTINCT bID) FROM BabyData")), QStringLiteral("2"));
        // Checks both links at once: the shared bID and the TmpID that names the source row.
        QCOMPARE(store.count(QStringLiteral("BabyData b JOIN BaseData a ON a.bID=b.bID AND a.TmpID=b.ID")), 2);

        // A category without rows in the table keeps its general rows; so do kinds without a table to rebuild from.
        store.insert(QStringLiteral("BaseData"), {{QStringLiteral("cID"), 7}});
        // These calls have nothing to build from and must succeed without deleting. Removing the
        // old general rows before looking for sources would lose the row of category 7.
        for (DataKind kind : {KindTaobao4, KindGeneral, KindYoua})
            QVERIFY(ConvertToGeneral(store.db(), kind, {7}, error));
        QCOMPARE(store.count(QStringLiteral("BaseData"), QStringLiteral("cID=7")), 1);
    }

    void picturesSurviveARebuildThroughTaobao()
    {
        StoreFixture store;
        const qint64 general = store.insert(QStringLiteral("BaseData"),
                                            {{QStringLiteral("cID"), 5}, {QStringLiteral("商品名称"), QStringLiteral("g")},
                                             {QStringLiteral("图片1"), QStringLiteral("p1.jpg")},
                                             {QStringLiteral("图片3"), QStringLiteral("p3.jpg")}});
        QString error;
        // For the 5.x kind the listing is still written to BabyData, the 4.x table, as the next
        // check shows.
        QVERIFY(ConvertFromGeneral(store.db(), KindTaobao5, 5, error));
        QCOMPARE(store.row(QStringLiteral("SELECT bID FROM BabyData")).value(QStringLiteral("bID")).toLongLong(), general);
        QVERIFY(ConvertToGeneral(store.db(), KindTaobao4, {5}, error));
        const QVariantMap rebuilt = store.row(QStringLiteral("SELECT * FROM BaseData"));
        QCOMPARE(store.count(QStringLiteral("BaseData")), 1);
        // The general row is built anew and gets a higher key than the one it replaces, so a bID
        // kept from before a rebuild is no longer valid.
        QVERIFY(rebuilt.value(QStringLiteral("bID")).toLongLong() > general);
        // The names come back into their own columns, with the gap at picture 2 kept, because the
        // Taobao row carries the separate picture columns along with 新图片.
        QCOMPARE(rebuilt.value(QStringLiteral("图片1")).toString(), QStringLiteral("p1.jpg"));
        QCOMPARE(rebuilt.value(QStringLiteral("图片3")).toString(), QStringLiteral("p3.jpg"));

        // Converting from the general form to these kinds succeeds without writing a Taobao row:
        // the count stays at one.
        QVERIFY(ConvertFromGeneral(store.db(), KindGeneral, 5, error));
        QVERIFY(ConvertFromGeneral(store.db(), KindYoua, 5, error));
        QCOMPARE(store.count(QStringLiteral("BabyData")), 1);
    }

    void failuresReportAndStop()
    {
        StoreFixture store;
        QString error;
        store.insert(QStringLiteral("BabyNewData"), {{QStringLiteral("cID"), 5}, {QStringLiteral("新图片"), QStringLiteral("a.jpg:1:0:|;")}});
        store.insert(QStringLiteral("BaseData"), {{QStringLiteral("cID"), 5}});
        // An empty category list is an error with a message, not a request for all categories, and
        // it leaves the general row where it is.
        QVERIFY(!ConvertToGeneral(store.db(), KindTaobao4, {}, error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!ConvertTaobao5To4(store.db(), {}, error));
        QCOMPARE(store.count(QStringLiteral("BaseData")), 1);

        // A BabyData that lacks a column: the move fails at its insert, reported
        // by the statement's text, and the staging rows stay.
        store.db().exec(QStringLiteral("ALTER TABLE BabyData DROP COLUMN 关联线下服务"));
        // The insert has to come before the staging rows are removed, and a failure has to end the
        // move; otherwise the listings would be in neither table.
        QVERIFY(!ConvertTaobao5To4(store.db(), {5}, error));
        QVERIFY(error.startsWith(QStringLiteral("insert into BabyData(宝贝名称,")));
        QCOMPARE(store.column(QStringLiteral("SELECT 新图片 FROM BabyNewData")), QStringLiteral("a.jpg:1:0:|;"));
        // The same missing column now fails on the reading side, and the message must name it.
        QVERIFY(!ConvertTaobao4To5(store.db(), 5, error));
        QVERIFY(error.contains(QStringLiteral("关联线下服务")));

        store.db().exec(QStringLiteral("DROP TABLE PPData"));
        QVERIFY(!ConvertToGeneral(store.db(), KindPaipai, {5}, error));
        QVERIFY(error.contains(QStringLiteral("PPData")));
        QVERIFY(!ConvertFromGeneral(store.db(), KindPaipai, 5, error));
        QVERIFY(error.contains(QStringLiteral("PPData")));
        // The rebuild from the missing table failed before the old general row of category 5 was
        // removed, so an error costs no listings.
        QCOMPARE(store.count(QStringLiteral("BaseData")), 1);
    }
};

// Makes the test a program of its own with a core application and no GUI. The moc file has to be
// included because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestConversion)
#include "tst_conversion.moc"

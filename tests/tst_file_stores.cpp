// The picture and description stores on both engines: the same imports and
// exports give the same files whether the shop keeps its pictures and
// descriptions in the data folder (SQLite) or as rows (PostgreSQL); what a
// failed import or an undo takes away; edits and listing copies; and that a
// server store leaves the data folder alone.

#include "ImportFixtures.h"
#include "TestServer.h"

#include "core/export/ExportFlows.h"
#include "core/export/ExportPictures.h"
#include "core/import/ImportFlows.h"
#include "core/store/ConnectionString.h"
#include "core/store/Database.h"
#include "core/store/DescriptionEdits.h"
#include "core/store/FileStores.h"
#include "core/store/ImportRun.h"
#include "core/store/ListingMoves.h"
#include "core/store/PostgresCopy.h"
#include "core/store/RowInserter.h"
#include "core/store/Schema.h"
#include "core/util/DataFolder.h"
#include "core/util/ProgressSink.h"

#include <QDirIterator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

using namespace fixture;

namespace {

class OverwriteQuestions final : public ExportQuestions
{
public:
    ExistingFileChoice askSingleExistingFile(const QString &) override { return ChoiceOverwrite; }
    ExistingFileChoice askExistingFile(const QString &) override { return ChoiceOverwrite; }
    bool askContinueAfterFailure(const QString &) override { return false; }
};

// A shop in a data folder of its own: on SQLite, or, with onServer, on a
// fresh database of the test server. It is the program's data folder and
// store while it lives.
class Shop
{
public:
    explicit Shop(bool onServer)
    {
        QVERIFY(m_dir.isValid());
        if (onServer) {
            m_server = std::make_unique<TestServer::ScratchDatabase>();
            QVERIFY2(!m_server->url().isEmpty(), qPrintable(m_server->error()));
            StoreConnection::setOverride(m_server->url());
        } else {
            StoreConnection::clearOverride();
        }
        DataFolder::setOverride(dataFolder());
        StoreFailure failure;
        m_ok = OpenStore(m_db, failure);
        QVERIFY2(m_ok, qPrintable(failure.text()));
    }
    ~Shop()
    {
        m_db.close();
        DataFolder::clearOverride();
        StoreConnection::clearOverride();
    }

    bool ok() const { return m_ok; }
    const Database &db() const { return m_db; }
    QString dataFolder() const { return m_dir.path() + QStringLiteral("/data"); }
    QString out() const { return m_dir.path() + QStringLiteral("/out"); }
    // The server database's URL (empty on SQLite).
    QString url() const { return m_server ? m_server->url() : QString(); }

    qint64 count(const QString &table) const
    {
        return m_db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
    }
    // Rows of the server's file tables (0 on SQLite, which has none).
    qint64 storedRows(const char *table) const
    {
        if (m_db.engine() != DatabaseEngine::PostgreSQL)
            return 0;
        return count(QLatin1Char('"') + QLatin1String(table) + QLatin1Char('"'));
    }
    // The files of the data folder's picture and description stores.
    QStringList storeFiles() const
    {
        QStringList files;
        for (const QString &folder : {DataFolder::pictureStorePath(), DataFolder::descriptionStorePath()}) {
            QDirIterator it(folder, QDir::Files);
            while (it.hasNext())
                files << it.next();
        }
        return files;
    }

    bool importFile(const QString &file, DataKind kind, QString &error, int *categoryId = nullptr) const
    {
        SingleFileImport request;
        request.filePath = file;
        request.pictureFolder = StripFileExt(file);
        int target = 0;
        NullProgressSink progress;
        const bool ok = ImportSingleFile(m_db, request, kind, target, progress, error);
        if (categoryId)
            *categoryId = target;
        return ok;
    }

private:
    static QString StripFileExt(const QString &file) { return file.left(file.lastIndexOf(QLatin1Char('.'))); }

    QTemporaryDir m_dir;
    std::unique_ptr<TestServer::ScratchDatabase> m_server;
    Database m_db;
    bool m_ok = false;
};

// Every file under folder, by its path relative to it, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readBytes(path));
    }
    return files;
}

// Where two exported files part: the line of each (CSV files are UTF-16).
QString firstDifference(const QByteArray &got, const QByteArray &want)
{
    const auto lines = [](const QByteArray &bytes) {
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2)
            .split(QStringLiteral("\r\n"));
    };
    const QStringList a = lines(got), b = lines(want);
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        if (a.value(i) != b.value(i))
            return QStringLiteral("got:  ") + a.value(i) + QStringLiteral("\nwant: ") + b.value(i);
    }
    return QString();
}

// Picture bytes no text conversion survives: NUL, CR LF, high bytes.
QByteArray pictureBytes(char tag)
{
    return QByteArray("\xFF\xD8\x00\r\n\x80", 6) + tag + QByteArray(300, tag);
}

} // namespace

class TestFileStores : public QObject
{
    Q_OBJECT

    QTemporaryDir m_input;
    QString m_taobao;
    QString m_paipai;
    QString m_broken;

    QString input(const QString &name) const { return m_input.path() + QLatin1Char('/') + name; }

    // Imports both sample files into a fresh shop and exports every layout
    // into its out folder; the exported files.
    QMap<QString, QByteArray> importAndExportAll(Shop &shop)
    {
        QString error;
        int taobaoCategory = 0;
        int paipaiCategory = 0;
        if (!shop.importFile(m_taobao, KindTaobao4, error, &taobaoCategory) || !shop.importFile(m_paipai, KindPaipai, error, &paipaiCategory)) {
            qWarning("import: %s", qPrintable(error));
            return {};
        }
        struct Layout
        {
            const char *file;
            ExportFormat format;
            int categoryId; // 0: all
            bool descriptionFiles;
        };
        // Paipai files name their description files: those of the Paipai
        // rows keep the names they came with (new ones are GUIDs). A 5.x
        // file of every category lists its rows in an order of the engine's
        // own: one category each.
        const Layout layouts[] = {{"tb4.csv", FormatTaobao4, 0, false},
                                  {"tb5.csv", FormatTaobao5, taobaoCategory, false},
                                  {"pp.csv", FormatPaipai, paipaiCategory, true},
                                  {"general.csv", FormatGeneral, 0, false}};
        for (const Layout &layout : layouts) {
            SingleExportRequest request;
            request.filePath = shop.out() + QLatin1Char('/') + QLatin1String(layout.file);
            request.format = layout.format;
            request.categoryId = layout.categoryId;
            request.pictures = true;
            request.descriptionFiles = layout.descriptionFiles;
            OverwriteQuestions questions;
            NullProgressSink progress;
            const ExportResult result = ExportSingleFile(shop.db(), request, questions, progress);
            if (result.outcome != ExportOutcome::Succeeded) {
                qWarning("export %s: %s", layout.file, qPrintable(result.message));
                return {};
            }
        }
        return filesUnder(shop.out());
    }

private slots:
    void initTestCase()
    {
        FERRYMARK_SKIP_WITHOUT_TEST_SERVER();
        QVERIFY(m_input.isValid());
        // Taobao 4.x: two listings, pictures beside the file as .tbi.
        m_taobao = input(QStringLiteral("淘宝.csv"));
        QString taobao = taobao4Header().join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        taobao += row(taobao4Header(), {{QStringLiteral("宝贝名称"), QStringLiteral("\"裙\"")},
                                        {QStringLiteral("宝贝价格"), QStringLiteral("12.50")},
                                        {QStringLiteral("宝贝描述"), QStringLiteral("\"<p class=\"\"a\"\">长裙</p>\"")},
                                        {QStringLiteral("新图片"), QStringLiteral("\"ta:0:0:|;tb:1:0:|;\"")}})
            + QStringLiteral("\r\n");
        taobao += row(taobao4Header(), {{QStringLiteral("宝贝名称"), QStringLiteral("\"裤\"")},
                                        {QStringLiteral("宝贝价格"), QStringLiteral("8")},
                                        {QStringLiteral("宝贝描述"), QStringLiteral("\"<b>短裤</b>\"")},
                                        {QStringLiteral("新图片"), QStringLiteral("\"tc:0:0:|;\"")}})
            + QStringLiteral("\r\n");
        writeCsv(m_taobao, taobao);
        writeBytes(input(QStringLiteral("淘宝/ta.tbi")), pictureBytes('a'));
        writeBytes(input(QStringLiteral("淘宝/tb.tbi")), pictureBytes('b'));
        writeBytes(input(QStringLiteral("淘宝/tc.tbi")), pictureBytes('c'));

        // Paipai: descriptions as {GUID}.htm files beside it (one UTF-8, converted).
        m_paipai = input(QStringLiteral("拍拍.csv"));
        QStringList header = paipaiHeader();
        QString paipai = header.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        const QString first = QStringLiteral("{0A1B2C3D-0000-4000-8000-000000000001}.htm");
        const QString second = QStringLiteral("{0A1B2C3D-0000-4000-8000-000000000002}.htm");
        writeBytes(input(QStringLiteral("拍拍/") + first), QByteArray("<p>\xC5\xC4\xC5\xC4</p>\r\n"));
        writeBytes(input(QStringLiteral("拍拍/") + second), QByteArray("\xEF\xBB\xBF<p>\xE7\xBA\xA2</p>"));
        writeBytes(input(QStringLiteral("拍拍/pa.jpg")), pictureBytes('p'));
        paipai += row(header, {{QStringLiteral("id"), QStringLiteral("1")},
                               {QStringLiteral("商品名称"), QStringLiteral("\"帽\"")},
                               {QStringLiteral("价格"), QStringLiteral("9.90")},
                               {QStringLiteral("商品详情"), QLatin1Char('"') + first + QLatin1Char('"')},
                               {QStringLiteral("图片"), QStringLiteral("\"pa.jpg\"")}})
            + QStringLiteral("\r\n");
        paipai += row(header, {{QStringLiteral("id"), QStringLiteral("2")},
                               {QStringLiteral("商品名称"), QStringLiteral("\"鞋\"")},
                               {QStringLiteral("价格"), QStringLiteral("19")},
                               {QStringLiteral("商品详情"), QLatin1Char('"') + second + QLatin1Char('"')}})
            + QStringLiteral("\r\n");
        writeCsv(m_paipai, paipai);

        // A 4.x file whose third record is broken: its first rows, pictures and
        // descriptions are in before it fails.
        m_broken = input(QStringLiteral("坏.csv"));
        writeCsv(m_broken, taobao + QString(60, QLatin1Char('\t')) + QStringLiteral("\r\n"));
        writeBytes(input(QStringLiteral("坏/ta.tbi")), pictureBytes('a'));
        writeBytes(input(QStringLiteral("坏/tb.tbi")), pictureBytes('b'));
        writeBytes(input(QStringLiteral("坏/tc.tbi")), pictureBytes('c'));
    }

    // The same steps write the same files on both engines; a server store
    // keeps its pictures and descriptions as rows, not in the data folder.
    void exportsMatchAcrossEngines()
    {
        QMap<QString, QByteArray> reference;
        {
            Shop local(false);
            QVERIFY(local.ok());
            reference = importAndExportAll(local);
        }
        // The exports carry the pictures and description files themselves.
        QCOMPARE(reference.value(QStringLiteral("tb4/ta.tbi")), pictureBytes('a'));
        QCOMPARE(reference.value(QStringLiteral("tb5/tc.tbi")), pictureBytes('c'));
        QCOMPARE(reference.value(QStringLiteral("pp/pa.jpg")), pictureBytes('p'));
        QCOMPARE(reference.value(QStringLiteral("pp/{0A1B2C3D-0000-4000-8000-000000000001}.htm")),
                 QByteArray("<p>\xC5\xC4\xC5\xC4</p>\r\n"));
        QCOMPARE(reference.value(QStringLiteral("pp/{0A1B2C3D-0000-4000-8000-000000000002}.htm")),
                 QByteArray("<p>\xBA\xEC</p>"));
        QVERIFY(reference.contains(QStringLiteral("general.csv")));
        if (!TestServer::wanted())
            return;

        Shop server(true);
        QVERIFY(server.ok());
        const QMap<QString, QByteArray> exported = importAndExportAll(server);
        QCOMPARE(exported.keys(), reference.keys());
        for (auto it = reference.cbegin(); it != reference.cend(); ++it)
            QVERIFY2(exported.value(it.key()) == it.value(),
                     qPrintable(it.key() + QLatin1Char('\n') + firstDifference(exported.value(it.key()), it.value())));
        QCOMPARE(server.storedRows("StoredPicture"), 4);
        QCOMPARE(server.storedRows("StoredDescription"), 4);
        QCOMPARE(server.storeFiles(), QStringList());
    }

    // A failed import and the undo of one leave no picture or description.
    void failedAndUndoneImportsLeaveNothing()
    {
        Shop shop(TestServer::wanted());
        QVERIFY(shop.ok());
        QString error;
        QVERIFY(!shop.importFile(m_broken, KindTaobao4, error));
        QVERIFY2(error.contains(QStringLiteral("出错行号：3")), qPrintable(error));
        QCOMPARE(shop.count(QStringLiteral("BabyData")), 0);
        QCOMPARE(shop.storedRows("StoredPicture"), 0);
        QCOMPARE(shop.storedRows("StoredDescription"), 0);
        QCOMPARE(shop.storeFiles(), QStringList());

        QVERIFY2(shop.importFile(m_taobao, KindTaobao4, error), qPrintable(error));
        QVERIFY(PictureStore::of(shop.db())->contains(QStringLiteral("ta.jpg")));
        bool nothingToUndo = true;
        QVERIFY2(UndoLastImport(shop.db(), nothingToUndo, error), qPrintable(error));
        QVERIFY(!nothingToUndo);
        QCOMPARE(shop.count(QStringLiteral("BabyData")), 0);
        QVERIFY(!PictureStore::of(shop.db())->contains(QStringLiteral("ta.jpg")));
        QCOMPARE(shop.storedRows("StoredPicture"), 0);
        QCOMPARE(shop.storedRows("StoredDescription"), 0);
        QCOMPARE(shop.storeFiles(), QStringList());
    }

    // An edit rewrites the stored file every row names; a copy of a listing
    // gets a description file of its own with the same bytes.
    void editsAndCopies()
    {
        Shop shop(TestServer::wanted());
        QVERIFY(shop.ok());
        QString error;
        int category = 0;
        QVERIFY2(shop.importFile(m_paipai, KindPaipai, error, &category), qPrintable(error));
        QSqlQuery q = shop.db().exec(QStringLiteral("SELECT bID, 商品描述 FROM BaseData WHERE 商品名称=?"),
                                     {QStringLiteral("帽")});
        QVERIFY(q.next());
        const int listing = q.value(0).toInt();
        const QString cell = q.value(1).toString();
        QCOMPARE(cell, QStringLiteral("desc/{0A1B2C3D-0000-4000-8000-000000000001}.htm"));

        std::unique_ptr<DescriptionFileStore> store = DescriptionFileStore::of(shop.db());
        QString text;
        QVERIFY2(LoadDescriptionText(*store, cell, text, error), qPrintable(error));
        QCOMPARE(text, QStringLiteral("<p>拍拍</p>"));
        QVERIFY(store->contains(cell));
        QVERIFY(!store->contains(QStringLiteral("<p>kept as text</p>")));
        QVERIFY2(store->rewrite(cell, DescriptionFileBytes(QStringLiteral("<p>新</p>")), error), qPrintable(error));
        QVERIFY2(LoadDescriptionText(*store, cell, text, error), qPrintable(error));
        QCOMPARE(text, QStringLiteral("<p>新</p>"));

        QList<int> copies;
        QVERIFY2(CopyListings(shop.db(), {listing}, category, copies, error), qPrintable(error));
        QCOMPARE(copies.size(), 1);
        const QString copied =
            shop.db().scalar(QStringLiteral("SELECT 商品描述 FROM BaseData WHERE bID=?"), {copies.first()}).toString();
        QVERIFY(copied.startsWith(QLatin1String("desc/{")));
        QVERIFY(copied != cell);
        QByteArray original, copy;
        bool found = false;
        QVERIFY(store->read(cell, original, found, error) && found);
        QVERIFY(store->read(copied, copy, found, error) && found);
        QCOMPARE(copy, original);
        // The copy is a file of its own: editing one leaves the other.
        QVERIFY(store->rewrite(copied, QByteArray("other"), error));
        QVERIFY(store->read(cell, original, found, error) && found);
        QCOMPARE(original, DescriptionFileBytes(QStringLiteral("<p>新</p>")));

        QVERIFY2(store->remove(copied, error), qPrintable(error));
        QVERIFY(store->read(copied, copy, found, error));
        QVERIFY(!found);
        if (TestServer::wanted())
            QCOMPARE(shop.storeFiles(), QStringList());
    }

    // New names never take an existing file's place: digits go before the
    // extension, as the data folder's store names them.
    // New files get free names and read back at once, also when the store
    // holds them back to send in batches (as an import does, inside its
    // transaction); held files that never were sent leave nothing behind.
    void takenNamesGetDigits_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("written at once") << false;
        QTest::newRow("held back in a transaction") << true;
    }
    void takenNamesGetDigits()
    {
        QFETCH(bool, held);
        Shop shop(TestServer::wanted());
        QVERIFY(shop.ok());
        QSqlDatabase connection = shop.db().connection();
        QString error;
        QStringList paths;
        {
            std::unique_ptr<DescriptionFileStore> store = DescriptionFileStore::of(shop.db());
            if (held) {
                QVERIFY(connection.transaction());
                store->holdNewFiles();
            }
            for (const char *bytes : {"one", "two", "three"}) {
                QString stored;
                QVERIFY2(store->addBytes(QStringLiteral("a.htm"), QByteArray(bytes), stored, error), qPrintable(error));
                paths << stored;
            }
            QString fromText;
            QVERIFY2(store->addText(QStringLiteral("<p>文</p>"), fromText, error), qPrintable(error));
            QCOMPARE(paths, QStringList({QStringLiteral("desc/a.htm"), QStringLiteral("desc/a0.htm"),
                                         QStringLiteral("desc/a01.htm")}));
            QByteArray bytes;
            bool found = false;
            QVERIFY(store->read(paths.at(1), bytes, found, error) && found);
            QCOMPARE(bytes, QByteArray("two"));
            QVERIFY(store->read(fromText, bytes, found, error) && found);
            QVERIFY(bytes.startsWith("<p>"));
            if (held) {
                QVERIFY2(store->flush(error), qPrintable(error));
                QVERIFY(connection.commit());
            }
        }
        if (!TestServer::wanted())
            return;
        QCOMPARE(shop.storedRows("StoredDescription"), 4);
        {
            std::unique_ptr<DescriptionFileStore> store = DescriptionFileStore::of(shop.db());
            QVERIFY(connection.transaction());
            store->holdNewFiles();
            QString stored;
            QVERIFY2(store->addText(QStringLiteral("<p>gone</p>"), stored, error), qPrintable(error));
            QVERIFY(connection.rollback());
        }
        QCOMPARE(shop.storedRows("StoredDescription"), 4);
    }

    // Description bytes come back as they went in, read inside the import's
    // transaction while held back and after it: bytes a COPY row escapes,
    // a NUL, high bytes, an empty file.
    void heldBytesReadBackExactly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("escapes") << QByteArray("a\tb\nc\rd\\e\\N\n\\.\n");
        QTest::newRow("NUL and high bytes") << QByteArray("\x00\x5c\xff\xfe\x80\x00", 6);
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("empty, never filled") << QByteArray();
    }
    void heldBytesReadBackExactly()
    {
        QFETCH(QByteArray, bytes);
        Shop shop(TestServer::wanted());
        QVERIFY(shop.ok());
        QSqlDatabase connection = shop.db().connection();
        QString error;
        QStringList paths;
        QVERIFY(connection.transaction());
        {
            std::unique_ptr<DescriptionFileStore> store = DescriptionFileStore::of(shop.db());
            store->holdNewFiles();
            // Two files: the batch holds the bytes between others.
            for (const QByteArray &file : {bytes, QByteArray("next")}) {
                QString stored;
                QVERIFY2(store->addBytes(QStringLiteral("b.htm"), file, stored, error), qPrintable(error));
                paths << stored;
            }
            QByteArray read;
            bool found = false;
            QVERIFY2(store->read(paths.first(), read, found, error) && found, qPrintable(error));
            QCOMPARE(read, bytes);
            QVERIFY2(store->flush(error), qPrintable(error));
        }
        QVERIFY(connection.commit());
        std::unique_ptr<DescriptionFileStore> store = DescriptionFileStore::of(shop.db());
        const QByteArray expected[] = {bytes, QByteArray("next")};
        for (int i = 0; i < 2; ++i) {
            QByteArray read;
            bool found = false;
            QVERIFY2(store->read(paths.at(i), read, found, error) && found, qPrintable(error));
            QCOMPARE(read, expected[i]);
        }
    }

    // Pictures an import holds back to store in batches: a later picture of
    // the same name, in any letter case, replaces the earlier one; reads see
    // them before they are stored; undoing an import takes away only the
    // pictures it added, not the ones an earlier import stored.
    void heldPicturesActAsStored()
    {
        if (!TestServer::wanted())
            QSKIP("A data folder's store writes each picture at once.");
        Shop shop(true);
        QVERIFY(shop.ok());
        writeBytes(input(QStringLiteral("held/one.tbi")), pictureBytes('x'));
        writeBytes(input(QStringLiteral("held/two.tbi")), pictureBytes('y'));
        QSqlDatabase connection = shop.db().connection();
        QString error;
        QVERIFY(connection.transaction());
        {
            std::unique_ptr<PictureStore> store = PictureStore::of(shop.db());
            store->holdNewFiles();
            QVERIFY2(store->putFile(QStringLiteral("Q.jpg"), input(QStringLiteral("held/one.tbi")), error),
                     qPrintable(error));
            QVERIFY2(store->putFile(QStringLiteral("q.jpg"), input(QStringLiteral("held/two.tbi")), error),
                     qPrintable(error));
            QByteArray bytes;
            QVERIFY(store->readBytes(QStringLiteral("q.JPG"), bytes));
            QCOMPARE(bytes, pictureBytes('y'));
            QVERIFY2(store->flush(error), qPrintable(error));
        }
        QVERIFY(connection.commit());
        QCOMPARE(shop.storedRows("StoredPicture"), 1);

        QVERIFY2(shop.importFile(m_taobao, KindTaobao4, error), qPrintable(error));
        QCOMPARE(shop.storedRows("StoredPicture"), 4);
        QVERIFY2(shop.importFile(m_taobao, KindTaobao4, error), qPrintable(error));
        bool nothingToUndo = true;
        QVERIFY2(UndoLastImport(shop.db(), nothingToUndo, error), qPrintable(error));
        QCOMPARE(shop.count(QStringLiteral("BabyData")), 2);
        QCOMPARE(shop.storedRows("StoredPicture"), 4);
        QVERIFY(PictureStore::of(shop.db())->contains(QStringLiteral("ta.jpg")));

        // A file removed before its batch is sent is left out; the others go.
        writeBytes(input(QStringLiteral("held/gone.tbi")), pictureBytes('g'));
        QVERIFY(connection.transaction());
        {
            std::unique_ptr<PictureStore> store = PictureStore::of(shop.db());
            store->holdNewFiles();
            for (const char *name : {"gone", "one", "two"})
                QVERIFY2(store->putFile(QLatin1String(name) + QStringLiteral(".jpg"),
                                        input(QStringLiteral("held/%1.tbi").arg(QLatin1String(name))), error),
                         qPrintable(error));
            QVERIFY(QFile::remove(input(QStringLiteral("held/gone.tbi"))));
            QVERIFY2(store->flush(error), qPrintable(error));
        }
        QVERIFY(connection.commit());
        std::unique_ptr<PictureStore> store = PictureStore::of(shop.db());
        QVERIFY(!store->contains(QStringLiteral("gone.jpg")));
        QByteArray bytes;
        QVERIFY(store->readBytes(QStringLiteral("two.jpg"), bytes));
        QCOMPARE(bytes, pictureBytes('y'));
        QCOMPARE(shop.storedRows("StoredPicture"), 6);
    }

    // A long import with pictures and descriptions, one of its pictures
    // stored already: every other picture and description it brought is
    // noted for the undo, which takes exactly those again, whatever the
    // batches of pictures, descriptions and notes met each other.
    void undoTakesEveryPictureOfALongImport()
    {
        if (!TestServer::wanted())
            QSKIP("A data folder's store writes each picture at once.");
        Shop shop(true);
        QVERIFY(shop.ok());
        const QString file = input(QStringLiteral("长/长.csv"));
        const int rows = 1500;
        QString text = taobao4Header().join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        for (int record = 0; record < rows; ++record) {
            QString pictures;
            for (int picture = 0; picture < 3; ++picture) {
                const QString name = QStringLiteral("r%1p%2").arg(record).arg(picture);
                writeBytes(input(QStringLiteral("长/长/") + name + QStringLiteral(".tbi")), name.toLatin1());
                pictures += name + QStringLiteral(":0:0:|;");
            }
            text += row(taobao4Header(), {{QStringLiteral("宝贝名称"), QStringLiteral("\"宝贝%1\"").arg(record)},
                                          {QStringLiteral("宝贝描述"), QStringLiteral("\"<p>%1</p>\"").arg(record)},
                                          {QStringLiteral("新图片"), QLatin1Char('"') + pictures + QLatin1Char('"')}})
                + QStringLiteral("\r\n");
        }
        writeCsv(file, text);
        QString error;
        writeBytes(input(QStringLiteral("长/先.tbi")), pictureBytes('x'));
        {
            std::unique_ptr<PictureStore> store = PictureStore::of(shop.db());
            QVERIFY2(store->putFile(QStringLiteral("R700P1.jpg"), input(QStringLiteral("长/先.tbi")), error),
                     qPrintable(error));
        }
        QVERIFY2(shop.importFile(file, KindTaobao4, error), qPrintable(error));
        QCOMPARE(shop.count(QStringLiteral("BabyData")), rows);
        QCOMPARE(shop.storedRows("StoredPicture"), 3 * rows);
        QCOMPARE(shop.storedRows("StoredDescription"), rows);
        QByteArray bytes;
        QVERIFY(PictureStore::of(shop.db())->readBytes(QStringLiteral("r700p1.jpg"), bytes));
        QCOMPARE(bytes, QByteArray("r700p1"));

        bool nothingToUndo = true;
        QVERIFY2(UndoLastImport(shop.db(), nothingToUndo, error), qPrintable(error));
        QCOMPARE(shop.count(QStringLiteral("BabyData")), 0);
        QCOMPARE(shop.storedRows("StoredPicture"), 1);
        QCOMPARE(shop.storedRows("StoredDescription"), 0);
    }

    // The pictures an export writes beside its file, read from the store a
    // batch at a time: each gets the first of its names the store holds, a
    // picture named twice goes out once, and every batch of a long export is
    // written.
    void exportPicturesInBatches()
    {
        Shop shop(TestServer::wanted());
        QVERIFY(shop.ok());
        const bool onServer = shop.db().engine() == DatabaseEngine::PostgreSQL;
        std::unique_ptr<PictureStore> store = PictureStore::of(shop.db());
        store->holdNewFiles();
        QString error;
        const auto put = [&](const QString &name, const QByteArray &bytes) {
            const QString source = input(QStringLiteral("batches/") + name);
            writeBytes(source, bytes);
            QVERIFY2(store->putFile(name, source, error), qPrintable(error));
        };
        put(QStringLiteral("both.jpg"), pictureBytes('j'));
        put(QStringLiteral("both.gif"), pictureBytes('g'));
        put(QStringLiteral("g.gif"), pictureBytes('G'));
        put(QStringLiteral("p.jpg"), pictureBytes('p'));
        const int many = 600;
        QString manyPictures;
        for (int i = 0; i < many; ++i) {
            put(QStringLiteral("n%1.jpg").arg(i), QByteArray::number(i));
            manyPictures += QStringLiteral("n%1:0:0:|;").arg(i);
        }
        QVERIFY2(store->flush(error), qPrintable(error));

        const QString out = shop.out() + QStringLiteral("/pictures/");
        {
            ExportPictureWriter writer(*store, out);
            writer.addTaobaoPictures(QStringLiteral("both:1:0:|;g:1:1:|;none:1:2:|;"));
            writer.addTaobaoPictures(QStringLiteral("both:0:0:|;"));
            writer.addPaipaiPicture(QStringLiteral("p"));
            writer.addPaipaiPicture(QStringLiteral("g")); // Paipai pictures are .jpg only
            writer.addTaobaoPictures(manyPictures);
            if (onServer) // names of the server store match in any letter case
                writer.addTaobaoPictures(QStringLiteral("BOTH:0:0:|;"));
            writer.flush();
        }
        // The order of a copy's names decides, whichever the store sends first.
        store->copyOutEach({{{QStringLiteral("both.gif"), QStringLiteral("both.jpg")}, out + QStringLiteral("gif-first")},
                            {{QStringLiteral("both.jpg"), QStringLiteral("both.gif")}, out + QStringLiteral("jpg-first")}});
        QCOMPARE(readBytes(out + QStringLiteral("gif-first")), pictureBytes('g'));
        QCOMPARE(readBytes(out + QStringLiteral("jpg-first")), pictureBytes('j'));
        QCOMPARE(readBytes(out + QStringLiteral("both.tbi")), pictureBytes('j'));
        QCOMPARE(readBytes(out + QStringLiteral("g.tbi")), pictureBytes('G'));
        QCOMPARE(readBytes(out + QStringLiteral("p.jpg")), pictureBytes('p'));
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("none.tbi")));
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("g.jpg")));
        if (onServer)
            QCOMPARE(readBytes(out + QStringLiteral("BOTH.tbi")), pictureBytes('j'));
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 5 + many + (onServer ? 1 : 0));
        for (int i = 0; i < many; ++i)
            QCOMPARE(readBytes(out + QStringLiteral("n%1.tbi").arg(i)), QByteArray::number(i));
    }

    // A picture another client stores while a batch of new ones is on its
    // way does not fail the batch: the batch waits for the other client and
    // then replaces its picture, as it replaces one stored before.
    void pictureStoredMeanwhileByAnotherClient()
    {
        if (!TestServer::wanted())
            QSKIP("Only a server store has other clients.");
        Shop shop(true);
        QVERIFY(shop.ok());
        PostgreSqlTarget target;
        QString error;
        QVERIFY2(ParsePostgreSqlUrl(shop.url(), target, error), qPrintable(error));

        // The other client stores its picture in a transaction it commits
        // once this one waits for it.
        std::promise<bool> started;
        std::future<bool> otherStarted = started.get_future();
        std::atomic<bool> otherCommitted{false};
        std::atomic<bool> waitSeen{false};
        std::thread other([&] {
            Database db;
            QString otherError;
            bool ok = db.openPostgreSql(target, QString(), otherError) && db.connection().transaction();
            bool told = false;
            try {
                if (ok)
                    db.exec(QStringLiteral("INSERT INTO \"StoredPicture\"(\"Name\", \"Bytes\") VALUES('Meanwhile.jpg', ?)"),
                            {QByteArray("OTHER")});
                started.set_value(ok);
                told = true;
                if (!ok)
                    return;
                for (int i = 0; i < 300 && !waitSeen; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    db.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
                    waitSeen = db.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                                        "WHERE datname=current_database() AND wait_event_type='Lock'"))
                                   .toInt()
                        > 0;
                }
                otherCommitted = db.connection().commit();
            } catch (const StoreError &) {
                if (!told)
                    started.set_value(false);
            }
        });
        const auto joinOther = qScopeGuard([&] {
            if (other.joinable())
                other.join();
        });
        QVERIFY(otherStarted.get());

        writeBytes(input(QStringLiteral("meanwhile/a.tbi")), pictureBytes('m'));
        writeBytes(input(QStringLiteral("meanwhile/b.tbi")), pictureBytes('n'));
        QSqlDatabase connection = shop.db().connection();
        QVERIFY(connection.transaction());
        {
            std::unique_ptr<PictureStore> store = PictureStore::of(shop.db());
            store->holdNewFiles();
            QVERIFY2(store->putFile(QStringLiteral("meanwhile.jpg"), input(QStringLiteral("meanwhile/a.tbi")), error),
                     qPrintable(error));
            QVERIFY2(store->putFile(QStringLiteral("second.jpg"), input(QStringLiteral("meanwhile/b.tbi")), error),
                     qPrintable(error));
            QVERIFY2(store->flush(error), qPrintable(error));
        }
        QVERIFY(connection.commit());
        other.join();
        QVERIFY(waitSeen);
        QVERIFY(otherCommitted);
        QCOMPARE(shop.storedRows("StoredPicture"), 2);
        QByteArray bytes;
        QVERIFY(PictureStore::of(shop.db())->readBytes(QStringLiteral("MEANWHILE.jpg"), bytes));
        QCOMPARE(bytes, pictureBytes('m'));
    }

    // A server store's keys match without regard to letter case, and so do
    // the description files an export reads for its rows: a cell naming its
    // file in other letters still exports the description.
    void exportFindsDescriptionInOtherCase()
    {
        if (!TestServer::wanted())
            QSKIP("A data folder's files are named exactly.");
        Shop shop(true);
        QVERIFY(shop.ok());
        QString error;
        int category = 0;
        QVERIFY2(shop.importFile(m_taobao, KindTaobao4, error, &category), qPrintable(error));
        shop.db().exec(QStringLiteral("UPDATE BabyData SET 宝贝描述=replace(宝贝描述,'.htm','.HTM')"));
        QCOMPARE(shop.db().scalar(QStringLiteral("SELECT count(*) FROM BabyData WHERE 宝贝描述 LIKE '%.HTM'")).toInt(),
                 2);
        SingleExportRequest request;
        request.filePath = shop.out() + QStringLiteral("/tb4.csv");
        request.format = FormatTaobao4;
        request.categoryId = category;
        request.pictures = false;
        OverwriteQuestions questions;
        NullProgressSink progress;
        const ExportResult result = ExportSingleFile(shop.db(), request, questions, progress);
        QVERIFY2(result.outcome == ExportOutcome::Succeeded, qPrintable(result.message));
        const QByteArray bytes = readBytes(request.filePath);
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
        QVERIFY2(text.contains(QStringLiteral("长裙")) && text.contains(QStringLiteral("短裤")), qPrintable(text));
    }

    // The server's answer to a full batch of rows is left for the next
    // statement on the connection, which takes it first; while work runs on
    // a connection other code may use between its statements, each answer
    // is waited for.
    void batchAnswerLeftForTheNextStatement_data()
    {
        QTest::addColumn<bool>("awaited");
        QTest::newRow("left for later") << false;
        QTest::newRow("awaited") << true;
    }

    void batchAnswerLeftForTheNextStatement()
    {
        if (!TestServer::wanted())
            QSKIP("A data folder's store inserts each row at once.");
        QFETCH(bool, awaited);
        Shop shop(true);
        QVERIFY(shop.ok());
        QSqlDatabase connection = shop.db().connection();
        QVERIFY(connection.transaction());
        std::optional<PostgresCopy::AnswersAwaited> answersAwaited;
        if (awaited)
            answersAwaited.emplace();
        const QStringList columns = {QStringLiteral("商品名称"), QStringLiteral("cID")};
        const int batch = RowInserter::rowsPerStatement(int(columns.size()));
        {
            RowInserter rows(shop.db());
            QString error;
            QVERIFY2(rows.prepare(QStringLiteral("BaseData"), columns, error), qPrintable(error));
            rows.deferAnswers();
            for (int i = 0; i < batch; ++i)
                QVERIFY2(rows.insert({QStringLiteral("宝贝%1").arg(i), 1}, error), qPrintable(error));
            QCOMPARE(PostgresCopy(connection).isReady(), awaited);
            QCOMPARE(shop.count(QStringLiteral("BaseData")), qint64(batch));
            QVERIFY(PostgresCopy(connection).isReady());
        }
        QVERIFY(connection.commit());
        QCOMPARE(shop.count(QStringLiteral("BaseData")), qint64(batch));
    }

    // A row the server refuses (no text of its may hold a NUL character)
    // fails the import with that row's own record, though it went in a
    // batch with later ones, and though the server answers for a batch only
    // once the next rows are read; the step rolls back whole and the store
    // takes the next import.
    void refusedRowNamesItsRecord_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("refused");
        QTest::addColumn<bool>("paipai");
        QTest::newRow("in the last batch") << 4 << 2 << false;
        QTest::newRow("in a batch in the middle") << 2600 << 1500 << false;
        // No descriptions: nothing else on the connection, so the answer
        // comes as the next batch goes, nearly two batches on.
        QTest::newRow("first of the first batch, no descriptions") << 2600 << 1 << true;
    }

    void refusedRowNamesItsRecord()
    {
        if (!TestServer::wanted())
            QSKIP("A data folder's store takes the character.");
        QFETCH(int, rows);
        QFETCH(int, refused);
        QFETCH(bool, paipai);
        Shop shop(true);
        QVERIFY(shop.ok());
        const QString file = input(QStringLiteral("拒.csv"));
        const QStringList header = paipai ? paipaiHeader() : taobao4Header();
        QString text = header.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        for (int record = 1; record <= rows; ++record) {
            QString title = QStringLiteral("\"宝贝") + QString::number(record);
            if (record == refused)
                title += QChar(0);
            text += row(header, {{paipai ? QStringLiteral("商品名称") : QStringLiteral("宝贝名称"), title + QLatin1Char('"')},
                                 {QStringLiteral("宝贝描述"), QStringLiteral("\"<p>x</p>\"")}})
                + QStringLiteral("\r\n");
        }
        writeCsv(file, text);
        QString error;
        QVERIFY(!shop.importFile(file, paipai ? KindPaipai : KindTaobao4, error));
        QVERIFY2(error.contains(QStringLiteral("出错行号：%1\r\n").arg(refused)), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("0x00")), qPrintable(error));
        QCOMPARE(shop.count(QStringLiteral("BabyData")), 0);
        QCOMPARE(shop.count(QStringLiteral("PPData")), 0);
        QCOMPARE(shop.storedRows("StoredDescription"), 0);
        QVERIFY2(shop.importFile(m_taobao, KindTaobao4, error), qPrintable(error));
        QCOMPARE(shop.count(QStringLiteral("BabyData")), 2);
        QCOMPARE(shop.storedRows("StoredDescription"), 2);
    }
};

QTEST_GUILESS_MAIN(TestFileStores)
#include "tst_file_stores.moc"

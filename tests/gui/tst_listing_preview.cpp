/*
 * Drives the application's real main window and thumbnail cache through Qt Test and checks what
 * ends up on screen, in the store and in exported CSV. Before each data row, init() points the
 * data folder at a fresh directory and prepares the server store for a PostgreSQL run. A case then
 * fills rows through Seed and pictures or descriptions through StoredFiles, opens a Window on that
 * store, and works it by object names, actions and queued prompter answers. StoredFiles hides
 * whether bytes are files or server rows, so the same expectations hold on both engines.
 */
#include "../FakePrompter.h"
#include "../TestServer.h"

#include "core/export/ExportFlows.h"
#include "core/store/Database.h"
#include "core/store/FileStores.h"
#include "core/store/Schema.h"
#include "core/store/SqlGridModel.h"
#include "core/util/DataFolder.h"
#include "core/util/ProgressSink.h"
#include "gui/CategoryTreeWidget.h"
#include "gui/DescriptionPreview.h"
#include "gui/ListingGrid.h"
#include "gui/MainWindow.h"
#include "gui/PictureCellDelegate.h"
#include "gui/ThumbnailCache.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

// The two colours differ by 200, 60 and 195 in red, green and blue, each beyond the tolerance of
// near(), so a picture cell and a placeholder cell can't be mistaken for each other.
const QColor kPictureColour(0, 0, 255);
const QColor kMissingCross(200, 60, 60);

// Encodes a picture of one flat colour in memory. One colour keeps every pixel recognisable after
// scaling and lossy JPEG coding, and passing the format separately from any file name lets a case
// store PNG data under a .jpg name.
QByteArray pictureBytes(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kPictureColour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Creates missing parent folders and replaces any earlier content. A failed QVERIFY2 records the
// failure and returns from this helper only, so the calling test function keeps running.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // The marker text keeps an absent file apart from an empty one, which would read as an empty
    // array; the undo checks rely on that difference.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The pictures and description files of the data folder's store by their
// data-folder paths ("images/NAME", "desc/NAME"): files of the data folder,
// or in the postgresql run rows of the server store.
class StoredFiles
{
public:
    StoredFiles()
    {
        // On SQLite the database stays closed. That closed state is what server() tests, so every
        // other method then works on plain files in the data folder.
        if (!TestServer::wanted())
            return;
        StoreFailure failure;
        if (!OpenStore(m_db, failure))
            qFatal("store: %s", qPrintable(failure.text()));
    }
    // The server store, nullptr on SQLite.
    const Database *server() const { return m_db.isOpen() ? &m_db : nullptr; }

    void put(const QString &path, const QByteArray &bytes)
    {
        if (!server()) {
            writeBytes(DataFolder::path() + QLatin1Char('/') + path, bytes);
            return;
        }
        QString error;
        if (path.startsWith(QLatin1String("images/"))) {
            QTemporaryFile source;
            QVERIFY(source.open());
            source.write(bytes);
            // putFile() takes the name of a file and not bytes, so buffered data must reach the
            // disk before the store reads it by name. Below, mid(7) cuts off "images/", turning
            // "images/big.jpg" into "big.jpg".
            source.flush();
            QVERIFY2(PictureStore::of(m_db)->putFile(path.mid(7), source.fileName(), error), qPrintable(error));
        } else {
            QVERIFY2(DescriptionFileStore::of(m_db)->rewrite(path, bytes, error), qPrintable(error));
        }
    }
    void putPicture(const QString &path, const QSize &size, const char *format)
    {
        put(path, pictureBytes(size, format));
    }
    // The bytes stored under path, "<missing>" when there are none.
    QByteArray get(const QString &path) const
    {
        if (!server())
            return readBytes(DataFolder::path() + QLatin1Char('/') + path);
        QByteArray bytes;
        bool found = false;
        QString error;
        // A read error and an absent row both give the marker, matching readBytes(). The server
        // branch asks the description store only, so callers pass "desc/" paths here, while put()
        // takes "images/" paths as well.
        if (!DescriptionFileStore::of(m_db)->read(path, bytes, found, error) || !found)
            return QByteArrayLiteral("<missing>");
        return bytes;
    }
    // How many description files the store holds.
    int descriptionCount() const
    {
        // Counts every file in the folder, whatever its name, so a temporary file left behind by a
        // save would raise the number.
        if (!server())
            return int(QDir(DataFolder::path() + QStringLiteral("/desc")).entryList(QDir::Files).size());
        return m_db.scalar(QStringLiteral("SELECT count(*) FROM \"StoredDescription\"")).toInt();
    }

private:
    // Open in the server run only. server() hands out a pointer to this member, so a cache given
    // that pointer has to be destroyed first; the cases declare StoredFiles ahead of the cache for
    // that order.
    Database m_db;
};

// Each channel may differ by at most 39: blue 216 still matches blue 255, while 215 does not.
// Exact comparison would fail on the small shifts that JPEG coding and scaling cause.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

// Whether some pixel of the rectangle of the image has about that colour.
bool holdsColour(const QImage &image, const QRect &rect, const QColor &colour)
{
    // Clipping keeps pixelColor() inside the image when a cell is partly scrolled away. A
    // rectangle fully outside becomes empty, the loops don't run and the result is false, so a
    // negative check on such a cell would pass without having looked at a pixel.
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (near(image.pixelColor(x, y), colour))
                return true;
        }
    }
    return false;
}

// Answers the export's questions without a dialog: existing files are overwritten, and the first
// failure ends the export instead of being passed over.
class OverwriteQuestions : public ExportQuestions
{
public:
    ExistingFileChoice askSingleExistingFile(const QString &) override { return ChoiceOverwrite; }
    ExistingFileChoice askExistingFile(const QString &) override { return ChoiceOverwrite; }
    bool askContinueAfterFailure(const QString &) override { return false; }
};

// Rows put straight into the store before the window opens.
class Seed
{
public:
    Seed()
    {
        StoreFailure failure;
        if (!OpenStore(db, failure))
            qFatal("store: %s", qPrintable(failure.text()));
        // Both sides must agree: a server run needs a PostgreSQL store and a plain run must not
        // have one. Aborting here stops a run from passing on the wrong engine.
        if (TestServer::wanted() != (db.engine() == DatabaseEngine::PostgreSQL))
            qFatal("the store is not on the engine of this run");
    }
    void category(int id, const QString &name, int view = 1)
    {
        // The view goes into tID, the format the category was last shown in: the cases pass 1 for
        // general and 2 for Taobao.
        db.exec(QStringLiteral("INSERT INTO Category(cID,cName,cImPath,pID,tID,isVisible) VALUES(?,?,'',0,?,-1)"),
                {id, name, view});
    }
    // A general row with linked Taobao, Paipai and Youa rows; each format's
    // description names the format, unless one description is given for all.
    int listing(int category, const QString &name, const QString &description = QString(),
                const QString &pictures = QString())
    {
        // Without a description, listing "a" gets "<p>general a</p>", "<p>taobao a</p>" and so on,
        // so a test can tell from the text alone which format's row is shown. A given description
        // is used unchanged in all four rows, as for a shared description file.
        auto text = [&](const QString &format) {
            return description.isEmpty() ? QStringLiteral("<p>%1 %2</p>").arg(format, name) : description;
        };
        // The generated bID links the other three rows to this one, so this insert has to come
        // first. When a picture is given, the second column names "nothere", which has no stored
        // picture unless a case adds one.
        const int bID = int(db.insertRow(QStringLiteral("INSERT INTO BaseData(商品名称,cID,商品描述,图片1,图片2) VALUES(?,?,?,?,?)"),
                                         {name, category, text(QStringLiteral("general")), pictures,
                                          pictures.isEmpty() ? QString() : QStringLiteral("nothere")},
                                         QStringLiteral("bID")));
        // For pictures "blue" the Taobao column becomes "blue:1:0:|;second:1:1:|;". Its second
        // name differs from the general row's "nothere", which shows whether the preview reads the
        // row of the visible format.
        db.exec(QStringLiteral("INSERT INTO BabyData(宝贝名称,cID,bID,宝贝描述,新图片) VALUES(?,?,?,?,?)"),
                {name, category, bID, text(QStringLiteral("taobao")),
                 pictures.isEmpty() ? QString() : pictures + QStringLiteral(":1:0:|;second:1:1:|;")});
        db.exec(QStringLiteral("INSERT INTO PPData(商品名称,cID,bID,商品详情) VALUES(?,?,?,?)"),
                {name, category, bID, text(QStringLiteral("paipai"))});
        db.exec(QStringLiteral("INSERT INTO YAData(商品名称,cID,bID,商品详情) VALUES(?,?,?,?)"),
                {name, category, bID, text(QStringLiteral("youa"))});
        return bID;
    }
    Database db;
};

// Member order matters: the prompter and the database are declared before the window, so they
// exist when it is built and outlive it when it is destroyed. Cases also use both directly,
// queueing answers in the prompter and querying the database behind the window's back.
struct Window
{
    Window() { mainWindow = std::make_unique<MainWindow>(db, prompter); }
    DescriptionPreview *preview() const { return mainWindow->findChild<DescriptionPreview *>(); }
    ListingGrid *grid(const char *name) const { return mainWindow->findChild<ListingGrid *>(QLatin1String(name)); }
    ListingGrid *visibleGrid() const
    {
        // The stack's current page decides which grid is visible; the cast gives nullptr if that
        // page is not a ListingGrid.
        return qobject_cast<ListingGrid *>(mainWindow->findChild<QStackedWidget *>(QStringLiteral("gridStack"))->currentWidget());
    }
    void trigger(const char *action) const { mainWindow->findChild<QAction *>(QLatin1String(action))->trigger(); }
    ThumbnailCache *thumbnails() const { return mainWindow->findChild<ThumbnailCache *>(); }
    // The description cell of the focused row of a grid.
    QString focusedDescription(ListingGrid *grid) const
    {
        // The description column has a different name in each table. View 1 reads the general
        // column and view 2 the Taobao one; the remaining views share 商品详情, as PPData and YAData
        // do in Seed.
        const QString column = grid->viewCode() == 1 ? QStringLiteral("商品描述")
            : grid->viewCode() == 2                  ? QStringLiteral("宝贝描述")
                                                     : QStringLiteral("商品详情");
        QVariant value;
        QString errorText;
        grid->focusedValue(column, value, errorText);
        return value.toString();
    }
    FakePrompter prompter;
    Database db;
    std::unique_ptr<MainWindow> mainWindow;
};

} // namespace

class TestListingPreview : public QObject
{
    Q_OBJECT

private:
    // Holds the folders of all cases and is removed with the test object, so no case has to delete
    // its own files.
    QTemporaryDir m_dir;
    // Qt Test calls init() before each data row, so this numbers rows and not test functions: a
    // function with two rows uses two folders, and nothing stored by one is found by the next.
    int m_case = 0;
    QString m_home;
    // Each case's store in the postgresql run.
    std::unique_ptr<TestServer::StoreOnServer> m_server;

private slots:
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_home = m_dir.path() + QStringLiteral("/case") + QString::number(++m_case);
        // The override has to be in place before any store is opened, since StoredFiles and the
        // picture store path both start from the data folder.
        DataFolder::setOverride(m_home);
        m_server = std::make_unique<TestServer::StoreOnServer>();
        QVERIFY2(m_server->ready(), qPrintable(m_server->error()));
    }
    // Released here and not left to the assignment in init(), which would build the next store
    // before destroying the old one. Qt Test calls cleanup() after a failed case too.
    void cleanup() { m_server.reset(); }
    void cleanupTestCase() { DataFolder::clearOverride(); }

    // ---- thumbnails

    void thumbnailOfStoredPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("state");
        QTest::addColumn<QSize>("size");
        const int ready = int(ThumbnailCache::State::Ready);
        const int missing = int(ThumbnailCache::State::Missing);
        // The requested side is 48, so 400x200 shrinks by 48/400 to 48x24, keeping its
        // proportions. The 20x10 picture below already fits and keeps its size.
        QTest::newRow("big JPEG read small") << QStringLiteral("big") << ready << QSize(48, 24);
        QTest::newRow("small picture not enlarged") << QStringLiteral("small") << ready << QSize(20, 10);
        QTest::newRow("PNG data under .jpg") << QStringLiteral("png") << ready << QSize(48, 48);
        QTest::newRow("GIF when there is no JPEG") << QStringLiteral("anim") << ready << QSize(30, 30);
        QTest::newRow("name with its extension") << QStringLiteral("own.png") << ready << QSize(10, 20);
        QTest::newRow("no such picture") << QStringLiteral("none") << missing << QSize(0, 0);
        QTest::newRow("unreadable file") << QStringLiteral("broken") << missing << QSize(0, 0);
        QTest::newRow("name leading outside the store") << QStringLiteral("../big") << missing << QSize(0, 0);
    }
    void thumbnailOfStoredPicture()
    {
        QFETCH(QString, name);
        QFETCH(int, state);
        QFETCH(QSize, size);
        StoredFiles files;
        files.putPicture(QStringLiteral("images/big.jpg"), QSize(400, 200), "JPG");
        files.putPicture(QStringLiteral("images/small.jpg"), QSize(20, 10), "JPG");
        files.putPicture(QStringLiteral("images/png.jpg"), QSize(300, 300), "PNG");
        // Qt has no GIF writer, so PNG data stands in the .gif file. The row still shows that a
        // bare name finds a .gif when there is no .jpg, and that the content decides how it is
        // decoded.
        files.putPicture(QStringLiteral("images/anim.gif"), QSize(30, 30), "PNG");
        files.putPicture(QStringLiteral("images/own.png"), QSize(10, 20), "PNG");
        // This name is found but can't be decoded, which must end in the same Missing state as a
        // name that isn't found.
        files.put(QStringLiteral("images/broken.jpg"), QByteArray("\xFF\xD8 not really a picture", 24));
        // A valid picture one level above the picture folder, just where "../big" would lead.
        // Without it that row would report Missing simply because nothing was there.
        writeBytes(m_home + QStringLiteral("/big.jpg"), pictureBytes(QSize(40, 40), "JPG"));

        ThumbnailCache cache;
        QCOMPARE(cache.storeFolder(), DataFolder::pictureStorePath());
        if (files.server())
            cache.setDatabase(files.server());
        QSignalSpy ready(&cache, &ThumbnailCache::thumbnailsReady);
        QPixmap pixmap;
        // The first request only queues the picture and returns at once with a null pixmap. Asking
        // again while it waits must not queue it twice, hence one pending request after two calls.
        QCOMPARE(cache.thumbnail(name, 48, pixmap), ThumbnailCache::State::Loading);
        QVERIFY(pixmap.isNull());
        QCOMPARE(cache.thumbnail(name, 48, pixmap), ThumbnailCache::State::Loading); // queued once
        QCOMPARE(cache.pendingCount(), 1);
        QVERIFY(cache.waitUntilIdle(5000));
        // The signal may still be on its way when the cache is idle, so this check keeps the event
        // loop running until it arrives. It is expected for missing pictures as well, since their
        // state changes from Loading too.
        QTRY_COMPARE(ready.count(), 1);
        QCOMPARE(int(cache.thumbnail(name, 48, pixmap)), state);
        QCOMPARE(pixmap.size(), size);
        // A missing picture leaves the pixmap null with size 0x0, as its data row expects, and has
        // no pixel to sample.
        if (!pixmap.isNull())
            QVERIFY(near(pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2), kPictureColour));
        QCOMPARE(cache.pendingCount(), 0);
    }

    // Scrolling fast asks for far more pictures than are on screen: only the
    // newest requests wait, and they are read first.
    void onlyTheNewestRequestsWait()
    {
        StoredFiles files;
        const QByteArray picture = pictureBytes(QSize(64, 64), "JPG");
        for (int i = 0; i < 600; ++i)
            files.put(QStringLiteral("images/p%1.jpg").arg(i), picture);
        ThumbnailCache cache;
        if (files.server())
            cache.setDatabase(files.server());
        QPixmap pixmap;
        for (int i = 0; i < 600; ++i)
            cache.thumbnail(QStringLiteral("p%1").arg(i), 32, pixmap);
        QVERIFY(cache.waitUntilIdle(10000));
        // The last request is the newest, so it must have survived however many older ones were
        // dropped.
        QCOMPARE(cache.thumbnail(QStringLiteral("p599"), 32, pixmap), ThumbnailCache::State::Ready);
        // Most of the early requests were dropped unread; asked again, they load.
        int dropped = 0;
        // Loading here means the picture is not in the cache, so its first request was dropped.
        // Asking also queues it again, which is why p0 is ready after the next wait.
        for (int i = 0; i < 200; ++i)
            dropped += cache.thumbnail(QStringLiteral("p%1").arg(i), 32, pixmap) == ThumbnailCache::State::Loading;
        // How many early pictures were read before newer requests pushed them out depends on
        // timing, so the bound is well below the 200 asked for.
        QVERIFY2(dropped > 100, qPrintable(QString::number(dropped)));
        QVERIFY(cache.waitUntilIdle(10000));
        QCOMPARE(cache.thumbnail(QStringLiteral("p0"), 32, pixmap), ThumbnailCache::State::Ready);
    }

    // Picture columns of the grid show the picture, or a crossed frame when
    // the store has none; the rows are as high as a thumbnail.
    void gridShowsThumbnailsAndPlaceholders()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.listing(1, QStringLiteral("a"), QString(), QStringLiteral("blue"));
        }
        StoredFiles files;
        files.putPicture(QStringLiteral("images/blue.jpg"), QSize(200, 200), "JPG");
        Window w;
        w.mainWindow->resize(1200, 800);
        w.mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.mainWindow.get()));
        ListingGrid *grid = w.grid("generalGrid");
        QTableView *table = grid->tableView();
        QVERIFY(table->rowHeight(0) >= 44 + PictureCellDelegate::RowMargin);
        const int first = grid->model().columnIndex(QStringLiteral("图片1"));
        const int second = grid->model().columnIndex(QStringLiteral("图片2"));
        // Cells outside the viewport are not painted, so the second picture column has to be
        // scrolled into view before its pixels can be checked.
        table->scrollTo(grid->model().index(0, second));
        // Painting the cells is what requests their thumbnails. Without this repaint the cache
        // could be idle with nothing loaded and the wait below would return at once.
        table->viewport()->repaint();
        QVERIFY(w.thumbnails()->waitUntilIdle(5000));
        QTest::qWait(50); // the coalesced repaint
        const QImage shot = table->viewport()->grab().toImage();
        const QRect picture = table->visualRect(grid->model().index(0, first));
        const QRect missing = table->visualRect(grid->model().index(0, second));
        // Each cell is checked for the colour it must have and for the one it must not have, so
        // swapped columns or a placeholder drawn over a picture would fail.
        QVERIFY(holdsColour(shot, picture, kPictureColour));
        QVERIFY(!holdsColour(shot, picture, kMissingCross));
        QVERIFY(holdsColour(shot, missing, kMissingCross));
        QVERIFY(!holdsColour(shot, missing, kPictureColour));

        // Turned off: one-line rows, the names as text, no picture.
        w.trigger("showThumbnailsAction");
        QVERIFY(table->rowHeight(0) < 44);
        table->viewport()->repaint();
        const QImage plain = table->viewport()->grab().toImage();
        const QRect cell = table->visualRect(grid->model().index(0, first));
        QVERIFY(!holdsColour(plain, cell, kPictureColour));
        QVERIFY(!holdsColour(plain, table->visualRect(grid->model().index(0, second)), kMissingCross));
        w.trigger("showThumbnailsAction");
        QVERIFY(table->rowHeight(0) >= 44 + PictureCellDelegate::RowMargin);

        // A picture put into the store later shows after 刷新数据.
        files.putPicture(QStringLiteral("images/nothere.jpg"), QSize(60, 60), "JPG");
        // The cache already holds "nothere" as missing, so the new file alone would change nothing
        // on screen. The paint after the refresh requests it again, and the one after the wait
        // draws it.
        w.trigger("refreshAction");
        table->viewport()->repaint();
        QVERIFY(w.thumbnails()->waitUntilIdle(5000));
        table->viewport()->repaint();
        const QImage refreshed = table->viewport()->grab().toImage();
        const QRect arrived = table->visualRect(grid->model().index(0, second));
        QVERIFY(holdsColour(refreshed, arrived, kPictureColour));
        QVERIFY(!holdsColour(refreshed, arrived, kMissingCross));
    }

    // ---- the preview

    void previewShowsTheFocusedListingsPictures()
    {
        {
            // The inner scope destroys Seed, and with it its database object, before the window
            // opens the same store.
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.listing(1, QStringLiteral("a"), QString(), QStringLiteral("blue"));
            seed.listing(1, QStringLiteral("b"));
        }
        Window w;
        // The names come from the focused row and not from the store: this case stores no pictures
        // at all, yet both names are listed. It also shows that the first row has the focus once
        // the window is open.
        QCOMPARE(w.preview()->pictureNames(), QStringList({QStringLiteral("blue"), QStringLiteral("nothere")}));
        w.grid("generalGrid")->tableView()->setCurrentIndex(w.grid("generalGrid")->model().index(1, 1));
        QCOMPARE(w.preview()->pictureNames(), QStringList());
        w.trigger("browseTaobaoAction");
        w.grid("taobaoGrid")->tableView()->setCurrentIndex(w.grid("taobaoGrid")->model().index(0, 1));
        QCOMPARE(w.preview()->pictureNames(), QStringList({QStringLiteral("blue"), QStringLiteral("second")}));
    }

    // After a view switch the preview shows the row the visible view
    // highlights, in that view's format.
    void previewFollowsTheVisibleViewsFocusedRow_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QByteArray>("grid");
        QTest::addColumn<QString>("format");
        QTest::newRow("Taobao") << QByteArray("browseTaobaoAction") << QByteArray("taobaoGrid") << QStringLiteral("taobao");
        QTest::newRow("Paipai") << QByteArray("browsePaipaiAction") << QByteArray("paipaiGrid") << QStringLiteral("paipai");
    }
    void previewFollowsTheVisibleViewsFocusedRow()
    {
        QFETCH(QByteArray, action);
        QFETCH(QByteArray, grid);
        QFETCH(QString, format);
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.listing(1, QStringLiteral("a"));
            seed.listing(1, QStringLiteral("b"));
            seed.listing(1, QStringLiteral("c"));
        }
        Window w;
        ListingGrid *general = w.grid("generalGrid");
        general->tableView()->setCurrentIndex(general->model().index(2, 1));
        QCOMPARE(w.preview()->descriptionCell(), QStringLiteral("<p>general c</p>"));
        w.trigger(action.constData());
        ListingGrid *shown = w.grid(grid.constData());
        QCOMPARE(w.visibleGrid(), shown);
        QVERIFY(shown->hasFocusedRow());
        // The row the new view highlights is not fixed by this case, so the preview is compared
        // with that grid's own focused cell. The checks below add the format, since plain text
        // such as "taobao a" begins with it.
        QCOMPARE(w.preview()->descriptionCell(), w.focusedDescription(shown));
        QVERIFY(w.preview()->descriptionCell().startsWith(QStringLiteral("<p>") + format));
        QVERIFY(w.preview()->browser()->toPlainText().startsWith(format));
        // Moving in the visible view moves the preview; the hidden general
        // view does not.
        shown->tableView()->setCurrentIndex(shown->model().index(1, 1));
        QCOMPARE(w.preview()->descriptionCell(), QStringLiteral("<p>%1 b</p>").arg(format));
        // Moves the focus in the hidden grid to a row with another name, so a preview that
        // followed it would no longer show "b".
        general->tableView()->setCurrentIndex(general->model().index(0, 1));
        QCOMPARE(w.preview()->descriptionCell(), QStringLiteral("<p>%1 b</p>").arg(format));
    }

    // A category without listings empties the preview, whatever format it
    // was last shown in.
    void previewClearsWithoutAFocusedRow_data()
    {
        QTest::addColumn<int>("emptyCategoryView");
        QTest::newRow("empty category shown as general") << 1;
        QTest::newRow("empty category last shown as Taobao") << 2;
    }
    void previewClearsWithoutAFocusedRow()
    {
        QFETCH(int, emptyCategoryView);
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.category(2, QStringLiteral("Empty"), emptyCategoryView);
            seed.listing(1, QStringLiteral("a"), QString(), QStringLiteral("blue"));
        }
        Window w;
        QVERIFY(w.preview()->hasListing());
        QVERIFY(!w.preview()->browser()->toPlainText().isEmpty());
        QVERIFY(w.mainWindow->categoryTree()->selectCategory(2));
        QVERIFY(!w.preview()->hasListing());
        QCOMPARE(w.preview()->source(), QString());
        QCOMPARE(w.preview()->browser()->toPlainText(), QString());
        QCOMPARE(w.preview()->pictureNames(), QStringList());
        // Either way of blocking input is accepted; what counts is that nothing can be typed when
        // there is no listing to save it to.
        QVERIFY(!w.preview()->sourceEditor()->isEnabled() || w.preview()->sourceEditor()->isReadOnly());
        QVERIFY(w.mainWindow->categoryTree()->selectCategory(1));
        QCOMPARE(w.preview()->descriptionCell(), QStringLiteral("<p>general a</p>"));
    }

    // ---- editing the description

    // An unsaved edit is not dropped unasked when another row is focused:
    // Yes saves it to the listing it was made for, No drops it. Reading the
    // grids again keeps it without asking.
    void unsavedEditIsOfferedBeforeAnotherRowShows_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Yes saves") << true;
        QTest::newRow("No drops") << false;
    }
    void unsavedEditIsOfferedBeforeAnotherRowShows()
    {
        QFETCH(bool, save);
        const QString file = QStringLiteral("desc/{A}.htm");
        StoredFiles files;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            // The stored text ends in CR LF, which the editor doesn't show and a save puts back.
            // The byte comparisons further down depend on it.
            files.put(file, QByteArray("<p>a</p>\r\n"));
            seed.listing(1, QStringLiteral("a"), QStringLiteral("desc/{A}.htm"));
            seed.listing(1, QStringLiteral("b"));
        }
        Window w;
        DescriptionPreview *preview = w.preview();
        preview->tabs()->setCurrentIndex(1);
        preview->sourceEditor()->selectAll();
        preview->sourceEditor()->insertPlainText(QStringLiteral("<p>a edited</p>"));
        w.trigger("refreshAction");
        QVERIFY(w.prompter.entries.isEmpty());
        QCOMPARE(preview->sourceEditor()->toPlainText(), QStringLiteral("<p>a edited</p>"));

        // The question is asked while the row changes, so the answer has to be queued before the
        // focus moves.
        w.prompter.answers << (save ? Prompter::Answer::Yes : Prompter::Answer::No);
        ListingGrid *grid = w.grid("generalGrid");
        grid->tableView()->setCurrentIndex(grid->model().index(1, 1));
        QCOMPARE(w.prompter.texts(QStringLiteral("question")), QStringList{QStringLiteral("宝贝描述已修改，是否保存？")});
        // Row b is shown as soon as the question is answered, before the save of a has run. The
        // same check after processEvents() shows that the late save neither brings a back nor
        // writes its text into b's editor.
        QCOMPARE(preview->sourceEditor()->toPlainText(), QStringLiteral("<p>general b</p>"));
        QCoreApplication::processEvents(); // the save waits for the grid to settle
        QCOMPARE(w.mainWindow->undoStack().count(), save ? 1 : 0);
        QCOMPARE(files.get(file), save ? QByteArray("<p>a edited</p>\r\n") : QByteArray("<p>a</p>\r\n"));
        QCOMPARE(preview->sourceEditor()->toPlainText(), QStringLiteral("<p>general b</p>"));
        QCOMPARE(w.prompter.entries.size(), 1);

        // Closing the window asks the same.
        preview->sourceEditor()->insertPlainText(QStringLiteral("<p>b edited</p>"));
        w.prompter.answers << (save ? Prompter::Answer::Yes : Prompter::Answer::No);
        // The close must be accepted after either answer. With Yes the undo stack grows to two
        // steps, one for each listing; with No it stays empty.
        QVERIFY(w.mainWindow->close());
        QCOMPARE(w.prompter.texts(QStringLiteral("question")).size(), 2);
        QCOMPARE(w.mainWindow->undoStack().count(), save ? 2 : 0);
    }

    // The source tab edits the listing's description: a file of the store is
    // rewritten in place (every format names it); a description kept in the
    // cells moves into a new file that all the listing's rows name. Either
    // is one undo step, and the export writes the edited text.
    void editedDescriptionIsSavedUndoneAndExported_data()
    {
        QTest::addColumn<bool>("storedFile");
        QTest::newRow("file of the description store") << true;
        QTest::newRow("text kept in the cells") << false;
    }
    void editedDescriptionIsSavedUndoneAndExported()
    {
        QFETCH(bool, storedFile);
        const QString oldFile = QStringLiteral("desc/{OLD}.htm");
        StoredFiles files;
        // GB18030 with a line break the store adds: undo restores these bytes.
        const QByteArray oldBytes = QStringEncoder("GB18030").encode(QStringLiteral("<p>旧的描述</p>\r\n"));
        int bID = 0;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            if (storedFile)
                files.put(oldFile, oldBytes);
            bID = seed.listing(1, QStringLiteral("a"),
                               storedFile ? QStringLiteral("desc/{OLD}.htm") : QStringLiteral("<p>旧的描述</p>"));
        }
        Window w;
        DescriptionPreview *preview = w.preview();
        preview->tabs()->setCurrentIndex(1);
        // The file variant is GB18030 bytes with a trailing line break, the cell variant is plain
        // text; both must reach the editor as the same string.
        QCOMPARE(preview->sourceEditor()->toPlainText(), QStringLiteral("<p>旧的描述</p>"));
        QVERIFY(!preview->saveButton()->isEnabled());
        // The quotes, the empty attribute and the inner line break are there for the export at the
        // end, where each of them is changed in the CSV.
        const QString edited = QStringLiteral("<p>新的描述 \"引号\" <img alt=\"\"></p>\n<p>第二行</p>");
        // Typed over the whole text (setPlainText would not count as an edit).
        preview->sourceEditor()->selectAll();
        preview->sourceEditor()->insertPlainText(edited);
        QVERIFY(preview->saveButton()->isEnabled());
        preview->saveButton()->click();
        QVERIFY2(w.prompter.entries.isEmpty(), qPrintable(w.prompter.texts().join(QLatin1Char('\n'))));
        QCOMPARE(w.mainWindow->undoStack().count(), 1);

        auto cells = [&] {
            QStringList values;
            // Reads the description of all four linked rows by their common bID, straight from the
            // database, so the result doesn't depend on what the grids show.
            for (const char *sql : {"SELECT 商品描述 FROM BaseData WHERE bID=?", "SELECT 宝贝描述 FROM BabyData WHERE bID=?",
                                    "SELECT 商品详情 FROM PPData WHERE bID=?", "SELECT 商品详情 FROM YAData WHERE bID=?"})
                values << w.db.scalar(QString::fromUtf8(sql), {bID}).toString();
            return values;
        };
        const QStringList after = cells();
        QCOMPARE(after.count(after.first()), 4);
        QVERIFY(after.first().startsWith(QStringLiteral("desc/{")));
        // Compares two truths: the old name must be kept when the description was a stored file,
        // and must not appear when it was text in the cells. The check above ensures a new name
        // still lies under "desc/{".
        QCOMPARE(after.first() == QStringLiteral("desc/{OLD}.htm"), storedFile);
        const QString newFile = after.first();
        // Only the closing line break is added as CR LF; the one inside the edited text stays a
        // single LF.
        const QByteArray newBytes = QStringEncoder("GB18030").encode(edited + QStringLiteral("\r\n"));
        QCOMPARE(files.get(newFile), newBytes);
        // One file is right for both variants: the rewritten old one, or the single new one shared
        // by the four rows.
        QCOMPARE(files.descriptionCount(), 1); // no temporary left
        QVERIFY(preview->browser()->toPlainText().contains(QStringLiteral("新的描述")));
        QVERIFY(!preview->saveButton()->isEnabled());

        w.trigger("undoAction");
        if (storedFile) {
            QCOMPARE(files.get(oldFile), oldBytes);
            QCOMPARE(cells(), QStringList(4, QStringLiteral("desc/{OLD}.htm")));
        } else {
            // Undo has to take back both halves of the step: the new file goes and the four cells
            // get their text again. Restoring the cells alone would leave a file that no row
            // names.
            QCOMPARE(files.get(newFile), QByteArray("<missing>"));
            QCOMPARE(cells(), QStringList(4, QStringLiteral("<p>旧的描述</p>")));
        }
        QVERIFY(preview->browser()->toPlainText().contains(QStringLiteral("旧的描述")));
        QCOMPARE(preview->sourceEditor()->toPlainText(), QStringLiteral("<p>旧的描述</p>"));

        w.trigger("redoAction");
        // Redo must bring back the very same file name and not make another, since the cells are
        // compared with the list taken after the first save.
        QCOMPARE(cells(), after);
        QCOMPARE(files.get(newFile), newBytes);
        QCOMPARE(preview->sourceEditor()->toPlainText(), edited);
        QVERIFY(w.prompter.entries.isEmpty());

        // Both formats that embed the description carry the edit.
        for (const ExportFormat format : {FormatGeneral, FormatTaobao4}) {
            SingleExportRequest request;
            // The format number in the name gives each format its own file, so the second pass
            // can't read what the first one wrote.
            request.filePath = m_home + QStringLiteral("/out/shop%1.csv").arg(int(format));
            request.format = format;
            request.categoryId = 1;
            request.pictures = false;
            OverwriteQuestions questions;
            NullProgressSink rows;
            const ExportResult result = ExportSingleFile(w.db, request, questions, rows);
            QVERIFY2(result.outcome == ExportOutcome::Succeeded, qPrintable(result.message));
            QStringDecoder utf16(QStringDecoder::Utf16LE);
            const QString csv = utf16.decode(readBytes(request.filePath));
            // Inside a quoted CSV field every quote is doubled, so the two quotes of the empty alt
            // attribute become four. The line break between the paragraphs is gone, which keeps
            // the record on one line.
            QVERIFY2(csv.contains(QStringLiteral("<p>新的描述 \"\"引号\"\" <img alt=\"\"\"\"></p><p>第二行</p>")),
                     qPrintable(csv.right(300)));
        }
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestListingPreview)
#include "tst_listing_preview.moc"

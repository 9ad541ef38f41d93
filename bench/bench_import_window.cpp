// Imports one big assistant file through the import window, as a seller
// does: the main window's "淘宝助理" command, the file chosen on the first page,
// "&I导入", the progress window, the tree reloaded. Prints the time and rows
// per second of the whole run, progress window included, so that it can be
// set against `ferrymark-cli import` of the same file.
//
//   bench_import_window [--no-pictures] CSV [SHOTS_DIR]
//
// Pictures are imported when the folder the window proposes exists, unless
// --no-pictures is given.
// With SHOTS_DIR it also saves the pictures of the user guide there:
// import-file.png and import-folder.png (the two pages; the second queries a
// small tree of empty files made for it beside CSV, in 整店/, and removed
// again) and import-progress.png (the progress window two seconds into the
// import, over the import window).
// Runs on a fresh data folder in a temporary directory.

#include "core/store/Database.h"
#include "core/store/ListingViews.h"
#include "core/store/SqlGridModel.h"
#include "core/util/DataFolder.h"
#include "core/util/Prompter.h"
#include "gui/FormControls.h"
#include "gui/MainWindow.h"
#include "gui/import/ImportDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// Answers nothing and shows nothing; prints what a box would have said.
class PrintingPrompter : public Prompter
{
public:
    void message(Icon, const QString &caption, const QString &text) override
    {
        QTextStream(stderr) << caption << ": " << text << '\n';
    }
    Answer question(Icon icon, const QString &caption, const QString &text) override
    {
        message(icon, caption, text);
        return Answer::No;
    }
    Answer questionYesNoCancel(Icon icon, const QString &caption, const QString &text) override
    {
        message(icon, caption, text);
        return Answer::Cancel;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString saveFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString folderName(const QString &, const QString &) override { return QString(); }
    void openUrl(const QString &) override {}
};

void save(QWidget *widget, const QString &folder, const QString &name)
{
    QApplication::processEvents();
    const QString path = folder + QLatin1Char('/') + name;
    if (!widget->grab().save(path))
        QTextStream(stderr) << "could not save " << path << '\n';
}

// Takes the progress window's picture a while after it appears.
class ProgressShot : public QObject
{
public:
    explicit ProgressShot(const QString &folder) : m_folder(folder) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show && object->objectName() == QStringLiteral("rowProgressDialog")
            && !m_started) {
            m_started = true;
            auto *window = static_cast<QWidget *>(object);
            QTimer::singleShot(2000, window, [this, window] { snapWithOwner(window); });
        }
        return false;
    }

private:
    // The progress window over the import window, as the screen shows them;
    // the progress window alone where there is no screen to read.
    void snapWithOwner(QWidget *window)
    {
        QApplication::processEvents();
        const QRect area = window->parentWidget()->frameGeometry().united(window->frameGeometry());
        QPixmap picture;
        if (QScreen *screen = QGuiApplication::primaryScreen())
            picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        if (picture.isNull() || picture.toImage().allGray())
            picture = window->grab();
        const QString path = m_folder + QStringLiteral("/import-progress.png");
        if (!picture.save(path))
            QTextStream(stderr) << "could not save " << path << '\n';
    }

    QString m_folder;
    bool m_started = false;
};

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    const bool noPictures = args.removeAll(QStringLiteral("--no-pictures")) > 0;
    if (args.size() < 2) {
        std::fputs("usage: bench_import_window [--no-pictures] CSV [SHOTS_DIR]\n", stderr);
        return 2;
    }
    const QString csv = QFileInfo(args.at(1)).absoluteFilePath();
    const QString shots = args.size() > 2 ? QFileInfo(args.at(2)).absoluteFilePath() : QString();
    if (!shots.isEmpty())
        QDir().mkpath(shots);

    QTemporaryDir dir;
    DataFolder::setOverride(dir.path());
    PrintingPrompter prompter;
    Database db;
    MainWindow main(db, prompter);
    if (main.startupFailed())
        return 1;
    main.show();

    double seconds = 0;
    bool accepted = false;
    main.setDialogRunner([&](QDialog &dialog) {
        auto &window = dynamic_cast<ImportDialog &>(dialog);
        window.resize(860, 640);
        window.show();
        if (!shots.isEmpty()) {
            // The folder page with a small shop tree beside the file (removed
            // again) queried into the grid.
            const QString shop = QFileInfo(csv).path() + QStringLiteral("/整店");
            for (const char *name : {"女装.csv", "男装.csv", "配件/帽子.csv", "配件/围巾.csv"})
                touch(shop + QLatin1Char('/') + QString::fromUtf8(name));
            window.presetPath(shop);
            window.findImportFiles();
            window.findChild<QTableView *>(QStringLiteral("jobList"))->resizeColumnsToContents();
            save(&window, shots, QStringLiteral("import-folder.png"));
            window.clearJobList();
            QDir(shop).removeRecursively();
        }
        // The file page with the file and its proposed picture folder, as a
        // file dropped on the main window fills them in.
        window.presetPath(csv);
        const QString pictureFolder = window.findChild<PathEdit *>(QStringLiteral("pictureFolderEdit"))->text();
        window.findChild<QCheckBox *>(QStringLiteral("importPicturesCheck"))
            ->setChecked(!noPictures && QFileInfo(pictureFolder).isDir());
        if (!shots.isEmpty())
            save(&window, shots, QStringLiteral("import-file.png"));

        std::unique_ptr<ProgressShot> shot;
        if (!shots.isEmpty())
            shot = std::make_unique<ProgressShot>(shots);
        QElapsedTimer timer;
        timer.start();
        window.startImport();
        seconds = timer.elapsed() / 1000.0;
        accepted = window.result() == QDialog::Accepted;
        return window.result();
    });
    main.openImportDialog(KindTaobao4);
    if (!accepted)
        return 1;
    const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM BaseData")).toLongLong();
    qint64 gridRows = 0;
    QString error;
    if (!main.listingModels().general().countRows(gridRows, error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    QTextStream(stdout) << "rows " << rows << ", seconds " << seconds << ", rows/s "
                        << qint64(seconds > 0 ? rows / seconds : 0) << ", grid rows " << gridRows << '\n';
    return 0;
}

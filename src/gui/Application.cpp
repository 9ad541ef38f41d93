#include "gui/Application.h"

#include "core/store/Database.h"
#include "core/util/DataFolder.h"
#include "core/util/Prompter.h"
#include "core/util/StartupErrors.h"
#include "gui/DataFolderGuard.h"
#include "gui/HelpPages.h"
#include "gui/MainWindow.h"
#include "gui/ScreenshotTour.h"

#include <QApplication>
#include <QSqlDatabase>

#include <memory>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

QString FatalErrorText(const QString &heading, const QString &detail)
{
    return heading + kCrLf + detail + kCrLf + kCrLf
        + QStringLiteral("选择“是”：将退出程序，同时可查看该错误的相关解决方法；") + kCrLf
        + QStringLiteral("选择“否”：将退出程序。") + kCrLf + kCrLf
        + QStringLiteral("请尝试我们提供的解决方法处理一下，再重新打开软件，如果仍然无法运行，请联系我们协助解决！")
        + MakerContactLines();
}

void ReportCreationFailure(Prompter &prompter, const QString &message)
{
    if (message.contains(QLatin1String("Error creating object"), Qt::CaseInsensitive)) {
        const QString text = FatalErrorText(
            QStringLiteral("创建主程序窗口失败，软件运行所需的数据库驱动安装错误，错误信息："), message);
        if (prompter.question(Prompter::Icon::Question, ProductTitle(), text) == Prompter::Answer::Yes)
            prompter.openUrl(HelpPageUrl(QStringLiteral("/help/MDACError.asp")));
        return;
    }
    prompter.information(ProductTitle(), RestartAdviceText(QStringLiteral("创建主程序窗口失败，错误信息："), message));
}

int RunFerrymark(Prompter &prompter)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        ReportCreationFailure(prompter, QStringLiteral("Error creating object: the SQLite database driver of Qt "
                                                       "(QSQLITE, package libqt6sql6-sqlite) is not installed."));
        return 1;
    }
    // A second program on the same data folder brings the first forward.
    DataFolderGuard guard(DataFolder::path());
    if (!guard.claim())
        return 0;
    DataFolderGuard::installBusyWindow();
    std::unique_ptr<Database> db;
    std::unique_ptr<MainWindow> window;
    try {
        db = std::make_unique<Database>();
        window = std::make_unique<MainWindow>(*db, prompter);
    } catch (const std::exception &e) {
        // Out of memory or a failure inside Qt while building the window.
        window.reset();
        ReportCreationFailure(prompter, QString::fromUtf8(e.what()));
        return 1;
    }
    if (window->startupFailed())
        return 1;
    window->show();
    QObject::connect(&guard, &DataFolderGuard::activationRequested, window.get(), [w = window.get()] {
        w->showNormal();
        w->raise();
        w->activateWindow();
    });
    StartScreenshotTour(*window);
    const int code = QApplication::exec();
    window.reset();
    return code;
}

#include "gui/Application.h"

#include "core/store/Database.h"
#include "core/util/Prompter.h"
#include "core/util/StartupErrors.h"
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
        + QCoreApplication::translate("Application", "选择“是”：将退出程序，同时可查看该错误的相关解决方法；") + kCrLf
        + QCoreApplication::translate("Application", "选择“否”：将退出程序。") + kCrLf + kCrLf
        + QCoreApplication::translate("Application",
                                      "请尝试我们提供的解决方法处理一下，再重新打开软件，如果仍然无法运行，请联系我们协助解决！")
        + MakerContactLines();
}

void ReportCreationFailure(Prompter &prompter, const QString &message)
{
    if (message.contains(QLatin1String("Error creating object"), Qt::CaseInsensitive)) {
        const QString text = FatalErrorText(
            QCoreApplication::translate("Application",
                                        "创建主程序窗口失败，软件运行所需的数据库驱动安装错误，错误信息："),
            message);
        if (prompter.question(Prompter::Icon::Question, ProductTitle(), text) == Prompter::Answer::Yes)
            prompter.openUrl(HelpPageUrl(QStringLiteral("/help/MDACError.asp")));
        return;
    }
    prompter.information(ProductTitle(),
                         RestartAdviceText(QCoreApplication::translate("Application", "创建主程序窗口失败，错误信息："),
                                           message));
}

int RunFerrymark(Prompter &prompter)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        ReportCreationFailure(prompter, QStringLiteral("Error creating object: the SQLite database driver of Qt "
                                                       "(QSQLITE, package libqt6sql6-sqlite) is not installed."));
        return 1;
    }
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
    StartScreenshotTour(*window);
    const int code = QApplication::exec();
    window.reset();
    return code;
}

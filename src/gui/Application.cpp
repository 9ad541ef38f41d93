#include "gui/Application.h"

#include "gui/HelpPages.h"
#include "gui/MainWindow.h"
#include "gui/ScreenshotTour.h"
#include "core/store/Database.h"
#include "core/store/StoreError.h"
#include "core/util/Prompter.h"
#include "core/util/StartupErrors.h"

#include <QApplication>
#include <QSqlDatabase>

#include <memory>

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
    std::unique_ptr<Database> db;
    std::unique_ptr<MainWindow> window;
    try {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            throw StoreError(QStringLiteral("Error creating object: the SQLite database driver of Qt (QSQLITE, "
                                            "package libqt6sql6-sqlite) is not installed."));
        db = std::make_unique<Database>();
        window = std::make_unique<MainWindow>(*db, prompter);
    } catch (const std::exception &e) {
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

/*
 * Checks the two windows a user meets during a transfer: the question about a file that already
 * exists, and the progress window with one or two bars. ExistingFileDialog::Ask does not return
 * until its window is answered, so clickWhenShown has to arrange the click beforehand. The
 * progress window is driven through the ProgressSink objects it hands out, and the results are
 * read from its labels, bars and cancel button. Methods ending in _data supply the rows for the
 * test of the same name.
 */
#include "gui/TransferProgressDialog.h"
#include "gui/export/ExistingFileDialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestTransferWindows : public QObject
{
    Q_OBJECT

private:
    // Clicks the named button of the next question window once it is shown.
    void clickWhenShown(const QString &buttonName)
    {
        // A zero timer fires as soon as an event loop runs, which is the one Ask opens. The name
        // is captured by value because this method has returned by then.
        QTimer::singleShot(0, this, [buttonName] {
            auto *dialog = qobject_cast<ExistingFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            if (buttonName.isEmpty()) {
                dialog->close(); // the close box
                return;
            }
            auto *button = dialog->findChild<QPushButton *>(buttonName);
            QVERIFY(button);
            button->click();
        });
    }

private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("choice");
        // The last column is the number Ask returns, and it does not follow the order of the rows:
        // overwrite is 0, merge 1 and cancel 2, while the "all" variants are 3, 4 and 6 and a
        // single ignore is 5.
        QTest::newRow("overwrite") << QStringLiteral("overwriteButton") << QStringLiteral("覆盖(&F)") << 0;
        QTest::newRow("overwrite all") << QStringLiteral("overwriteAllButton") << QStringLiteral("全部覆盖(&G)") << 3;
        QTest::newRow("merge") << QStringLiteral("mergeButton") << QStringLiteral("合并(&M)") << 1;
        QTest::newRow("merge all") << QStringLiteral("mergeAllButton") << QStringLiteral("全部合并(&E)") << 4;
        QTest::newRow("ignore") << QStringLiteral("ignoreButton") << QStringLiteral("忽略(&I)") << 5;
        QTest::newRow("ignore all") << QStringLiteral("ignoreAllButton") << QStringLiteral("全部忽略(&N)") << 6;
        QTest::newRow("cancel") << QStringLiteral("cancelButton") << QStringLiteral("取消(&C)") << 2;
        // The close box has no button name or caption, and it must give the same answer as cancel,
        // 2.
        QTest::newRow("close box") << QString() << QString() << 2;
    }
    void answers()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(int, choice);
        // The caption is read from a separate dialog that is never shown and is gone before Ask
        // opens its own.
        if (!caption.isEmpty()) {
            ExistingFileDialog probe;
            QCOMPARE(probe.findChild<QPushButton *>(button)->text(), caption);
        }
        // This must come before Ask, which blocks until the scheduled click closes the window.
        clickWhenShown(button);
        QCOMPARE(ExistingFileDialog::Ask(QStringLiteral("/tmp/out/a.csv")), choice);
    }

    void questionText()
    {
        QCOMPARE(ExistingFileDialog::QuestionText(QStringLiteral("D:\\x.csv")),
                 QStringLiteral("将要导出的文件：\r\nD:\\x.csv\r\n\r\n已经存在，导出时是否重写、合并还是忽略该文件？\r\n\r\n"
                                "选择“全部”将对所有已存在的文件执行同样的操作。\r\n\r\n"
                                "导出之前，建议将已存在的文件转移到其它位置或者重命名文件。"));
    }

    // Three jobs of 10, 5 and 8 rows: after the second the row label shows
    // its own count, nothing carried over from the first.
    void rowBarFollowsEachJob()
    {
        TransferProgressDialog window(TransferProgressDialog::JobAndRowBars);
        window.show();
        const int rows[] = {10, 5, 8};
        // Only the first two jobs run, so the checks see the window as the 5-row job left it, with
        // the 8-row job not yet begun.
        for (int job = 0; job < 2; ++job) {
            ProgressSink &sink = window.rowSink();
            sink.setMaximum(rows[job]);
            // The first job ends at position 10, above the second job's maximum of 5, so each job
            // has to start again from 0.
            sink.setPosition(0);
            for (int i = 1; i <= rows[job]; ++i) {
                sink.setPosition(i);
                sink.setLabelText(QStringLiteral("当前/总数：%1/%2").arg(i).arg(rows[job]));
                sink.processEvents();
            }
        }
        QCOMPARE(window.rowLabel()->text(), QStringLiteral("当前/总数：5/5"));
        QCOMPARE(window.rowBar()->maximum(), 5);
        QCOMPARE(window.rowBar()->value(), 5);
    }

    // 取消 and Esc ask the transfer to stop: both sinks report it, and the
    // window stays until the transfer ends.
    void cancelReachesBothSinks_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("取消") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelReachesBothSinks()
    {
        QFETCH(bool, escape);
        TransferProgressDialog window(TransferProgressDialog::JobAndRowBars);
        window.show();
        // Wait for the window to be on screen, so that the key press or click reaches a window
        // that is ready for input.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.cancelButton()->text(), QStringLiteral("取消"));
        QVERIFY(!window.rowSink().isCancelled());
        QVERIFY(!window.jobSink().isCancelled());
        if (escape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            window.cancelButton()->click();
        // One request must show in both sinks, whichever of them the running transfer happens to
        // ask.
        QVERIFY(window.rowSink().isCancelled());
        QVERIFY(window.jobSink().isCancelled());
        QVERIFY(window.isVisible());
        // The disabled button shows that the request was taken and keeps it from being clicked
        // again while the transfer winds down.
        QVERIFY(!window.cancelButton()->isEnabled());
    }

    // The one-bar and the two-bar window: names, sizes, bars, and the
    // layout of each (the row counter under a tall bar, or a label over each
    // thin bar with the jobs above the rows).
    void progressWindowShapes_data()
    {
        // The window kind travels through the table as an int and is cast back to Bars in the
        // test.
        QTest::addColumn<int>("bars");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rowBarHeight");
        QTest::newRow("rows") << int(TransferProgressDialog::RowBar) << QStringLiteral("rowProgressDialog")
                              << QSize(695, 98) << 62;
        QTest::newRow("jobs and rows") << int(TransferProgressDialog::JobAndRowBars)
                                       << QStringLiteral("jobProgressDialog") << QSize(695, 179) << 30;
    }
    void progressWindowShapes()
    {
        QFETCH(int, bars);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(int, rowBarHeight);
        TransferProgressDialog window(static_cast<TransferProgressDialog::Bars>(bars));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.objectName(), name);
        QCOMPARE(window.size(), size);
        QCOMPARE(window.rowBar()->height(), rowBarHeight);
        const bool jobs = bars == TransferProgressDialog::JobAndRowBars;
        QCOMPARE(window.hasJobBar(), jobs);
        QCOMPARE(window.findChildren<QProgressBar *>().size(), jobs ? 2 : 1);
        // Positions are mapped to window coordinates, so widgets with different parents can be
        // compared by their top edges.
        auto top = [&window](QWidget *widget) { return widget->mapTo(&window, QPoint()).y(); };
        if (jobs) {
            QVERIFY(top(window.jobLabel()) < top(window.jobBar()));
            QVERIFY(top(window.jobBar()) < top(window.rowLabel()));
            QVERIFY(top(window.rowLabel()) < top(window.rowBar()));
        } else {
            QVERIFY(top(window.rowBar()) < top(window.rowLabel()));
        }
        // An empty job shows an empty bar, not a busy one.
        window.rowSink().setMaximum(0);
        window.rowSink().setPosition(0);
        window.rowSink().flush();
        // A QProgressBar whose minimum and maximum are both 0 shows a busy animation, so a job of
        // zero rows must still leave a maximum above 0, with the value at 0.
        QVERIFY(window.rowBar()->maximum() > 0);
        QCOMPARE(window.rowBar()->value(), 0);
    }
};

// QTEST_MAIN supplies the application object that widgets need before any of them is created.
QTEST_MAIN(TestTransferWindows)
#include "tst_transfer_windows.moc"

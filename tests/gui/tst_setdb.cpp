/*
 * Drives ConnectionDialog against a store opened in a temporary data folder and checks which store
 * m_db uses after an accepted, declined or failed connection. The init and cleanup slots run
 * around each test, so each one begins with default settings and a newly opened store. The dialog
 * works on the same m_db as the test, so a switch made by a click is read back from m_db directly.
 * FakePrompter supplies the replies: they are queued before the click that needs them, and the
 * texts shown are read from its entries afterwards. One test goes through MainWindow and a modal
 * dialog, and one needs a PostgreSQL server.
 */
#include "../FakePrompter.h"
#include "../TestServer.h"
#include "core/settings/AppSettings.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/util/DataFolder.h"
#include "gui/CategoryTreeWidget.h"
#include "gui/ConnectionDialog.h"
#include "gui/MainWindow.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

class TestSetDb : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Replacing the pointer destroys the previous test's directory and its files; cleanup has
        // closed m_db by then.
        m_dir = std::make_unique<QTemporaryDir>();
        // The override has to be set before OpenStore, since the tests expect m_db to sit at
        // DataFolder::databasePath().
        DataFolder::setOverride(m_dir->path());
        // The settings object is shared by the whole process, so values left by an earlier test
        // would otherwise show up in this one.
        appSettings() = AppSettings();
        StoreFailure failure;
        QVERIFY2(OpenStore(m_db, failure), qPrintable(failure.text()));
    }
    void cleanup()
    {
        // Close the store while its directory still exists; the directory goes only when init
        // replaces m_dir or the test object is destroyed.
        m_db.close();
        DataFolder::clearOverride();
    }

    void formShowsStoredChoice()
    {
        // ConnSelect 0 stands for the link file choice, as the checked radio button below
        // confirms.
        appSettings().ConnSelect = 0;
        appSettings().ConnFile = QStringLiteral("FILE NAME=/srv/shop.udl");
        QVERIFY(SaveSettings(SettingsConnection));
        // Wipe the values in memory, so that what the dialog shows must come from what
        // SaveSettings wrote.
        appSettings() = AppSettings();
        FakePrompter prompter;
        ConnectionDialog dialog(m_db, prompter, false, QStringLiteral("Ferrymark"));
        QVERIFY(dialog.m_useLinkFileButton->isChecked());
        QCOMPARE(dialog.m_linkFileEdit->text(), QStringLiteral("FILE NAME=/srv/shop.udl"));
        QVERIFY(dialog.m_linkFileEdit->isEnabled());
        QVERIFY(!dialog.m_connectionStringEdit->isEnabled());
        // Switching the radio button must swap which edit field is enabled; the two are never both
        // open for input.
        dialog.m_useConnectionStringButton->setChecked(true);
        QVERIFY(!dialog.m_linkFileEdit->isEnabled());
        QVERIFY(dialog.m_connectionStringEdit->isEnabled());
        QVERIFY(prompter.entries.isEmpty());
    }

    // With the default connection string the dialog shows the store in use,
    // so that connecting with it keeps that store.
    void defaultStringNamesCurrentStore()
    {
        FakePrompter prompter;
        ConnectionDialog dialog(m_db, prompter, false, QStringLiteral("Ferrymark"));
        const QString native = QDir::toNativeSeparators(DataFolder::databasePath());
        QVERIFY(dialog.m_connectionStringEdit->text().contains(QStringLiteral("Data Source=") + native));
        QVERIFY(dialog.m_currentStoreLabel->text().contains(native));
        dialog.m_useConnectionStringButton->setChecked(true);
        // No answer is queued for this click. The dialogs that get true as their third argument
        // have one queued before each click on connect.
        dialog.m_connectButton->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_db.databasePath(), DataFolder::databasePath());
    }

    void chooserSetsLinkReference()
    {
        FakePrompter prompter;
        ConnectionDialog dialog(m_db, prompter, false, QStringLiteral("Ferrymark"));
        dialog.m_linkFileEdit->setText(QStringLiteral("kept"));
        prompter.fileAnswers = {QString()}; // cancelled
        // A cancelled chooser returns an empty string, which must leave the typed text alone
        // instead of clearing the field or storing a bare prefix.
        dialog.chooseLinkFile();
        QCOMPARE(dialog.m_linkFileEdit->text(), QStringLiteral("kept"));
        prompter.fileAnswers = {QStringLiteral("/data/shop.udl")};
        dialog.chooseLinkFile();
        // The chooser returns a plain path and the dialog adds the prefix, so /data/shop.udl
        // becomes FILE NAME=/data/shop.udl.
        QCOMPARE(dialog.m_linkFileEdit->text(), QStringLiteral("FILE NAME=/data/shop.udl"));
    }

    void saveWritesConnectionSection()
    {
        FakePrompter prompter;
        ConnectionDialog dialog(m_db, prompter, false, QStringLiteral("Ferrymark"));
        dialog.m_useLinkFileButton->setChecked(true);
        dialog.m_linkFileEdit->setText(QStringLiteral("FILE NAME=x.udl"));
        dialog.saveSettings();
        QCOMPARE(prompter.entries.last().text, QStringLiteral("保存配置成功！"));
        // Reset first, so that the two comparisons below can only succeed with values read back by
        // LoadSettings.
        appSettings() = AppSettings();
        QVERIFY(LoadSettings(SettingsConnection));
        QCOMPARE(appSettings().ConnSelect, 0);
        QCOMPARE(appSettings().ConnFile, QStringLiteral("FILE NAME=x.udl"));
    }

    // Connecting to another database file: the question first, then the
    // connection moves there and that file gets the store's tables.
    void reconnectMovesConnection()
    {
        const QString other = m_dir->path() + QStringLiteral("/other.db");
        StoreFailure failure;
        QVERIFY2(CreateDatabaseFile(other, failure), qPrintable(failure.text()));
        FakePrompter prompter;
        ConnectionDialog dialog(m_db, prompter, true, QStringLiteral("Ferrymark"));
        dialog.m_useConnectionStringButton->setChecked(true);
        dialog.m_connectionStringEdit->setText(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + other);

        prompter.answers = {Prompter::Answer::No};
        dialog.m_connectButton->click();
        // A QDialog's result is Rejected (0) until it is accepted, so this shows that answering No
        // did not accept the dialog. The same dialog is then used for the second attempt.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(m_db.databasePath(), DataFolder::databasePath());

        prompter.answers = {Prompter::Answer::Yes};
        dialog.m_connectButton->click();
        QCOMPARE(prompter.entries.last().text, QStringLiteral("数据库连接成功，界面数据将重新打开！"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_db.databasePath(), other);
        // The six DataType rows show that the new file received its tables together with their
        // initial content, not just an open connection.
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM DataType")).toInt(), 6);
        // Nothing here calls saveSettings, so finding the string after a reset and a load shows
        // that a successful connect stores it by itself.
        appSettings() = AppSettings();
        QVERIFY(LoadSettings(SettingsConnection));
        QCOMPARE(appSettings().ConnString, dialog.m_connectionStringEdit->text());
    }

    // A database that fails to open (or lacks its tables and cannot get
    // them) leaves the working store in use, the main window's tree as it
    // was and the dialog open; the message says why and which store stays.
    void failedReconnectKeepsStore()
    {
        // The row must exist before MainWindow is built, so that its tree has one top-level item
        // that a failed switch could lose.
        m_db.exec(QStringLiteral("INSERT INTO Category(cName,pID,tID,isVisible) VALUES('女装',0,1,-1)"));
        FakePrompter prompter;
        MainWindow mainWindow(m_db, prompter);
        QVERIFY(!mainWindow.startupFailed());
        QCOMPARE(mainWindow.categoryTree()->topLevelItemCount(), 1);

        prompter.answers = {Prompter::Answer::Yes};
        // The timer must be set before trigger(), which returns only once the dialog has closed.
        // The lambda therefore runs inside the dialog's own event loop, where activeModalWidget()
        // finds it.
        QTimer::singleShot(0, this, [] {
            auto *dialog = qobject_cast<ConnectionDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->m_useConnectionStringButton->setChecked(true);
            dialog->m_connectionStringEdit->setText(QStringLiteral("Provider=x;Data Source=missing.mdb"));
            dialog->m_connectButton->click();
            // A failed connect leaves the dialog open, so the cancel click is what ends it and
            // lets trigger() return.
            QVERIFY(dialog->isVisible());
            dialog->m_cancelButton->click();
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
        });
        auto *settings = mainWindow.findChild<QAction *>(QStringLiteral("databaseSettingsAction"));
        QVERIFY(settings);
        settings->trigger();
        QCOMPARE(mainWindow.categoryTree()->topLevelItemCount(), 1);
        const QString text = prompter.entries.last().text;
        QVERIFY2(text.startsWith(QStringLiteral("数据库连接失败，原因: ")), qPrintable(text));
        // The message has to name the store that stays in use, not only the one that failed.
        QVERIFY(text.contains(QDir::toNativeSeparators(DataFolder::databasePath())));
        QVERIFY(text.endsWith(QStringLiteral("\r\n请重新配置！")));
        QCOMPARE(m_db.databasePath(), DataFolder::databasePath());
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM Category")).toInt(), 1);
    }

    // From the data folder to a PostgreSQL store and back, without a
    // restart: each switch reaches the other store's rows, and a server
    // store gets its tables (picture and description files included).
    void switchesToServerStoreAndBack()
    {
        if (TestServer::serverUrl().isEmpty())
            QSKIP("Needs FERRYMARK_TEST_POSTGRESQL (scripts/test starts a throwaway server and sets it).");
        // The scratch database lives until the test returns; the last switch below has moved m_db
        // back to the file by then.
        TestServer::ScratchDatabase server;
        QVERIFY2(!server.url().isEmpty(), qPrintable(server.error()));
        // This row tells the two stores apart: the file store has one category, while the new
        // server store must report none.
        m_db.exec(QStringLiteral("INSERT INTO Category(cName,pID,tID,isVisible) VALUES('女装',0,1,-1)"));
        // Keep the path now, because m_db will point at the server when the test needs it for the
        // way back.
        const QString fileStore = m_db.databasePath();
        FakePrompter prompter;
        ConnectionDialog dialog(m_db, prompter, true, QStringLiteral("Ferrymark"));
        dialog.m_useConnectionStringButton->setChecked(true);

        dialog.m_connectionStringEdit->setText(server.url());
        prompter.answers = {Prompter::Answer::Yes};
        dialog.m_connectButton->click();
        QCOMPARE(prompter.entries.last().text, QStringLiteral("数据库连接成功，界面数据将重新打开！"));
        QCOMPARE(m_db.engine(), DatabaseEngine::PostgreSQL);
        QCOMPARE(m_db.serverUrl(), server.url());
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM DataType")).toInt(), 6);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM Category")).toInt(), 0);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM \"StoredPicture\"")).toInt(), 0);

        // A failed switch keeps the server store.
        dialog.m_connectionStringEdit->setText(QStringLiteral("Provider=x;Data Source=missing.mdb"));
        prompter.answers = {Prompter::Answer::Yes};
        dialog.m_connectButton->click();
        QVERIFY(prompter.entries.last().text.startsWith(QStringLiteral("数据库连接失败，原因: ")));
        QCOMPARE(m_db.engine(), DatabaseEngine::PostgreSQL);
        // Running a query proves that the server connection still answers; the engine value alone
        // would not show that.
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM DataType")).toInt(), 6);

        dialog.m_connectionStringEdit->setText(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + fileStore);
        prompter.answers = {Prompter::Answer::Yes};
        dialog.m_connectButton->click();
        QCOMPARE(m_db.engine(), DatabaseEngine::SQLite);
        QCOMPARE(m_db.databasePath(), fileStore);
        // Reading the row planted at the start shows that m_db is back on the original file and
        // that its data survived both switches.
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT cName FROM Category")).toString(), QStringLiteral("女装"));
    }

private:
    // Declared before m_db so that it is destroyed after it: members go in reverse order, and the
    // data folder is this directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    Database m_db;
};

QTEST_MAIN(TestSetDb)
#include "tst_setdb.moc"

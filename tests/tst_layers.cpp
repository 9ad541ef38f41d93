/*
 * Searches the source files of a layer's folder for include lines that its rule forbids. Each data
 * row pairs a folder with a regular expression, and the test walks that folder under the source
 * tree and runs the expression over the text of each header and source file. Matches are gathered
 * as path and line, so one run reports them together instead of stopping at the first.
 */
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The folder is the layer: core/ includes core/ only and no widget header,
// cli/ never includes gui/, and nothing includes app/. A file that breaks the
// rule is named with the offending line.
class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    void includesPointDown_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("forbidden");

        // The %1 takes the forbidden folders as alternatives: "gui|app" gives a pattern that
        // matches an include whose quoted path starts with gui/ or app/.
        const QString projectIncludes = QStringLiteral("^\\s*#\\s*include\\s*\"(%1)/");
        // Qt's widget module and the widget classes a core file might reach for.
        const QString widgetHeaders = QStringLiteral(
            "^\\s*#\\s*include\\s*<(QtWidgets/|QtGui/|QWidget|QDialog|QMainWindow|QMessageBox|QFileDialog|"
            "QApplication|QAction|QTreeWidget|QComboBox|QLabel|QPushButton|QLineEdit|QTableView|QProgressBar)");

        QTest::newRow("core includes no window or command-line code")
            << QStringLiteral("core") << projectIncludes.arg(QStringLiteral("gui|cli|app"));
        QTest::newRow("core includes no widget header")
            << QStringLiteral("core") << widgetHeaders;
        QTest::newRow("command line includes no window code")
            << QStringLiteral("cli") << projectIncludes.arg(QStringLiteral("gui|app"));
        QTest::newRow("windows include no command-line code")
            << QStringLiteral("gui") << projectIncludes.arg(QStringLiteral("cli|app"));
    }

    void includesPointDown()
    {
        QFETCH(QString, folder);
        QFETCH(QString, forbidden);
        // MultilineOption lets ^ match after each line break; without it only the start of the
        // file could match.
        const QRegularExpression rule(forbidden, QRegularExpression::MultilineOption);
        QVERIFY(rule.isValid());

        const QString root = QStringLiteral(FERRYMARK_SOURCE_TREE "/") + folder;
        QVERIFY2(QFileInfo(root).isDir(), qPrintable(root));
        QStringList offences;
        int filesRead = 0;
        QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QString text = QString::fromUtf8(file.readAll());
            ++filesRead;
            auto matches = rule.globalMatch(text);
            while (matches.hasNext()) {
                const auto match = matches.next();
                const int line = int(text.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
                offences << QStringLiteral("%1:%2").arg(path).arg(line);
            }
        }
        // A folder with no matching files would yield no offences and pass, so at least one file
        // must have been read.
        QVERIFY2(filesRead > 0, qPrintable(root));
        QVERIFY2(offences.isEmpty(), qPrintable(offences.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"

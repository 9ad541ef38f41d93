/*
 * Builds the main window, whose central label shows the database path in the platform's separator
 * style.
 */
#include "shell/Main.h"

#include "store/DataModule.h"

#include <QDir>
#include <QLabel>

TMainFrm::TMainFrm(TDm &dm, QWidget *parent)
    : QMainWindow(parent), m_dm(dm)
{
    setWindowTitle(QStringLiteral("Ferrymark V2.07.1"));
    setCentralWidget(new QLabel(QDir::toNativeSeparators(m_dm.databasePath()), this));
    resize(1000, 700);
}

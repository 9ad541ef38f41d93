#pragma once

#include <QDialog>

class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class Database;

// The database connection settings: a data-link file or a connection string,
// kept in the settings file's ConnSet section, and the connect routine that
// re-aims the running program's connection.
class ConnectionDialog : public QDialog
{
    Q_OBJECT
    friend class TestSetDb;

public:
    // reconnect: opened from the running main window, whose data the
    // connection change replaces. caption: the caption of its message boxes.
    ConnectionDialog(Database &db, Prompter &prompter, bool reconnect, const QString &caption,
                     QWidget *parent = nullptr);

public slots:
    // "&S保存配置": writes the choice to the settings file and says so.
    void saveSettings();
    // "&O连接": tries the chosen database on a connection of its own, adds
    // the tables it lacks, and only then aims the program's connection at it
    // and closes with OK. A failure keeps the working store and the dialog
    // open, and says why.
    void connectDatabase();
    // The "…" buttons: a data-link file, or a database file that the
    // connection string is built around.
    void chooseLinkFile();
    void chooseDatabaseFile();

private:
    void loadSettings();
    // Enables the boxes of the chosen source.
    void updateSourceControls();
    // Takes the controls into the settings and writes the ConnSet section.
    bool storeSettings();
    // Moves the program's connection to the database the text names; false
    // with the reason, the working store kept.
    bool switchStore(const QString &connection, QString &errorText);

    QLabel *m_currentStoreLabel;
    QRadioButton *m_useLinkFileButton;
    QLineEdit *m_linkFileEdit;
    QToolButton *m_chooseLinkFileButton;
    QRadioButton *m_useConnectionStringButton;
    QLineEdit *m_connectionStringEdit;
    QToolButton *m_chooseDatabaseFileButton;
    QLineEdit *m_passwordEdit; // never saved
    QPushButton *m_saveButton;
    QPushButton *m_connectButton;
    QPushButton *m_cancelButton;

    Database &m_db;
    Prompter &m_prompter;
    bool m_reconnect;
    QString m_caption;
};

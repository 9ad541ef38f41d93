#pragma once

#include <QDialog>

class Prompter;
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
public:
    // reconnect: opened from the running main window, whose data the
    // connection change replaces. caption: the caption of its message boxes.
    ConnectionDialog(Database &dm, Prompter &prompter, bool reconnect, const QString &caption,
              QWidget *parent = nullptr);

    QRadioButton *rbConnFile;
    QLineEdit *btnConnFile;
    QToolButton *btnConnFileChoose;
    QRadioButton *rbConnStr;
    QLineEdit *btnConnStr;
    QToolButton *btnConnStrChoose;
    QPushButton *cxButton1; // "&S保存配置"
    QPushButton *cxButton2; // "&O连接"
    QPushButton *cxButton3; // "&C取消"

    void FormCreate();
    void rbConnClick();
    void cxButtonEdit1PropertiesButtonClick();
    void cxButtonEdit2PropertiesButtonClick();
    void cxButton1Click();
    void RzButton1Click();
    // Takes the controls into the settings and writes the ConnSet section.
    bool SaveConfig();

signals:
    // The connect routine failed while the main window showed the old
    // database's data: its category tree must be emptied.
    void connectionLost();

private:
    Database &m_dm;
    Prompter &m_prompter;
    bool m_reconnect;
    QString m_caption;
};

class MainWindow;

// Opens the dialog from the main window's database command: reconnect mode,
// the tree emptied when the connection is lost. True when it closed with OK.
bool RunSetDbWindow(MainWindow &mainFrm);
// Makes the main window's database command open this dialog.
void InstallSetDbWindow();

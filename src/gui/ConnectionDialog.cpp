#include "gui/ConnectionDialog.h"

#include "core/settings/AppSettings.h"
#include "core/store/ConnectionString.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/util/DataFolder.h"
#include "core/util/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kFileNamePrefix = QStringLiteral("FILE NAME=");

QString saveFailedText()
{
    return QCoreApplication::translate("ConnectionDialog", "将参数写入配置文件失败，请重试，仍有问题请联系软件开发商！");
}

// The folder a chooser starts in: the folder of the path the text names, else
// the data folder.
QString startFolderOf(const QString &path)
{
    if (!path.isEmpty()) {
        const QFileInfo info(DataFolder::resolve(path));
        if (info.dir().exists())
            return info.dir().absolutePath();
    }
    return DataFolder::path();
}

// The connection string naming a database file.
QString ConnectionStringOfFile(const QString &path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + QDir::toNativeSeparators(path)
        + QStringLiteral(";Persist Security Info=False");
}

// The store a connection is aimed at, as the user reads it: the database
// file, or the postgresql:// text of a server store (never a password).
QString storeTextOf(const Database &db)
{
    if (!db.serverUrl().isEmpty())
        return db.serverUrl();
    return QDir::toNativeSeparators(db.databasePath());
}

// The connection text that keeps the store in use.
QString connectionTextOf(const Database &db)
{
    if (!db.serverUrl().isEmpty())
        return db.serverUrl();
    return ConnectionStringOfFile(db.databasePath());
}

QToolButton *ellipsisButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(QStringLiteral("…"));
    return button;
}

} // namespace

ConnectionDialog::ConnectionDialog(Database &db, Prompter &prompter, bool reconnect, const QString &caption,
                                   QWidget *parent)
    : QDialog(parent),
      m_db(db),
      m_prompter(prompter),
      m_reconnect(reconnect),
      m_caption(caption)
{
    setObjectName(QStringLiteral("connectionDialog"));
    setWindowTitle(tr("数据库配置"));

    auto *group = new QGroupBox(tr("请选择数据库连接源"), this);
    m_useLinkFileButton = new QRadioButton(tr("使用数据链接文件"), group);
    m_useLinkFileButton->setObjectName(QStringLiteral("useLinkFileButton"));
    m_linkFileEdit = new QLineEdit(group);
    m_linkFileEdit->setObjectName(QStringLiteral("linkFileEdit"));
    m_chooseLinkFileButton = ellipsisButton(group);
    m_chooseLinkFileButton->setToolTip(tr("选择数据链接文件 (*.udl)"));
    m_useConnectionStringButton = new QRadioButton(tr("使用连接字符串"), group);
    m_useConnectionStringButton->setObjectName(QStringLiteral("useConnectionStringButton"));
    m_connectionStringEdit = new QLineEdit(group);
    m_connectionStringEdit->setObjectName(QStringLiteral("connectionStringEdit"));
    m_chooseDatabaseFileButton = ellipsisButton(group);
    m_chooseDatabaseFileButton->setToolTip(tr("选择数据库文件，生成连接字符串"));

    auto *grid = new QGridLayout(group);
    grid->addWidget(m_useLinkFileButton, 0, 0, 1, 2);
    grid->addWidget(m_linkFileEdit, 1, 0);
    grid->addWidget(m_chooseLinkFileButton, 1, 1);
    grid->addWidget(m_useConnectionStringButton, 2, 0, 1, 2);
    grid->addWidget(m_connectionStringEdit, 3, 0);
    grid->addWidget(m_chooseDatabaseFileButton, 3, 1);
    // A PostgreSQL server may want a password: typed here it serves the
    // connection being made and is never saved.
    m_passwordEdit = new QLineEdit(group);
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setPlaceholderText(tr("PostgreSQL 密码（只用于这次连接，不保存；可留空而用 ~/.pgpass）"));
    grid->addWidget(m_passwordEdit, 4, 0, 1, 2);
    m_connectionStringEdit->setPlaceholderText(
        tr("Provider=...;Data Source=数据库文件  或  postgresql://用户@主机[:端口]/数据库名"));

    m_saveButton = new QPushButton(tr("&S保存配置"), this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_connectButton = new QPushButton(tr("&O连接"), this);
    m_connectButton->setObjectName(QStringLiteral("connectButton"));
    m_cancelButton = new QPushButton(tr("&C取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton *button : {m_saveButton, m_connectButton, m_cancelButton})
        button->setAutoDefault(false);

    m_currentStoreLabel = new QLabel(this);
    m_currentStoreLabel->setObjectName(QStringLiteral("currentStoreLabel"));
    m_currentStoreLabel->setTextFormat(Qt::PlainText);
    m_currentStoreLabel->setWordWrap(true);
    m_currentStoreLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_currentStoreLabel->setText(tr("当前数据库：") + (m_db.isOpen() ? storeTextOf(m_db) : tr("（未打开）")));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_connectButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_currentStoreLabel);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(560, sizeHint().height());

    connect(m_useLinkFileButton, &QRadioButton::toggled, this, [this] { updateSourceControls(); });
    connect(m_useConnectionStringButton, &QRadioButton::toggled, this, [this] { updateSourceControls(); });
    connect(m_chooseLinkFileButton, &QToolButton::clicked, this, &ConnectionDialog::chooseLinkFile);
    connect(m_chooseDatabaseFileButton, &QToolButton::clicked, this, &ConnectionDialog::chooseDatabaseFile);
    connect(m_saveButton, &QPushButton::clicked, this, &ConnectionDialog::saveSettings);
    // "&O连接" runs the whole connect routine and closes only through it.
    connect(m_connectButton, &QPushButton::clicked, this, &ConnectionDialog::connectDatabase);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    loadSettings();
}

void ConnectionDialog::loadSettings()
{
    QString errorText;
    const bool loaded = LoadSettings(SettingsConnection, errorText);
    const AppSettings &settings = appSettings();
    m_linkFileEdit->setText(settings.ConnFile);
    // The default names no store of ours: the current store's file stands in
    // for it, so "&O连接" with the default keeps the store in use.
    if ((settings.ConnString.isEmpty() || settings.ConnString == AppSettings().ConnString) && m_db.isOpen())
        m_connectionStringEdit->setText(connectionTextOf(m_db));
    else
        m_connectionStringEdit->setText(settings.ConnString);
    if (settings.ConnSelect != 0)
        m_useConnectionStringButton->setChecked(true);
    else
        m_useLinkFileButton->setChecked(true);
    updateSourceControls();
    if (!loaded)
        m_prompter.error(m_caption, tr("初始化参数失败，请重试，仍有问题请联系软件开发商！"));
}

void ConnectionDialog::updateSourceControls()
{
    const bool useFile = m_useLinkFileButton->isChecked();
    m_linkFileEdit->setEnabled(useFile);
    m_chooseLinkFileButton->setEnabled(useFile);
    m_connectionStringEdit->setEnabled(!useFile);
    m_chooseDatabaseFileButton->setEnabled(!useFile);
    m_passwordEdit->setEnabled(!useFile);
}

void ConnectionDialog::chooseLinkFile()
{
    QString current = m_linkFileEdit->text().trimmed();
    if (current.startsWith(kFileNamePrefix, Qt::CaseInsensitive))
        current = current.mid(kFileNamePrefix.size());
    const QString chosen = m_prompter.openFileName(tr("选择数据链接文件"), startFolderOf(current),
                                                   tr("数据链接文件 (*.udl)"));
    if (!chosen.isEmpty())
        m_linkFileEdit->setText(kFileNamePrefix + QDir::toNativeSeparators(chosen));
}

void ConnectionDialog::chooseDatabaseFile()
{
    // Here the "data link" is simply the database file: choosing one builds
    // the connection string around it.
    // A string that names no file yet starts the dialog in the data folder.
    QString current;
    QString noFileNamed;
    DatabasePathOfConnectionString(m_connectionStringEdit->text(), current, noFileNamed);
    const QString chosen = m_prompter.openFileName(
        tr("选择数据库文件"), startFolderOf(current),
        tr("数据库文件 (*.mdb *.db *.sqlite);;所有文件 (*)"));
    if (!chosen.isEmpty())
        m_connectionStringEdit->setText(ConnectionStringOfFile(chosen));
}

bool ConnectionDialog::storeSettings()
{
    AppSettings &settings = appSettings();
    settings.ConnFile = m_linkFileEdit->text();
    settings.ConnString = m_connectionStringEdit->text();
    settings.ConnSelect = m_useLinkFileButton->isChecked() ? 0 : 1;
    return SaveSettings(SettingsConnection);
}

void ConnectionDialog::saveSettings()
{
    if (storeSettings())
        m_prompter.information(m_caption, tr("保存配置成功！"));
    else
        m_prompter.error(m_caption, saveFailedText());
}

bool ConnectionDialog::switchStore(const QString &connection, QString &errorText)
{
    // The new store is tried on a connection of its own: the working one
    // stays open until the new one has opened and holds the store's tables
    // (a database made elsewhere gets the ones it lacks, as at start-up).
    const QString password = m_passwordEdit->isEnabled() ? m_passwordEdit->text() : QString();
    Database candidate;
    if (!TestConnection(candidate, connection, errorText, password))
        return false;
    StoreFailure failure;
    if (!CreateMissingTables(candidate, StoreTableNames(), failure)) {
        errorText = failure.text();
        return false;
    }
    // The tried connection becomes the working one: nothing can fail any
    // more, and a server that wanted a typed password is not asked again.
    m_db.takeOver(candidate);
    return true;
}

void ConnectionDialog::connectDatabase()
{
    if (m_reconnect
        && !m_prompter.askYesNo(Prompter::Icon::Question, m_caption,
                                tr("重新连接将会刷新主界面数据，是否继续？")))
        return;
    const QString connection = m_useConnectionStringButton->isChecked() ? m_connectionStringEdit->text() : m_linkFileEdit->text();
    QString errorText;
    if (switchStore(connection, errorText)) {
        m_prompter.information(m_caption, m_reconnect ? tr("数据库连接成功，界面数据将重新打开！")
                                                      : tr("数据库连接成功，欢迎使用！"));
        if (!storeSettings())
            m_prompter.error(m_caption, saveFailedText());
        accept();
        return;
    }
    if (m_db.isOpen()) {
        m_prompter.information(m_caption, tr("数据库连接失败，原因: %1\r\n当前数据库保持不变：%2\r\n请重新配置！")
                                              .arg(errorText, storeTextOf(m_db)));
    } else {
        m_prompter.information(m_caption, tr("数据库连接失败，原因: %1\r\n请重新配置！").arg(errorText));
    }
}

#include "gui/ConnectionDialog.h"

#include "core/settings/AppSettings.h"
#include "gui/MainWindow.h"
#include "gui/CategoryTree.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/util/DataFolder.h"
#include "core/util/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kFileNamePrefix = QStringLiteral("FILE NAME=");

QString saveFailedText()
{
    return QStringLiteral("将参数写入配置文件失败，请重试，仍有问题请联系软件开发商！");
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

QToolButton *ellipsisButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(QStringLiteral("…"));
    return button;
}

} // namespace

ConnectionDialog::ConnectionDialog(Database &dm, Prompter &prompter, bool reconnect, const QString &caption,
                     QWidget *parent)
    : QDialog(parent),
      m_dm(dm),
      m_prompter(prompter),
      m_reconnect(reconnect),
      m_caption(caption)
{
    setObjectName(QStringLiteral("SetDBFrm"));
    setWindowTitle(QStringLiteral("数据库配置"));

    auto *group = new QGroupBox(QStringLiteral("请选择数据库连接源"), this);
    rbConnFile = new QRadioButton(QStringLiteral("使用数据链接文件"), group);
    rbConnFile->setObjectName(QStringLiteral("rbConnFile"));
    btnConnFile = new QLineEdit(group);
    btnConnFile->setObjectName(QStringLiteral("btnConnFile"));
    btnConnFileChoose = ellipsisButton(group);
    btnConnFileChoose->setToolTip(QStringLiteral("选择数据链接文件 (*.udl)"));
    rbConnStr = new QRadioButton(QStringLiteral("使用连接字符串"), group);
    rbConnStr->setObjectName(QStringLiteral("rbConnStr"));
    btnConnStr = new QLineEdit(group);
    btnConnStr->setObjectName(QStringLiteral("btnConnStr"));
    btnConnStrChoose = ellipsisButton(group);
    btnConnStrChoose->setToolTip(QStringLiteral("选择数据库文件，生成连接字符串"));

    auto *grid = new QGridLayout(group);
    grid->addWidget(rbConnFile, 0, 0, 1, 2);
    grid->addWidget(btnConnFile, 1, 0);
    grid->addWidget(btnConnFileChoose, 1, 1);
    grid->addWidget(rbConnStr, 2, 0, 1, 2);
    grid->addWidget(btnConnStr, 3, 0);
    grid->addWidget(btnConnStrChoose, 3, 1);

    cxButton1 = new QPushButton(QStringLiteral("&S保存配置"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton2 = new QPushButton(QStringLiteral("&O连接"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton3 = new QPushButton(QStringLiteral("&C取消"), this);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    for (QPushButton *button : {cxButton1, cxButton2, cxButton3})
        button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    buttons->addWidget(cxButton3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(560, sizeHint().height());

    connect(rbConnFile, &QRadioButton::toggled, this, [this] { rbConnClick(); });
    connect(rbConnStr, &QRadioButton::toggled, this, [this] { rbConnClick(); });
    connect(btnConnFileChoose, &QToolButton::clicked, this, [this] { cxButtonEdit1PropertiesButtonClick(); });
    connect(btnConnStrChoose, &QToolButton::clicked, this, [this] { cxButtonEdit2PropertiesButtonClick(); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    // "&O连接" runs the whole connect routine and closes only through it.
    connect(cxButton2, &QPushButton::clicked, this, [this] { RzButton1Click(); });
    connect(cxButton3, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void ConnectionDialog::FormCreate()
{
    QString errorText;
    const bool loaded = LoadSettings(SettingsConnection, errorText);
    const AppSettings &settings = appSettings();
    btnConnFile->setText(settings.ConnFile);
    btnConnStr->setText(settings.ConnString);
    if (settings.ConnSelect != 0)
        rbConnStr->setChecked(true);
    else
        rbConnFile->setChecked(true);
    rbConnClick();
    if (!loaded)
        m_prompter.error(m_caption, QStringLiteral("初始化参数失败，请重试，仍有问题请联系软件开发商！"));
}

void ConnectionDialog::rbConnClick()
{
    const bool useFile = rbConnFile->isChecked();
    btnConnFile->setEnabled(useFile);
    btnConnFileChoose->setEnabled(useFile);
    btnConnStr->setEnabled(!useFile);
    btnConnStrChoose->setEnabled(!useFile);
}

void ConnectionDialog::cxButtonEdit1PropertiesButtonClick()
{
    QString current = btnConnFile->text().trimmed();
    if (current.startsWith(kFileNamePrefix, Qt::CaseInsensitive))
        current = current.mid(kFileNamePrefix.size());
    const QString chosen = m_prompter.openFileName(QStringLiteral("选择数据链接文件"), startFolderOf(current),
                                                   QStringLiteral("数据链接文件 (*.udl)"));
    if (!chosen.isEmpty())
        btnConnFile->setText(kFileNamePrefix + QDir::toNativeSeparators(chosen));
}

void ConnectionDialog::cxButtonEdit2PropertiesButtonClick()
{
    // Here the "data link" is simply the database file: choosing one builds
    // the connection string around it.
    QString ignored;
    const QString current = DatabasePathOfConnectionString(btnConnStr->text(), ignored);
    const QString chosen = m_prompter.openFileName(
        QStringLiteral("选择数据库文件"), startFolderOf(current),
        QStringLiteral("数据库文件 (*.mdb *.db *.sqlite);;所有文件 (*)"));
    if (!chosen.isEmpty()) {
        btnConnStr->setText(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                            + QDir::toNativeSeparators(chosen)
                            + QStringLiteral(";Persist Security Info=False"));
    }
}

bool ConnectionDialog::SaveConfig()
{
    AppSettings &settings = appSettings();
    settings.ConnFile = btnConnFile->text();
    settings.ConnString = btnConnStr->text();
    settings.ConnSelect = rbConnFile->isChecked() ? 0 : 1;
    return SaveSettings(SettingsConnection);
}

void ConnectionDialog::cxButton1Click()
{
    if (SaveConfig())
        m_prompter.information(m_caption, QStringLiteral("保存配置成功！"));
    else
        m_prompter.error(m_caption, saveFailedText());
}

void ConnectionDialog::RzButton1Click()
{
    if (m_reconnect
        && !m_prompter.askYesNo(Prompter::Icon::Question, m_caption,
                                QStringLiteral("重新连接将会刷新主界面数据，是否继续？")))
        return;
    const QString connection = rbConnStr->isChecked() ? btnConnStr->text() : btnConnFile->text();
    QString errorText;
    if (TestConnection(m_dm, connection, errorText)) {
        // A database made elsewhere gets the tables it lacks, as at start-up.
        QStringList names;
        if (ListStoreTables(names, errorText) && CreateMissingTables(m_dm, names, errorText)) {
            m_prompter.information(m_caption, m_reconnect ? QStringLiteral("数据库连接成功，界面数据将重新打开！")
                                                          : QStringLiteral("数据库连接成功，欢迎使用！"));
            if (!SaveConfig())
                m_prompter.error(m_caption, saveFailedText());
            accept();
            return;
        }
        m_dm.close();
    }
    if (m_reconnect)
        emit connectionLost();
    m_prompter.information(m_caption, QStringLiteral("数据库连接失败，原因: ") + errorText
                                          + QStringLiteral("\r\n") + QStringLiteral("请重新配置！"));
}

bool RunSetDbWindow(MainWindow &mainFrm)
{
    ConnectionDialog dialog(mainFrm.dm(), mainFrm.prompter(), true, mainFrm.windowTitle(), &mainFrm);
    QObject::connect(&dialog, &ConnectionDialog::connectionLost, &mainFrm,
                     [&mainFrm] { ReloadCategoryTree(mainFrm.tvwCat, mainFrm.treeReady()); });
    return dialog.exec() == QDialog::Accepted;
}

void InstallSetDbWindow()
{
    MainWindow::setSetDbWindowOpener(RunSetDbWindow);
}

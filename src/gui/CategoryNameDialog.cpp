/*
 * Asks for a category name and closes with OK only when it is not blank. The caller may fill the
 * boxes with setCategory, runs the dialog and then reads categoryName; the same trimmed text is
 * used for the check and the result, so an accepted name is never empty.
 */
#include "gui/CategoryNameDialog.h"

#include "core/util/Prompter.h"
#include "gui/AppStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CategoryNameDialog::CategoryNameDialog(Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("categoryNameDialog"));
    setWindowTitle(tr("添加分类"));
    setModal(true);
    setFont(SongFont(14));

    auto *nameLabel = new QLabel(tr("分类名称:"), this);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_nameEdit->setMinimumWidth(545);
    auto *importPathLabel = new QLabel(tr("导入路径:"), this);
    m_importPathEdit = new QLineEdit(this);
    m_importPathEdit->setObjectName(QStringLiteral("importPathEdit"));
    m_importPathEdit->setReadOnly(true);
    m_okButton = new QPushButton(tr("&Q确定"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(tr("&C取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto *grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(importPathLabel, 1, 0);
    grid->addWidget(m_importPathEdit, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(634, 117);

    // OK goes through acceptName and not straight to accept, since the blank check sits there. As
    // the default button it also answers the Enter key.
    connect(m_okButton, &QPushButton::clicked, this, &CategoryNameDialog::acceptName);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void CategoryNameDialog::setCategory(const QString &name, const QString &importPath)
{
    m_nameEdit->setText(name);
    m_importPathEdit->setText(importPath);
}

QString CategoryNameDialog::categoryName() const
{
    return m_nameEdit->text().trimmed();
}

void CategoryNameDialog::acceptName()
{
    // The name is tested after trimming, so "   " is refused like an empty box. The focus returns
    // to the name box and the dialog stays open with its contents.
    if (categoryName().isEmpty()) {
        m_prompter.information(windowTitle(), tr("分类名称不能为空..."));
        m_nameEdit->setFocus();
        return;
    }
    accept();
}

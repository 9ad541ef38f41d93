#include "gui/CategoryNameDialog.h"

#include "gui/AppStyle.h"
#include "core/util/Prompter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CategoryNameDialog::CategoryNameDialog(Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("EditCatFrm"));
    setWindowTitle(QStringLiteral("添加分类"));
    setModal(true);
    setFont(SongFont(14));

    cxLabel1 = new QLabel(QStringLiteral("分类名称:"), this);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMinimumWidth(545);
    cxLabel2 = new QLabel(QStringLiteral("导入路径:"), this);
    edtUrl = new QLineEdit(this);
    edtUrl->setObjectName(QStringLiteral("edtUrl"));
    edtUrl->setReadOnly(true);
    cxButton1 = new QPushButton(QStringLiteral("&Q确定"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setDefault(true);
    cxButton2 = new QPushButton(QStringLiteral("&C取消"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));

    auto *grid = new QGridLayout;
    grid->addWidget(cxLabel1, 0, 0);
    grid->addWidget(edtName, 0, 1);
    grid->addWidget(cxLabel2, 1, 0);
    grid->addWidget(edtUrl, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(634, 117);

    connect(cxButton1, &QPushButton::clicked, this, &CategoryNameDialog::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &CategoryNameDialog::cxButton2Click);
}

QString CategoryNameDialog::categoryName() const
{
    return edtName->text().trimmed();
}

void CategoryNameDialog::cxButton1Click()
{
    if (categoryName().isEmpty()) {
        m_prompter.information(windowTitle(), QStringLiteral("分类名称不能为空..."));
        edtName->setFocus();
        return;
    }
    accept();
}

void CategoryNameDialog::cxButton2Click()
{
    reject();
}

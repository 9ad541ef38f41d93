#include "gui/export/ExistingFileDialog.h"

#include "gui/ProgressWidgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

ExistingFileDialog::ExistingFileDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      cxImage1(new QLabel(this)),
      cxMemo1(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("MyMessageDlgFrm"));
    setWindowTitle(QStringLiteral("导出数据选项"));
    setFont(TransferWindowFont());
    setModal(true);

    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    cxImage1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    cxImage1->setFixedWidth(64);

    cxMemo1->setObjectName(QStringLiteral("cxMemo1"));
    cxMemo1->setReadOnly(true);
    cxMemo1->setFrameShape(QFrame::NoFrame);
    cxMemo1->setFocusPolicy(Qt::NoFocus);
    cxMemo1->viewport()->setAutoFillBackground(false);

    struct Answer
    {
        QPushButton **button;
        const char *name;
        QString caption;
        int choice;
    };
    const Answer answers[] = {
        {&cxButton1, "cxButton1", QStringLiteral("覆盖(&F)"), ChoiceOverwrite},
        {&cxButton2, "cxButton2", QStringLiteral("全部覆盖(&G)"), ChoiceOverwriteAll},
        {&cxButton3, "cxButton3", QStringLiteral("合并(&M)"), ChoiceMerge},
        {&cxButton4, "cxButton4", QStringLiteral("全部合并(&E)"), ChoiceMergeAll},
        {&cxButton5, "cxButton5", QStringLiteral("忽略(&I)"), ChoiceIgnore},
        {&cxButton6, "cxButton6", QStringLiteral("全部忽略(&N)"), ChoiceIgnoreAll},
        {&cxButton7, "cxButton7", QStringLiteral("取消(&C)"), ChoiceCancel},
    };
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (const Answer &answer : answers) {
        auto *button = new QPushButton(answer.caption, this);
        button->setObjectName(QLatin1String(answer.name));
        button->setAutoDefault(false);
        const int choice = answer.choice;
        connect(button, &QPushButton::clicked, this, [this, choice] { choose(choice); });
        buttons->addWidget(button);
        *answer.button = button;
    }

    auto *top = new QHBoxLayout;
    top->addWidget(cxImage1);
    top->addWidget(cxMemo1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    // 576 by 171 holds the question in the Windows font; with the fonts here
    // the last line would scroll out of sight, so the window grows to fit.
    setMinimumSize(576, 171);
    resize(576, 250);
}

QString ExistingFileDialog::QuestionText(const QString &filePath)
{
    return QStringLiteral("将要导出的文件：\r\n") + filePath + QStringLiteral("\r\n\r\n")
        + QStringLiteral("已经存在，导出时是否重写、合并还是忽略该文件？") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("选择“全部”将对所有已存在的文件执行同样的操作。") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("导出之前，建议将已存在的文件转移到其它位置或者重命名文件。");
}

int ExistingFileDialog::Ask(const QString &filePath, QWidget *parent)
{
    ExistingFileDialog dialog(parent);
    QString shown = QuestionText(filePath);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    dialog.cxMemo1->setPlainText(shown);
    dialog.exec();
    return dialog.choice();
}

void ExistingFileDialog::choose(int choice)
{
    m_choice = choice;
    accept();
}

void ExistingFileDialog::reject()
{
    // The close box and Esc stop the export, as "取消" does.
    m_choice = ChoiceCancel;
    QDialog::reject();
}

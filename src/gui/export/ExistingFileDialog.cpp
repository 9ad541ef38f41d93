/*
 * Shows the question about an existing target file above a row of answer buttons and hands back
 * the pressed one as an ExistingFileChoice. Each button leads to choose(), which stores its value
 * and ends the dialog; the close box and Esc go through reject(), which stores ChoiceCancel. Ask()
 * runs the whole course on a local dialog and reads choice() after exec() returns.
 */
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
      m_icon(new QLabel(this)),
      m_question(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("ExistingFileDialog"));
    setWindowTitle(tr("导出数据选项"));
    setFont(TransferWindowFont());
    setModal(true);

    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    m_icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_icon->setFixedWidth(64);

    m_question->setObjectName(QStringLiteral("question"));
    m_question->setReadOnly(true);
    m_question->setFrameShape(QFrame::NoFrame);
    // Without focus the read-only text is no Tab stop, so the keyboard moves among the buttons
    // alone.
    m_question->setFocusPolicy(Qt::NoFocus);
    m_question->viewport()->setAutoFillBackground(false);

    struct Answer
    {
        const char *name;
        QString caption;
        ExistingFileChoice choice;
    };
    const Answer answers[] = {
        {"overwriteButton", tr("覆盖(&F)"), ChoiceOverwrite},
        {"overwriteAllButton", tr("全部覆盖(&G)"), ChoiceOverwriteAll},
        {"mergeButton", tr("合并(&M)"), ChoiceMerge},
        {"mergeAllButton", tr("全部合并(&E)"), ChoiceMergeAll},
        {"ignoreButton", tr("忽略(&I)"), ChoiceIgnore},
        {"ignoreAllButton", tr("全部忽略(&N)"), ChoiceIgnoreAll},
        {"cancelButton", tr("取消(&C)"), ChoiceCancel},
    };
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (const Answer &answer : answers) {
        auto *button = new QPushButton(answer.caption, this);
        button->setObjectName(QLatin1String(answer.name));
        // With no automatic default button, Enter does not pick an answer such as overwriting by
        // accident.
        button->setAutoDefault(false);
        // Copied out because the lambda outlives the answers array, which is gone when the
        // constructor returns.
        const ExistingFileChoice choice = answer.choice;
        connect(button, &QPushButton::clicked, this, [this, choice] { choose(choice); });
        buttons->addWidget(button);
    }

    auto *top = new QHBoxLayout;
    top->addWidget(m_icon);
    top->addWidget(m_question, 1);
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
    // arg() runs once and does not scan the inserted path again, so a path that itself holds %1 is
    // shown as it is.
    return tr("将要导出的文件：\r\n%1\r\n\r\n"
              "已经存在，导出时是否重写、合并还是忽略该文件？\r\n\r\n"
              "选择“全部”将对所有已存在的文件执行同样的操作。\r\n\r\n"
              "导出之前，建议将已存在的文件转移到其它位置或者重命名文件。")
        .arg(filePath);
}

ExistingFileChoice ExistingFileDialog::Ask(const QString &filePath, QWidget *parent)
{
    ExistingFileDialog dialog(parent);
    dialog.setFilePath(filePath);
    // The result of exec() does not tell the answer: choose() accepts the dialog for the 取消 button
    // too. The answer is read from choice().
    dialog.exec();
    return dialog.choice();
}

void ExistingFileDialog::setFilePath(const QString &filePath)
{
    QString shown = QuestionText(filePath);
    // The edit gets plain line feeds, so shownText() differs from QuestionText() in its line ends.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_question->setPlainText(shown);
}

QString ExistingFileDialog::shownText() const
{
    return m_question->toPlainText();
}

void ExistingFileDialog::choose(ExistingFileChoice choice)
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

#pragma once

#include "core/util/Prompter.h"

#include <QList>
#include <QStringList>

// A Prompter for tests: records every box, dialog and opened address, and
// answers questions and dialogs from a plan. A question without a planned
// answer is answered No and counted as unplanned, so a test that forgot one
// fails instead of waiting on a window.
class FakePrompter : public Prompter
{
public:
    struct Entry
    {
        QString kind; // "message", "question", "question3", "open", "save", "folder", "url"
        Icon icon = Icon::Information;
        QString caption;
        QString text;
    };

    QList<Entry> entries;
    QList<Answer> answers;   // for questions, in order
    QStringList fileAnswers; // for file and folder dialogs, in order
    int unplanned = 0;

    void message(Icon icon, const QString &caption, const QString &text) override
    {
        entries.append({QStringLiteral("message"), icon, caption, text});
    }
    Answer question(Icon icon, const QString &caption, const QString &text) override
    {
        entries.append({QStringLiteral("question"), icon, caption, text});
        if (answers.isEmpty()) {
            ++unplanned;
            return Answer::No;
        }
        return answers.takeFirst();
    }
    // Yes/No/Cancel: recorded as "question3"; unplanned ones answer Cancel.
    Answer questionYesNoCancel(Icon icon, const QString &caption, const QString &text) override
    {
        entries.append({QStringLiteral("question3"), icon, caption, text});
        if (answers.isEmpty()) {
            ++unplanned;
            return Answer::Cancel;
        }
        return answers.takeFirst();
    }
    QString openFileName(const QString &caption, const QString &folder, const QString &) override
    {
        return fileDialog(QStringLiteral("open"), caption, folder);
    }
    QString saveFileName(const QString &caption, const QString &path, const QString &) override
    {
        return fileDialog(QStringLiteral("save"), caption, path);
    }
    QString folderName(const QString &caption, const QString &folder) override
    {
        return fileDialog(QStringLiteral("folder"), caption, folder);
    }
    void openUrl(const QString &url) override
    {
        entries.append({QStringLiteral("url"), Icon::Information, QString(), url});
    }

    QStringList texts(const QString &kind = QString()) const
    {
        QStringList list;
        for (const Entry &entry : entries) {
            if (kind.isEmpty() || entry.kind == kind)
                list << entry.text;
        }
        return list;
    }
    void reset()
    {
        entries.clear();
        answers.clear();
        fileAnswers.clear();
        unplanned = 0;
    }

private:
    QString fileDialog(const QString &kind, const QString &caption, const QString &start)
    {
        entries.append({kind, Icon::Information, caption, start});
        if (fileAnswers.isEmpty()) {
            ++unplanned;
            return QString();
        }
        return fileAnswers.takeFirst();
    }
};

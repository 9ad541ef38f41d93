#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTableView>

class SqlGridModel;

// What a job list shows: its table, the columns in grid order (the first is
// the key and stays read-only, the others may be edited; the table's other
// columns are hidden), the column shown as a check box, and the widths of
// the first columns.
struct JobListColumns
{
    QString table;
    QStringList shown;
    QString checkColumn;
    QList<int> widths;
};

// The grid of an import or export job list (ImFile, ExFile): the rows the
// transfer will take, editable in place before it starts.
class JobListView : public QTableView
{
    Q_OBJECT
public:
    explicit JobListView(QWidget *parent = nullptr);

    // Points model at the job table and makes it editable as described.
    static void setUpModel(SqlGridModel &model, const JobListColumns &columns);
    // Shows model, which setUpModel prepared and which has been opened:
    // hides the columns not listed, sets the widths, and passes on the
    // model's edit failures.
    void showJobs(SqlGridModel &model, const JobListColumns &columns);

    // Typing into a cell starts editing it (besides double click, F2 and a
    // click on the current cell).
    void setTypingStartsEditing(bool on);
    // Off while a transfer runs: the cells cannot be edited then.
    void setEditable(bool on);

signals:
    // A changed cell could not be stored; message says why.
    void editFailed(const QString &message);

private:
    EditTriggers m_editTriggers;
};

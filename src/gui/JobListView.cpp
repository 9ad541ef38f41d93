/*
 * A table view for editing the rows of a job table before a transfer. setUpModel configures the
 * model, the caller opens it, and showJobs then attaches it; m_editTriggers remembers the wanted
 * edit triggers while editing is switched off.
 */
#include "gui/JobListView.h"

#include "core/store/SqlGridModel.h"

#include <QHeaderView>

JobListView::JobListView(QWidget *parent)
    : QTableView(parent),
      m_editTriggers(DoubleClicked | EditKeyPressed | SelectedClicked)
{
    setEditTriggers(m_editTriggers);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

void JobListView::setUpModel(SqlGridModel &model, const JobListColumns &columns)
{
    // With a, b and c shown, a is the key and b and c are editable. value(0) gives an empty key
    // for an empty list instead of failing.
    model.setTable(columns.table, columns.shown, columns.shown.value(0));
    model.setCheckColumn(columns.checkColumn);
    model.setEditableColumns(columns.shown.mid(1));
}

void JobListView::showJobs(SqlGridModel &model, const JobListColumns &columns)
{
    // The model comes first: columns can be hidden and sized only once the header has them.
    setModel(&model);
    // The listed columns come first; the others (cID) steer the transfer
    // unseen.
    for (int column = int(columns.shown.size()); column < model.columnCount(); ++column)
        setColumnHidden(column, true);
    for (int column = 0; column < columns.widths.size(); ++column)
        setColumnWidth(column, columns.widths.at(column));
    // UniqueConnection keeps a second call with the same model from reporting each failure twice.
    connect(&model, &SqlGridModel::editFailed, this, &JobListView::editFailed, Qt::UniqueConnection);
}

void JobListView::setTypingStartsEditing(bool on)
{
    m_editTriggers.setFlag(AnyKeyPressed, on);
    setEditTriggers(m_editTriggers);
}

void JobListView::setEditable(bool on)
{
    setEditTriggers(on ? m_editTriggers : NoEditTriggers);
}

#pragma once

#include "core/store/ListingViews.h"
#include "gui/GridParts.h"

class QAbstractItemView;
class SqlGridModel;

// The editor of a coded column (新旧程度, 出售方式, 运费承担, 上架选项,
// 放入仓库): a list of the values' meanings; choosing one writes its code.
// A stored value that is none of the codes stays in the list as it is, so
// opening the editor never changes a cell by itself.
class CodedValueDelegate : public CheckBoxDelegate
{
    Q_OBJECT
public:
    CodedValueDelegate(QList<CodedValue> values, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    const QList<CodedValue> &values() const { return m_values; }

private:
    QList<CodedValue> m_values;
};

// Puts the coded-column editors of the view on the columns of the model that
// a view (table or grouped tree) shows. Other columns keep the view's own
// delegate: plain text editors.
void InstallCellEditors(QAbstractItemView *view, const SqlGridModel &model, ViewCode viewCode);

// The code a text stands for in a coded column: the code whose meaning or
// code equals the text (letter case ignored); the text itself otherwise.
QVariant CodeOfText(const QList<CodedValue> &values, const QString &text);

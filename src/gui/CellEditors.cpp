/*
 * Edits coded columns through a combo box that shows meanings and stores codes. InstallCellEditors
 * puts a delegate on each suitable column; the view then has it create the combo, load the cell
 * and write the chosen code back. CodeOfText does the same translation for plain text.
 */
#include "gui/CellEditors.h"

#include "core/store/SqlGridModel.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace {

// Compares codes as text, so a stored string "1" matches the number 1. Null gives -1, which leaves
// the combo without a choice.
int indexOfCode(const QList<CodedValue> &values, const QVariant &value)
{
    if (value.isNull())
        return -1;
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i).code.toString().compare(value.toString(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

CodedValueDelegate::CodedValueDelegate(QList<CodedValue> values, QObject *parent)
    : CheckBoxDelegate(parent), m_values(std::move(values))
{
}

QWidget *CodedValueDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("codedValueEditor"));
    for (const CodedValue &v : m_values)
        combo->addItem(v.meaning, v.code);
    // Choosing an item is the edit: it is written at once.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // createEditor is const, but the signals are not.
        auto *self = const_cast<CodedValueDelegate *>(this);
        // The commit has to come first, while the view still has the editor to read from.
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void CodedValueDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    const QVariant value = index.data(Qt::EditRole);
    int i = indexOfCode(m_values, value);
    if (i < 0 && !value.isNull()) {
        // Keeps the original value as item data, so committing it writes back the same value. With
        // two codes and a stored 9 matching neither, 9 becomes the third item, index 2.
        combo->addItem(value.toString(), value);
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

void CodedValueDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    // No choice, as for a null cell left alone, writes nothing.
    if (!combo || combo->currentIndex() < 0)
        return;
    model->setData(index, combo->currentData(), Qt::EditRole);
}

void InstallCellEditors(QAbstractItemView *view, const SqlGridModel &model, ViewCode viewCode)
{
    for (const QString &column : EditableListingColumns(viewCode)) {
        const QList<CodedValue> values = CodedColumnValues(viewCode, column);
        // The model may lack the column (negative index); such columns are skipped, like those
        // without coded values.
        const int c = model.columnIndex(column);
        if (!values.isEmpty() && c >= 0)
            view->setItemDelegateForColumn(c, new CodedValueDelegate(values, view));
    }
}

QVariant CodeOfText(const QList<CodedValue> &values, const QString &text)
{
    // The first entry that matches wins, so an earlier entry's code beats a later entry's meaning.
    for (const CodedValue &v : values) {
        if (v.meaning.compare(text, Qt::CaseInsensitive) == 0 || v.code.toString().compare(text, Qt::CaseInsensitive) == 0)
            return v.code;
    }
    return text;
}

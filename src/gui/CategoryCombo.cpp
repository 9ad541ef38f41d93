/*
 * Fills a combo box with category items, reading the whole list before touching the box and
 * appending to what it already holds.
 */
#include "gui/CategoryCombo.h"

#include "core/store/Category.h"

#include <QComboBox>
#include <QCoreApplication>

bool FillCategoryCombo(const Database &db, QComboBox *combo, bool addAll, bool topLevelOnly, QString &errorText)
{
    QList<CategoryComboItem> items;
    if (!CategoryComboItems(db, addAll, topLevelOnly, items, errorText))
        return false;
    // Restoring the earlier state, not plain true, keeps updates off for a caller that had
    // disabled them.
    const bool was = combo->updatesEnabled();
    combo->setUpdatesEnabled(false);
    for (const CategoryComboItem &item : items) {
        const QString text = item.id == 0 && item.name == QCoreApplication::translate("Category", "全部分类")
            ? item.name
            : FormatCategoryCaption(item.name, item.importPath);
        combo->addItem(text, QVariant::fromValue(item));
    }
    combo->setUpdatesEnabled(was);
    return true;
}

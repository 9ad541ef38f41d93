#pragma once

#include <QDialog>
#include <QList>

#include "core/store/BulkEdit.h"

class Database;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTimer;

// Changes the price, quantity, title or 商家编码 of many listings at once:
// the ticked listings of the category or the rows selected in the grid. The
// first rows show before and after while the seller types; nothing is
// written here: the caller applies change() to target() when the dialog is
// accepted (so that it can be undone).
class BulkEditDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kPreviewRows = 20;

    explicit BulkEditDialog(const Database &db, QWidget *parent = nullptr);

    // The listings offered: those ticked in checkedTable in the category, and
    // the selected ones. The ticked ones are chosen when there are any.
    void setListings(int categoryId, const QString &checkedTable, const QList<int> &selectedIds);

    BulkEditTarget target() const;
    // The change as entered; false with the reason when it cannot be made.
    bool change(BulkChange &change, QString &errorText) const;

    // Recomputes the preview and whether the change can be applied now
    // (otherwise shortly after the last keystroke).
    void updatePreview();

private:
    const Database &m_db;
    int m_categoryId = 0;
    QString m_checkedTable;
    QList<int> m_selectedIds;
    QRadioButton *m_checkedButton;
    QRadioButton *m_selectedButton;
    QLineEdit *m_priceEdit;
    QCheckBox *m_quantityCheck;
    QSpinBox *m_quantitySpin;
    QLineEdit *m_titlePrefixEdit;
    QLineEdit *m_titleSuffixEdit;
    QLineEdit *m_findEdit;
    QLineEdit *m_replaceEdit;
    QLineEdit *m_codePrefixEdit;
    QLabel *m_problemLabel;
    QTableWidget *m_preview;
    QPushButton *m_applyButton;
    QTimer *m_previewTimer;
};

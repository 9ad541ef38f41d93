/*
 * Lets the seller enter one change for many listings and previews it on the first rows. Each edit
 * of a field or choice of scope restarts a short timer, whose timeout runs updatePreview; that
 * reads the fields through change(), the scope through target(), and asks the store for before and
 * after rows. The same step decides whether Apply is enabled, and Apply runs it once more before
 * accepting. setListings supplies the category and ids that target() later returns, so it has to
 * be called before the dialog is of use.
 */
#include "gui/BulkEditDialog.h"

#include "core/store/Database.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A null and an empty text look alike as strings, so the null state is compared too: 5 to 5 gives
// "5", 5 to 8 gives "5 → 8", and null to empty text gives " → " instead of an empty cell.
QString cellText(const QVariant &before, const QVariant &after)
{
    const QString a = before.toString();
    const QString b = after.toString();
    if (a == b && before.isNull() == after.isNull())
        return a;
    return a + QStringLiteral(" → ") + b;
}

} // namespace

BulkEditDialog::BulkEditDialog(const Database &db, QWidget *parent)
    : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("bulkEditDialog"));
    setWindowTitle(tr("批量修改"));
    setModal(true);

    auto *scope = new QGroupBox(tr("修改哪些宝贝"), this);
    // Both radio buttons have the group box as parent, which makes them exclusive without a
    // QButtonGroup: checking one unchecks the other.
    m_checkedButton = new QRadioButton(scope);
    m_checkedButton->setObjectName(QStringLiteral("checkedRowsButton"));
    m_selectedButton = new QRadioButton(scope);
    m_selectedButton->setObjectName(QStringLiteral("selectedRowsButton"));
    auto *scopeLayout = new QHBoxLayout(scope);
    scopeLayout->addWidget(m_checkedButton);
    scopeLayout->addWidget(m_selectedButton);
    scopeLayout->addStretch();

    auto lineEdit = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    m_priceEdit = lineEdit("priceEdit");
    m_priceEdit->setPlaceholderText(tr("例如 =12.5、+5、-5、*110%，可加 ,round=.9"));
    m_quantityCheck = new QCheckBox(tr("数量设为:"), this);
    m_quantityCheck->setObjectName(QStringLiteral("quantityCheck"));
    m_quantitySpin = new QSpinBox(this);
    m_quantitySpin->setObjectName(QStringLiteral("quantitySpin"));
    m_quantitySpin->setRange(0, 999999999);
    // Matches the unticked check box; the toggled connection below keeps the two in step from then
    // on.
    m_quantitySpin->setEnabled(false);
    m_titlePrefixEdit = lineEdit("titlePrefixEdit");
    m_titleSuffixEdit = lineEdit("titleSuffixEdit");
    m_findEdit = lineEdit("findEdit");
    m_replaceEdit = lineEdit("replaceEdit");
    m_codePrefixEdit = lineEdit("codePrefixEdit");

    auto *form = new QFormLayout;
    form->addRow(tr("价格:"), m_priceEdit);
    form->addRow(m_quantityCheck, m_quantitySpin);
    form->addRow(tr("标题前缀:"), m_titlePrefixEdit);
    form->addRow(tr("标题后缀:"), m_titleSuffixEdit);
    auto *replaceRow = new QHBoxLayout;
    replaceRow->addWidget(m_findEdit);
    replaceRow->addWidget(new QLabel(tr("替换为:"), this));
    replaceRow->addWidget(m_replaceEdit);
    form->addRow(tr("标题查找:"), replaceRow);
    form->addRow(tr("商家编码前缀:"), m_codePrefixEdit);

    m_problemLabel = new QLabel(this);
    m_problemLabel->setObjectName(QStringLiteral("problemLabel"));
    m_problemLabel->setWordWrap(true);
    QPalette warning = m_problemLabel->palette();
    warning.setColor(QPalette::WindowText, QColor(180, 0, 0));
    m_problemLabel->setPalette(warning);

    m_preview = new QTableWidget(0, 4, this);
    m_preview->setObjectName(QStringLiteral("previewTable"));
    m_preview->setHorizontalHeaderLabels({QStringLiteral("商品名称"), QStringLiteral("商品价格"),
                                          QStringLiteral("商品数量"), QStringLiteral("商家编码")});
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->verticalHeader()->hide();
    m_preview->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_preview->setColumnWidth(1, 140);
    m_preview->setColumnWidth(2, 90);
    m_preview->setColumnWidth(3, 160);

    m_applyButton = new QPushButton(tr("应用"), this);
    m_applyButton->setObjectName(QStringLiteral("applyButton"));
    m_applyButton->setDefault(true);
    auto *cancel = new QPushButton(tr("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_problemLabel, 1);
    buttons->addWidget(m_applyButton);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scope);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("预览（前 %1 条）").arg(kPreviewRows), this));
    layout->addWidget(m_preview, 1);
    layout->addLayout(buttons);
    resize(760, 560);

    // Starting a running single-shot timer restarts it, so a burst of edits costs one store query.
    // Keys pressed at 0, 100 and 150 ms lead to one preview at about 350 ms.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(200);
    connect(m_previewTimer, &QTimer::timeout, this, &BulkEditDialog::updatePreview);
    for (QLineEdit *edit : {m_priceEdit, m_titlePrefixEdit, m_titleSuffixEdit, m_findEdit, m_replaceEdit,
                            m_codePrefixEdit})
        connect(edit, &QLineEdit::textChanged, m_previewTimer, qOverload<>(&QTimer::start));
    connect(m_quantityCheck, &QCheckBox::toggled, m_quantitySpin, &QWidget::setEnabled);
    connect(m_quantityCheck, &QCheckBox::toggled, m_previewTimer, qOverload<>(&QTimer::start));
    connect(m_quantitySpin, &QSpinBox::valueChanged, m_previewTimer, qOverload<>(&QTimer::start));
    for (QRadioButton *button : {m_checkedButton, m_selectedButton})
        connect(button, &QRadioButton::toggled, m_previewTimer, qOverload<>(&QTimer::start));
    connect(m_applyButton, &QPushButton::clicked, this, [this] {
        // An edit from the last 200 ms may not have been checked yet, so the button's state can be
        // out of date. The preview is brought up to date first, and the dialog closes only if
        // Apply is still enabled.
        updatePreview();
        if (m_applyButton->isEnabled())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Gives the radio buttons their captions and checks one of them, so target() has a defined
    // scope from the start. Category 0 skips the lookup of ticked listings.
    setListings(0, QStringLiteral("BaseData"), {});
}

void BulkEditDialog::setListings(int categoryId, const QString &checkedTable, const QList<int> &selectedIds)
{
    m_categoryId = categoryId;
    m_checkedTable = checkedTable;
    m_selectedIds = selectedIds;
    // Used for the count in the caption and for the choice of button. target() does not hand these
    // ids on; it describes the ticked listings by category and table instead.
    QList<int> checked;
    QString errorText;
    if (categoryId > 0) {
        BulkEditTarget ticked;
        ticked.categoryIds = {categoryId};
        ticked.checkedOnly = true;
        ticked.checkedTable = checkedTable;
        BulkEditListingIds(m_db, ticked, checked, errorText);
    }
    // With 0 ticked and 3 selected the selected rows are chosen; with 2 ticked and 3 selected, or
    // with none of either, the ticked ones are.
    m_checkedButton->setText(tr("勾选的宝贝（%1 条）").arg(checked.size()));
    m_selectedButton->setText(tr("选中的行（%1 条）").arg(selectedIds.size()));
    (checked.isEmpty() && !selectedIds.isEmpty() ? m_selectedButton : m_checkedButton)->setChecked(true);
    // Checking a button above may have started the timer; updatePreview stops it and shows the new
    // listings at once.
    updatePreview();
}

BulkEditTarget BulkEditDialog::target() const
{
    // The two scopes fill different fields: selected rows go as explicit ids, ticked ones as a
    // category plus the table that holds the ticks.
    BulkEditTarget target;
    if (m_selectedButton->isChecked()) {
        target.byListingIds = true;
        target.listingIds = m_selectedIds;
    } else {
        target.categoryIds = {m_categoryId};
        target.checkedOnly = true;
        target.checkedTable = m_checkedTable;
    }
    return target;
}

bool BulkEditDialog::change(BulkChange &change, QString &errorText) const
{
    // Both outputs are reset first, so nothing from an earlier call is left in them. When the
    // price cannot be parsed the function returns before the other fields are read, and they keep
    // their defaults.
    errorText.clear();
    change = BulkChange();
    if (!m_priceEdit->text().trimmed().isEmpty()
        && !ParsePriceChange(m_priceEdit->text(), change.price, errorText))
        return false;
    // The spin box value is copied even when the box is unticked; setQuantity tells whether it
    // counts.
    change.setQuantity = m_quantityCheck->isChecked();
    change.quantity = m_quantitySpin->value();
    // The texts are taken untrimmed, so a prefix typed with a trailing blank keeps that blank
    // between itself and the title.
    change.titlePrefix = m_titlePrefixEdit->text();
    change.titleSuffix = m_titleSuffixEdit->text();
    change.findText = m_findEdit->text();
    change.replaceText = m_replaceEdit->text();
    change.codePrefix = m_codePrefixEdit->text();
    if (change.isEmpty()) {
        errorText = tr("没有要修改的内容");
        return false;
    }
    return true;
}

void BulkEditDialog::updatePreview()
{
    // This run covers the edits that started the timer, so a second one for the same input is
    // spared.
    m_previewTimer->stop();
    BulkChange bulk;
    QString problem;
    const bool valid = change(bulk, problem);
    QList<BulkPreviewRow> rows;
    QString errorText;
    // The rows are fetched even without a valid change, so the seller still sees which listings
    // are meant. A store failure replaces the message from change(), while "no listings" appears
    // only when there is no other message.
    if (!PreviewBulkEdit(m_db, target(), bulk, kPreviewRows, rows, errorText))
        problem = errorText;
    else if (rows.isEmpty() && problem.isEmpty())
        problem = tr("没有要修改的宝贝");
    m_problemLabel->setText(problem);
    // Apply needs both a valid change and an empty message, so a failed preview or an empty scope
    // disables it as well.
    m_applyButton->setEnabled(valid && problem.isEmpty());
    m_preview->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const BulkRow &a = rows.at(r).before;
        const BulkRow &b = rows.at(r).after;
        // The pairs must stay in the order of the column headings set in the constructor.
        const QVariant values[4][2] = {
            {a.title, b.title}, {a.price, b.price}, {a.quantity, b.quantity}, {a.code, b.code}};
        for (int c = 0; c < 4; ++c) {
            // Without a valid change the rows show as they are.
            const QVariant &after = valid ? values[c][1] : values[c][0];
            m_preview->setItem(r, c, new QTableWidgetItem(cellText(values[c][0], after)));
        }
    }
}

#pragma once

#include <QFrame>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

// The pieces the listing grid is built from.

// Mime type of a column header dragged out of a grid header.
inline QString ColumnDragMimeType()
{
    return QStringLiteral("application/x-ferrymark-grid-column");
}

// The most characters a grid cell or the description preview shows: the
// store keeps the full text, but laying out millions of characters would
// freeze the window.
constexpr int MaxShownCharacters = 10000;
// The text as far as it is shown: its first MaxShownCharacters characters.
QString ShownText(const QString &text);

// Paints a boolean cell as a centred check box; a click on it toggles it.
// Text cells show at most MaxShownCharacters characters.
class CheckBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    static QRect checkRect(const QStyleOptionViewItem &option);
};

// A horizontal header whose sections can be dragged out (onto the group-by
// box); clicking still sorts and the section edges still resize.
class GroupHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit GroupHeaderView(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool onSectionEdge(const QPoint &pos) const;
    int m_pressedSection = -1;
    QPoint m_pressPos;
};

// The table of the flat view: Enter may walk the cells like Tab.
class ListingTableView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
    void setEnterMovesToNextCell(bool on) { m_enterWalks = on; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_enterWalks = false;
};

// The box above the grid: shows the prompt, or the column the rows are
// grouped by; takes a dropped column header.
class GroupByBox : public QFrame
{
    Q_OBJECT
public:
    explicit GroupByBox(QWidget *parent = nullptr);
    static QString promptText();
    // The caption of the grouping column (empty: not grouped).
    void setGroupCaption(const QString &caption);
    QString groupCaption() const { return m_caption; }
    QSize sizeHint() const override;

signals:
    void columnDropped(int column);
    void ungroupRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect chipRect() const;
    QString m_caption;
};

// The footer row: texts painted under the columns of a header.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit GridFooter(QWidget *parent = nullptr);
    void setHeader(QHeaderView *header);
    // A text under a column (replaces the column's previous text).
    void setText(int column, const QString &text);
    QString text(int column) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QHeaderView> m_header;
    QHash<int, QString> m_texts;
};

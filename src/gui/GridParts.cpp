/*
 * Draws and handles the parts of the listing grid: its cells, a header whose columns can be
 * dragged out, a table walked with Enter, the group-by box and a footer row. A dragged header
 * section sends its logical index as mime data, which the group-by box turns into columnDropped; a
 * click on the box's cross emits ungroupRequested. The box groups nothing itself, and its caption
 * changes only through setGroupCaption. The footer takes its column positions from the header it
 * is given and repaints when they change.
 */
#include "gui/GridParts.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

// ---- CheckBoxDelegate

QRect CheckBoxDelegate::checkRect(const QStyleOptionViewItem &option)
{
    // Only the size of the style's indicator is used; alignedRect centres it in the cell. Painting
    // and hit testing both come here, so the box that is drawn is the box that is clicked.
    QStyleOptionButton box;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, indicator.size(), option.rect);
}

QString ShownText(const QString &text)
{
    return text.size() > MaxShownCharacters ? text.left(MaxShownCharacters) : text;
}

QString CheckBoxDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // Only strings are cut; other types keep the base class's formatting. A text of exactly 10000
    // characters passes whole, one of 10001 loses its last character.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.size() > MaxShownCharacters)
            return QStyledItemDelegate::displayText(ShownText(text), locale);
    }
    return QStyledItemDelegate::displayText(value, locale);
}

void CheckBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!state.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The style first draws the cell without text or indicator, for the background and selection,
    // and the centred box goes on top. Clearing the feature flag keeps the style from drawing a
    // second box at its usual place.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    item.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    QStyleOptionButton box;
    box.rect = checkRect(option);
    box.state = QStyle::State_Enabled;
    // A partly checked state is drawn as unchecked, and editorEvent agrees: a click makes it
    // checked.
    box.state |= state.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

bool CheckBoxDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !index.data(Qt::CheckStateRole).isValid())
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The toggle comes on release of the left button inside the box. The result of setData is
    // passed on, so a change the model refuses leaves the event unhandled.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !checkRect(option).contains(mouse->position().toPoint()))
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    // Claiming a double click inside the box keeps the view from opening an editor there.
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        return checkRect(option).contains(mouse->position().toPoint());
    }
    return false;
}

// ---- GroupHeaderView

GroupHeaderView::GroupHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setDefaultAlignment(Qt::AlignCenter);
    setHighlightSections(false);
}

bool GroupHeaderView::onSectionEdge(const QPoint &pos) const
{
    const int section = logicalIndexAt(pos);
    if (section < 0)
        return false;
    // With a grip margin of 4 the grip is 5: in a section from 100 to 180, x up to 105 or from 175
    // on counts as an edge, and a press there starts no drag.
    const int left = sectionViewportPosition(section);
    const int right = left + sectionSize(section);
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this) + 1;
    return pos.x() - left <= grip || right - pos.x() <= grip;
}

void GroupHeaderView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // -1 means this press cannot start a drag: another button, an edge, or no section under the
    // pointer. The base class gets the press in either case, so sorting and resizing still work.
    m_pressedSection = (event->button() == Qt::LeftButton && !onSectionEdge(pos)) ? logicalIndexAt(pos) : -1;
    m_pressPos = pos;
    QHeaderView::mousePressEvent(event);
}

void GroupHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_pressedSection >= 0 && (event->buttons() & Qt::LeftButton)
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const int section = m_pressedSection;
        // Cleared before the drag because exec runs its own event loop, and a later move must not
        // start a second drag from the same press.
        m_pressedSection = -1;
        // Let the header forget the press, so it neither sorts nor keeps a
        // pressed look once the drag is over.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1000, -1000), event->globalPosition(),
                            Qt::LeftButton, Qt::NoButton, event->modifiers());
        QHeaderView::mouseReleaseEvent(&release);

        auto *mime = new QMimeData;
        // The logical index travels as decimal text, which GroupByBox::dropEvent reads back; it
        // names the same column even after sections have been moved.
        mime->setData(ColumnDragMimeType(), QByteArray::number(section));
        mime->setText(model() ? model()->headerData(section, Qt::Horizontal).toString() : QString());
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        const QRect rect(sectionViewportPosition(section), 0, sectionSize(section), height());
        drag->setPixmap(viewport()->grab(rect));
        // The hot spot is the pointer's place within the section, so the picture lies under the
        // pointer just as the section does.
        drag->setHotSpot(pos - rect.topLeft());
        drag->exec(Qt::CopyAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GroupHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedSection = -1;
    QHeaderView::mouseReleaseEvent(event);
}

// ---- ListingTableView

void ListingTableView::keyPressEvent(QKeyEvent *event)
{
    // With modifiers held, or while a cell is being edited, the key goes to the base class.
    // Otherwise the next cell becomes current and its whole row replaces the selection.
    if (m_enterWalks && state() != EditingState && event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid())
            selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect
                                                        | QItemSelectionModel::Rows);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---- GroupByBox

GroupByBox::GroupByBox(QWidget *parent)
    : QFrame(parent)
{
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setToolTip(promptText());
}

QString GroupByBox::promptText()
{
    return tr("拖动某个列标题到此处即可按该列分组");
}

void GroupByBox::setGroupCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

QSize GroupByBox::sizeHint() const
{
    return QSize(200, fontMetrics().height() * 2 + 4);
}

QRect GroupByBox::chipRect() const
{
    const QFontMetrics fm = fontMetrics();
    // Two text heights are added to the caption's width for the left margin and the cross. A
    // caption 60 wide in text 16 high gives a chip of 92 by 24.
    const int w = fm.horizontalAdvance(m_caption) + fm.height() * 2;
    return QRect(8, (height() - fm.height() - 8) / 2, w, fm.height() + 8);
}

void GroupByBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    if (m_caption.isEmpty()) {
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, promptText());
        return;
    }
    const QRect chip = chipRect();
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(palette().color(QPalette::Button));
    p.drawRect(chip);
    p.setPen(palette().color(QPalette::ButtonText));
    const int h = fontMetrics().height();
    p.drawText(chip.adjusted(6, 0, -h, 0), Qt::AlignVCenter | Qt::AlignLeft, m_caption);
    // The little cross that removes the grouping.
    const QRect cross(chip.right() - h + 2, chip.center().y() - h / 4, h / 2, h / 2);
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.topRight(), cross.bottomLeft());
}

void GroupByBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(ColumnDragMimeType()))
        event->acceptProposedAction();
}

void GroupByBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(ColumnDragMimeType()))
        event->acceptProposedAction();
}

void GroupByBox::dropEvent(QDropEvent *event)
{
    bool ok = false;
    // Missing or non-numeric data fails the conversion, and the drop is then neither accepted nor
    // reported.
    const int column = event->mimeData()->data(ColumnDragMimeType()).toInt(&ok);
    if (!ok)
        return;
    event->acceptProposedAction();
    emit columnDropped(column);
}

void GroupByBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_caption.isEmpty() && event->button() == Qt::LeftButton) {
        const QRect chip = chipRect();
        const int h = fontMetrics().height();
        // The click area is larger than the drawn cross: for text 16 high and a chip 24 high it is
        // 16 by 24, the cross 8 by 8.
        if (QRect(chip.right() - h, chip.top(), h, chip.height()).contains(event->position().toPoint()))
            emit ungroupRequested();
    }
    QFrame::mouseReleaseEvent(event);
}

// ---- GridFooter

GridFooter::GridFooter(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void GridFooter::setHeader(QHeaderView *header)
{
    // The old header is disconnected first, or its changes would go on repainting this footer.
    if (m_header)
        disconnect(m_header, nullptr, this, nullptr);
    m_header = header;
    if (!header)
        return;
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    // Scrolling moves the sections without resizing them, so the scroll bar is watched too when
    // the header sits in a scroll area.
    if (auto *view = qobject_cast<QAbstractScrollArea *>(header->parentWidget()))
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    update();
}

void GridFooter::setText(int column, const QString &text)
{
    m_texts.insert(column, text);
    update();
}

QString GridFooter::text(int column) const
{
    return m_texts.value(column);
}

QSize GridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    if (!m_header)
        return;
    // The header starts where the view's viewport starts.
    const int offset = m_header->mapTo(this->window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    p.setPen(palette().color(QPalette::ButtonText));
    for (auto it = m_texts.constBegin(); it != m_texts.constEnd(); ++it) {
        const int column = it.key();
        // Texts of hidden or absent columns stay stored and are painted again once the column is
        // back.
        if (column < 0 || column >= m_header->count() || m_header->isSectionHidden(column))
            continue;
        // The offset makes up for different left edges: with the header at 12 and the footer at 2
        // in the window, a section at 50 is painted from 60. Both must be in the same window for
        // this to hold.
        const QRect cell(offset + m_header->sectionViewportPosition(column), 1, m_header->sectionSize(column),
                         height() - 1);
        p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, it.value());
    }
}

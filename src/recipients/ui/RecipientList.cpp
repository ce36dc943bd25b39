/*
 * Manages a QListWidget of checkable recipient items that flow top to bottom and wrap into
 * columns. It also keeps a revision counter that rises on every change to the list model. The
 * constructor connects the add button, the bulk-mode option and four menu actions, and it filters
 * the list's key releases and its viewport's mouse releases so recountWanted is emitted after the
 * list has handled them. Items arrive through add, which builds the text with makerecipientitem,
 * or unchanged through appendItem and appendItems. They are read back through items, checkedPhones
 * and isChecked. The cell width is the viewport width divided by m_columns.
 */
#include "recipients/ui/RecipientList.h"

#include "app/context/WindowContext.h"
#include "recipients/RecipientItem.h"
#include "util/Addresses.h"
#include "util/Dm.h"
#include "util/PhoneNumber.h"
#include "widgets/Dialogs.h"
#include "widgets/ReleaseWatcher.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QListWidget>
#include <QTimer>
#include <memory>

namespace zuvelo {
namespace {

// The text height in pixels; each grid cell is two pixels taller, so 15.
constexpr int kItemHeight = 13;

}  // namespace

RecipientList::RecipientList(WindowContext& context, const RecipientListControls& controls,
                             std::function<TypedRecipient()> typed, QObject* parent)
    : QObject(parent), m_context(context), m_ui(controls), m_typed(std::move(typed))
{
    // With top-to-bottom flow and wrapping, one column fills before the next starts. Uniform sizes
    // are consistent with every cell sharing the grid size set in layoutColumns.
    m_ui.list->setFlow(QListView::TopToBottom);
    m_ui.list->setWrapping(true);
    m_ui.list->setResizeMode(QListView::Adjust);
    m_ui.list->setUniformItemSizes(true);
    // Sets a first grid; the viewport Resize case in eventFilter sets it again once the viewport
    // gets its real width.
    layoutColumns();
    const QAbstractItemModel* model = m_ui.list->model();
    // Every kind of model change bumps m_revision, check-mark toggles included, because they
    // arrive as dataChanged.
    const auto changed = [this] { ++m_revision; };
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);

    connect(m_ui.add, &QAbstractButton::clicked, this, &RecipientList::pridatbClick);
    ReleaseWatcher::watch(m_ui.bulk, ReleaseWatcher::Keys | ReleaseWatcher::MouseButtons, this,
                          [this] { hromadnesmschbReleased(); });
    // Released keys and buttons, as the user makes them.
    m_ui.list->installEventFilter(this);
    // Mouse releases reach the viewport, not the list itself, so both are filtered and eventFilter
    // tells them apart by watched.
    m_ui.list->viewport()->installEventFilter(this);
    connect(m_ui.removeSelected, &QAction::triggered, this, &RecipientList::removeSelected);
    connect(m_ui.removeAll, &QAction::triggered, this, &RecipientList::removeAll);
    connect(m_ui.checkAll, &QAction::triggered, this, [this] { checkAll(true); });
    connect(m_ui.uncheckAll, &QAction::triggered, this, [this] { checkAll(false); });
}

bool RecipientList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_ui.list->viewport()) {
        layoutColumns();  // the columns follow the width the layout gives the list
    }
    if ((event->type() == QEvent::KeyRelease && watched == m_ui.list) ||
        (event->type() == QEvent::MouseButtonRelease && watched == m_ui.list->viewport())) {
        // After the list has taken the event, so a click on a check mark counts.
        QTimer::singleShot(0, this, &RecipientList::recountWanted);
    }
    // The event is never consumed; the list still handles it as usual.
    return QObject::eventFilter(watched, event);
}

int RecipientList::seznamcount() const
{
    // Counts only checked items; with 5 items of which 2 are checked, it returns 2.
    int checked = 0;
    for (int i = 0; i < m_ui.list->count(); ++i) {
        checked += m_ui.list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    }
    return checked;
}

QStringList RecipientList::checkedPhones() const
{
    QStringList phones;
    for (int i = 0; i < m_ui.list->count(); ++i) {
        if (m_ui.list->item(i)->checkState() == Qt::Checked) {
            // Only what extractphone takes out of the item text is collected, in list order.
            phones.append(extractphone(m_ui.list->item(i)->text()));
        }
    }
    return phones;
}

int RecipientList::count() const
{
    return m_ui.list->count();
}

QString RecipientList::itemText(int index) const
{
    // index must lie in 0..count()-1; item() is used without a check.
    return m_ui.list->item(index)->text();
}

std::optional<QString> RecipientList::currentItemText() const
{
    const QListWidgetItem* item = m_ui.list->currentItem();
    return item != nullptr ? std::optional<QString>(item->text()) : std::nullopt;
}

bool RecipientList::isChecked(int index) const
{
    return m_ui.list->item(index)->checkState() == Qt::Checked;
}

void RecipientList::setChecked(int index, bool checked)
{
    m_ui.list->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void RecipientList::add(const QString& name, const QString& phone)
{
    const QString text = makerecipientitem(name, phone);
    appendItem(text, true);
    // The column count comes from the current list width and this one item's text length, so the
    // most recent add decides it; setColumns then clamps the result to at least 1.
    setColumns(recipientcolumns(m_ui.list->width(), static_cast<int>(text.size())));
}

void RecipientList::appendItem(const QString& text, bool checked)
{
    // Giving the list as parent appends the item at once, so setting the flags and check state
    // afterwards are further model changes.
    auto* item = new QListWidgetItem(text, m_ui.list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void RecipientList::appendItems(const QList<ListItem>& items)
{
    // Each item is whole before the list takes it, so the view hears one change per item.
    for (const ListItem& entry : items) {
        auto item = std::make_unique<QListWidgetItem>(entry.text);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
        // release hands ownership to the list; the unique_ptr only holds the item while it is
        // being built.
        m_ui.list->addItem(item.release());
    }
}

QList<ListItem> RecipientList::items() const
{
    QList<ListItem> items;
    for (int i = 0; i < m_ui.list->count(); ++i) {
        items.append({m_ui.list->item(i)->text(), m_ui.list->item(i)->checkState() == Qt::Checked});
    }
    return items;
}

void RecipientList::clear()
{
    m_ui.list->clear();
}

void RecipientList::setColumns(int columns)
{
    // The clamp keeps the division in layoutColumns away from zero, so setColumns(0) gives one
    // column.
    m_columns = std::max(1, columns);
    layoutColumns();
}

void RecipientList::layoutColumns()
{
    // Items flow top to bottom; the cell width makes the wanted number of columns fit.
    const int width = std::max(1, m_ui.list->viewport()->width() / m_columns);
    // Example: a 400-pixel viewport and 4 columns give 100 by 15 cells; a viewport narrower than
    // the column count still gets 1-pixel cells.
    m_ui.list->setGridSize(QSize(width, kItemHeight + 2));
}

void RecipientList::removeSelected()
{
    const int row = m_ui.list->currentRow();
    // Removes the current row only when a selection exists, so a current row with nothing selected
    // stays.
    if (row >= 0 && !m_ui.list->selectedItems().isEmpty()) {
        // takeItem detaches the item, and the unique_ptr deletes it at the end of the block.
        std::unique_ptr<QListWidgetItem> removed(m_ui.list->takeItem(row));
        if (m_ui.list->count() > 0) {
            // The row above becomes current: removing row 3 of 5 leaves row 2 current, and
            // removing row 0 makes the former row 1, now row 0, current.
            m_ui.list->setCurrentRow(std::max(0, row - 1));
        }
    }
    // Emitted even when nothing was removed.
    emit recountWanted();
}

void RecipientList::removeAll()
{
    m_ui.list->clear();
    emit recountWanted();
}

void RecipientList::checkAll(bool checked)
{
    for (int i = 0; i < m_ui.list->count(); ++i) {
        // Each setChecked is a dataChanged, so m_revision rises once per item; this loop emits no
        // recountWanted itself.
        setChecked(i, checked);
    }
}

void RecipientList::pridatbClick()
{
    const TypedRecipient typed = m_typed();
    // A typed number that platnecislo rejects is dropped without any message.
    if (!platnecislo(typed.phone)) {
        return;
    }
    add(typed.name, typed.phone);
}

void RecipientList::hromadnesmschbReleased()
{
    // The warning shows only when the release leaves the option checked; unchecking just hides the
    // controls below.
    if (m_ui.bulk->isChecked()) {
        // A fixed text, not translated.
        m_context.notifier().message(
            dmText(Txt::WarningCaption),
            QStringLiteral("pozor tato funkce je ve fázi testování, použití na vlastní "
                           "nebezpečí, připomínky můžete psát na email ") +
                QLatin1String(kMakerEmail),
            BoxIcon::Warning);
    }
    zapnoutvypnouthromadne();
}

void RecipientList::zapnoutvypnouthromadne()
{
    const bool bulk = m_ui.bulk->isChecked();
    // Both follow the option's check state and are hidden while it is off.
    m_ui.group->setVisible(bulk);
    m_ui.add->setVisible(bulk);
}

void RecipientList::setInputsEnabled(bool enabled)
{
    m_ui.list->setEnabled(enabled);
    m_ui.add->setEnabled(enabled);
}

}  // namespace zuvelo

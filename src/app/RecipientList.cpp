/*
 * Wraps a QListWidget as a check list of recipients laid out in wrapped top-to-bottom columns.
 * Items are added checked, and each add asks recipientcolumns for a column count from the list
 * width and the new item's text length; setColumns clamps that count and layoutColumns turns it
 * into a grid cell width. Counting and collecting walk every row and test its check state, while
 * the index-based accessors expect an index within count().
 */
#include "app/RecipientList.h"

#include "recipients/RecipientItem.h"

#include <QListWidget>
#include <memory>

namespace zuvelo {
namespace {

// Height in pixels of one row; layoutColumns adds 2 to it for the grid cell height.
constexpr int kItemHeight = 13;

}  // namespace

RecipientList::RecipientList(QListWidget* list) : m_list(list)
{
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    // The cell width is computed only in layoutColumns, at construction and on setColumns, not
    // again when the list is resized.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(true);
    layoutColumns();
}

int RecipientList::seznamcount() const
{
    int checked = 0;
    for (int i = 0; i < m_list->count(); ++i) {
        checked += m_list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    }
    return checked;
}

QStringList RecipientList::checkedPhones() const
{
    QStringList phones;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked) {
            phones.append(extractphone(m_list->item(i)->text()));
        }
    }
    return phones;
}

int RecipientList::count() const
{
    return m_list->count();
}

QString RecipientList::itemText(int index) const
{
    return m_list->item(index)->text();
}

bool RecipientList::isChecked(int index) const
{
    return m_list->item(index)->checkState() == Qt::Checked;
}

void RecipientList::setChecked(int index, bool checked)
{
    m_list->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void RecipientList::add(const QString& name, const QString& phone)
{
    const QString text = makerecipientitem(name, phone);
    auto* item = new QListWidgetItem(text, m_list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    // The column count follows this item's text length alone, not the longest item already in the
    // list.
    setColumns(recipientcolumns(m_list->width(), static_cast<int>(text.size())));
}

void RecipientList::setColumns(int columns)
{
    // A zero or negative count becomes one column, so layoutColumns never divides by zero.
    m_columns = std::max(1, columns);
    layoutColumns();
}

void RecipientList::layoutColumns()
{
    // Items flow top to bottom; the cell width makes the wanted number of columns fit.
    const int width = std::max(1, m_list->viewport()->width() / m_columns);
    // For a 400-pixel viewport and 4 columns each cell is 100 by 15 pixels; a viewport narrower
    // than the column count still gets cells one pixel wide.
    m_list->setGridSize(QSize(width, kItemHeight + 2));
}

void RecipientList::removeSelected()
{
    const int row = m_list->currentRow();
    // With no current row, or a current row that is not selected, nothing is removed.
    if (row < 0 || m_list->selectedItems().isEmpty()) {
        return;
    }
    // takeItem detaches the row and passes its ownership here; the unique_ptr deletes the item
    // when the scope ends.
    std::unique_ptr<QListWidgetItem> removed(m_list->takeItem(row));
    if (m_list->count() > 0) {
        // The row above becomes current, e.g. removing row 3 makes row 2 current, and removing row
        // 0 keeps row 0.
        m_list->setCurrentRow(std::max(0, row - 1));
    }
}

void RecipientList::removeAll()
{
    m_list->clear();
}

void RecipientList::checkAll(bool checked)
{
    for (int i = 0; i < m_list->count(); ++i) {
        setChecked(i, checked);
    }
}

}  // namespace zuvelo

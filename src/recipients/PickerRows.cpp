/*
 * Holds every row of a history statement in memory as a table model and sorts those rows in place.
 * setRows swaps in the fields and rows inside a model reset, and clear is setRows with an empty
 * set. sort builds one key per row and orders the row positions with a stable sort. It then moves
 * the rows and remaps the persistent indexes, so selections follow their rows.
 */
#include "recipients/PickerRows.h"

#include "util/NumericValue.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>
#include <optional>

namespace zuvelo {
namespace {

// What one cell sorts by: empty first, then numbers, then texts.
struct SortKey
{
    // Groups are ordered before any value is compared, so every empty cell precedes every number
    // and every number precedes every text.
    int rank = 0;  // 0 empty, 1 number, 2 text
    double number = 0;
    // Set only for rank 2.
    std::optional<QCollatorSortKey> text;
};

}  // namespace

void PickerRows::setRows(historytables::RowSet rows)
{
    beginResetModel();
    m_fields = std::move(rows.fields);
    m_rows = std::move(rows.rows);
    endResetModel();
}

void PickerRows::clear()
{
    setRows({});
}

QSqlRecord PickerRows::record(int row) const
{
    QSqlRecord record = m_fields;
    // A row out of range returns the fields as held, with no row's values put in.
    if (row >= 0 && row < rowCount()) {
        const QList<QVariant>& values = m_rows[static_cast<size_t>(row)];
        for (int column = 0; column < values.size(); ++column) {
            record.setValue(column, values[column]);
        }
    }
    return record;
}

int PickerRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PickerRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_fields.count();
}

QVariant PickerRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount() ||
        (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    // value() gives an invalid QVariant when a row holds fewer values than there are columns.
    return m_rows[static_cast<size_t>(index.row())].value(index.column());
}

QVariant PickerRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        // Row headers number positions from 1, so after a sort they still run 1, 2, 3 down the
        // view.
        return section + 1;
    }
    return section < m_fields.count() ? QVariant(m_fields.fieldName(section)) : QVariant();
}

void PickerRows::sort(int column, Qt::SortOrder order)
{
    // An out-of-range column does nothing and emits no layout signals.
    if (column < 0 || column >= columnCount()) {
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after layoutAboutToBeChanged, so views have already stored their persistent indexes.
    const QModelIndexList before = persistentIndexList();

    // Each key made once: comparing texts through the collator would cost far more.
    QCollator collator;
    // Numeric mode compares runs of digits by value, so "a2" sorts before "a10".
    collator.setNumericMode(true);
    std::vector<SortKey> keys(m_rows.size());
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const QVariant value = m_rows[row].value(column);
        SortKey& key = keys[row];
        // A non-numeric value that converts to an empty string counts as empty, just like a null.
        if (value.isNull() || (!isNumericValue(value) && value.toString().isEmpty())) {
            key.rank = 0;
        } else if (isNumericValue(value)) {
            key.rank = 1;
            key.number = value.toDouble();
        } else {
            key.rank = 2;
            key.text = collator.sortKey(value.toString());
        }
    }
    std::vector<size_t> positions(m_rows.size());
    std::iota(positions.begin(), positions.end(), size_t{0});
    const auto less = [&keys](size_t a, size_t b) {
        const SortKey& left = keys[a];
        const SortKey& right = keys[b];
        if (left.rank != right.rank) {
            return left.rank < right.rank;
        }
        if (left.rank == 1) {
            return left.number < right.number;
        }
        // Two empty cells compare equal, so the stable sort keeps them in their old order.
        return left.rank == 2 && left.text->compare(*right.text) < 0;
    };
    if (order == Qt::AscendingOrder) {
        std::stable_sort(positions.begin(), positions.end(), less);
    } else {
        // Swapping the arguments reverses the order while equal rows still keep theirs, which puts
        // empty cells last.
        std::stable_sort(positions.begin(), positions.end(),
                         [&less](size_t a, size_t b) { return less(b, a); });
    }

    std::vector<QList<QVariant>> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRow(m_rows.size());
    for (size_t to = 0; to < positions.size(); ++to) {
        sorted.push_back(std::move(m_rows[positions[to]]));
        // newRow maps each old row to its new one: for cells [3, empty, "b"] sorted ascending,
        // positions become [1, 0, 2] and newRow becomes [1, 0, 2].
        newRow[positions[to]] = static_cast<int>(to);
    }
    m_rows = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after.append(this->index(newRow[static_cast<size_t>(index.row())], index.column()));
    }
    // Every persistent index moves to its row's new place before layoutChanged tells the views to
    // redraw.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace zuvelo

#pragma once

#include "store/HistoryTables.h"

#include <QAbstractTableModel>
#include <QSqlRecord>

namespace zuvelo {

// The picker's rows, all of them held: select-all and a title click's sort cover every row
// of the statement, and the row numbers always count the rows as they are shown.
class PickerRows final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(historytables::RowSet rows);
    void clear();

    // The columns of the statement, without values.
    const QSqlRecord& fields() const { return m_fields; }
    // The row as it is shown now, with the statement's columns.
    QSqlRecord record(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Numbers by value, texts by the user's language (Č after C), empty values first; rows
    // that compare equal keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QSqlRecord m_fields;
    std::vector<QList<QVariant>> m_rows;
};

}  // namespace zuvelo

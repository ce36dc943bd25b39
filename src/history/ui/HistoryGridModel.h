#pragma once

#include "history/GridColumns.h"
#include "history/RowColors.h"

#include <QHash>
#include <QIdentityProxyModel>
#include <QStringList>
#include <vector>

namespace zuvelo {

// What a history grid shows of its query: designed titles, values in the regional format, the
// row's state colour as its background and black text. Rows and columns are the query's own,
// so a row number means the same in the grid and in the query.
class HistoryGridModel final : public QIdentityProxyModel
{
    Q_OBJECT

public:
    // colors must outlive the model; it is read at every paint.
    HistoryGridModel(HistoryGrid grid, const RowColors& colors, QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    HistoryGrid grid() const { return m_grid; }
    // The query's field shown in a column; empty when there is none.
    QString field(int section) const;
    // The column showing a field; -1 when the query has none.
    int section(const QString& field) const;
    // The designed column shown in a section; nullptr for a column that is not designed.
    const GridColumn* design(int section) const;
    // Translated titles by field; a field without one shows its Czech title.
    void setTitles(QHash<QString, QString> titles);
    QString title(const GridColumn& column) const;

private:
    void invalidateFields();
    void mapFields() const;
    QVariant rowBackground(int row) const;

    HistoryGrid m_grid;
    const RowColors& m_colors;
    QHash<QString, QString> m_titles;
    mutable bool m_mapped = false;
    mutable QStringList m_fields;
    mutable std::vector<const GridColumn*> m_designs;
    mutable int m_colorSection = -1;
};

}  // namespace zuvelo

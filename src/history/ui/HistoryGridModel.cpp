/*
 * A proxy over a history query that keeps its rows and columns and changes only what is shown.
 * mapFields lazily builds, for each column, the query's field name and the matching designed
 * column, and data, headerData and rowBackground read that mapping. setSourceModel ties the
 * mapping's invalidation to the source's reset, column and layout signals, so the first read after
 * such a change maps again. The row colour comes from one column (status or typ), found by name
 * and read through the shared RowColors.
 */
#include "history/ui/HistoryGridModel.h"

#include "history/CellText.h"
#include "widgets/WindowsColor.h"

#include <QBrush>
#include <QColor>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace zuvelo {

HistoryGridModel::HistoryGridModel(HistoryGrid grid, const RowColors& colors, QObject* parent)
    : QIdentityProxyModel(parent), m_grid(grid), m_colors(colors)
{}

void HistoryGridModel::setSourceModel(QAbstractItemModel* source)
{
    // Drops the connections to the previous source, so its later resets no longer touch this
    // model.
    if (sourceModel() != nullptr) {
        disconnect(sourceModel(), nullptr, this, nullptr);
    }
    QIdentityProxyModel::setSourceModel(source);
    // Invalidated even for a null source, so field and design then map zero columns.
    invalidateFields();
    if (source == nullptr) {
        return;
    }
    // Marked before the views hear of the change, so that they never see the old mapping.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
            &HistoryGridModel::invalidateFields);
    connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this,
            &HistoryGridModel::invalidateFields);
    connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
            &HistoryGridModel::invalidateFields);
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &HistoryGridModel::invalidateFields);
}

void HistoryGridModel::invalidateFields()
{
    m_mapped = false;
}

void HistoryGridModel::mapFields() const
{
    if (m_mapped) {
        return;
    }
    m_mapped = true;
    m_fields.clear();
    m_designs.clear();
    const QAbstractItemModel* source = sourceModel();
    const auto* query = qobject_cast<const QSqlQueryModel*>(source);
    const int count = source != nullptr ? source->columnCount() : 0;
    // A QSqlQueryModel names its columns through its record; any other source falls back to the
    // horizontal header text.
    const QSqlRecord record = query != nullptr ? query->record() : QSqlRecord();
    for (int section = 0; section < count; ++section) {
        const QString name = query != nullptr
                                 ? record.fieldName(section)
                                 : source->headerData(section, Qt::Horizontal).toString();
        m_fields.append(name);
        const GridColumn* found = nullptr;
        // Matched without regard to case. A field with no designed column stores nullptr, shows as
        // Text and gets no designed title.
        for (const GridColumn& column : gridColumns(m_grid)) {
            if (name.compare(QLatin1String(column.field), Qt::CaseInsensitive) == 0) {
                found = &column;
                break;
            }
        }
        m_designs.push_back(found);
    }
    const QString colorField =
        m_grid == HistoryGrid::Outgoing ? QStringLiteral("status") : QStringLiteral("typ");
    // Becomes -1 when the query lacks the colour column, and rowBackground then colours every row
    // as if the value were NULL.
    m_colorSection = static_cast<int>(m_fields.indexOf(colorField));
}

QString HistoryGridModel::field(int section) const
{
    mapFields();
    return section >= 0 && section < m_fields.size() ? m_fields[section] : QString();
}

int HistoryGridModel::section(const QString& field) const
{
    mapFields();
    for (int section = 0; section < m_fields.size(); ++section) {
        if (m_fields[section].compare(field, Qt::CaseInsensitive) == 0) {
            return section;
        }
    }
    return -1;
}

const GridColumn* HistoryGridModel::design(int section) const
{
    mapFields();
    return section >= 0 && section < static_cast<int>(m_designs.size()) ? m_designs[section]
                                                                        : nullptr;
}

void HistoryGridModel::setTitles(QHash<QString, QString> titles)
{
    m_titles = std::move(titles);
    // Tells attached views to refetch every title; with no columns there is nothing to announce.
    if (const int count = columnCount(); count > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, count - 1);
    }
}

QString HistoryGridModel::title(const GridColumn& column) const
{
    // An empty translation counts as none.
    const QString translated = m_titles.value(QLatin1String(column.field));
    return translated.isEmpty() ? column.titleText() : translated;
}

QVariant HistoryGridModel::rowBackground(int row) const
{
    mapFields();
    // For example, an outgoing status of 12 gives the delivered colour, converted from its stored
    // integer. An incoming kind other than the two known ones gives no brush, so the view's
    // default background shows.
    const QVariant value = m_colorSection < 0
                               ? QVariant()
                               : sourceModel()->data(sourceModel()->index(row, m_colorSection));
    if (m_grid == HistoryGrid::Outgoing) {
        return QBrush(fromWindowsColor(outgoingRowColor(value, m_colors)));
    }
    const std::optional<int> color = incomingRowColor(value, m_colors);
    return color ? QVariant(QBrush(fromWindowsColor(*color))) : QVariant();
}

QVariant HistoryGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || sourceModel() == nullptr) {
        return QVariant();
    }
    switch (role) {
        case Qt::DisplayRole: {
            const GridColumn* column = design(index.column());
            // Columns without a design are formatted as Text.
            return cellText(column != nullptr ? column->kind : ValueKind::Text,
                            QIdentityProxyModel::data(index, Qt::DisplayRole));
        }
        case Qt::ToolTipRole: {
            // Long texts do not fit their column; the whole text is a hover away.
            const GridColumn* column = design(index.column());
            if (column == nullptr || column->kind != ValueKind::Text) {
                return QVariant();
            }
            const QString text = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        case Qt::TextAlignmentRole: {
            const GridColumn* column = design(index.column());
            // Decimal and Integer columns are right-aligned and everything else left-aligned, all
            // centred vertically.
            const bool number = column != nullptr && (column->kind == ValueKind::Decimal ||
                                                      column->kind == ValueKind::Integer);
            return static_cast<int>((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        case Qt::BackgroundRole:
            return rowBackground(index.row());
        case Qt::ForegroundRole:
            // Fixed black text, whatever the palette says.
            return QBrush(Qt::black);
        default:
            return QIdentityProxyModel::data(index, role);
    }
}

QVariant HistoryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    if (orientation == Qt::Vertical) {
        // The row header only marks the current row; numbering a lazily fetched query would
        // only count what has been fetched.
        return QVariant();
    }
    if (const GridColumn* column = design(section)) {
        return title(*column);
    }
    // A column with no design shows its raw field name as the title.
    return field(section);
}

}  // namespace zuvelo

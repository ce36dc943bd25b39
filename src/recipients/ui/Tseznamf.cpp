#include "recipients/ui/Tseznamf.h"

#include "store/SqlErrorText.h"
#include "util/Error.h"

#include <QAction>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace zuvelo {
namespace {

constexpr QSize kClientArea(342, 537);
constexpr int kRowHeight = 17;
constexpr int kWidestColumn = 160;

}  // namespace

Tseznamf::Tseznamf(bool& sortAscending, QWidget* parent)
    : QDialog(parent),
      m_sortAscending(sortAscending),
      m_seznamq(new QSqlQueryModel(this)),
      m_sorted(new QSortFilterProxyModel(this)),
      m_grid(new QTableView(this)),
      m_pidat1(new QAction(QStringLiteral("přidat"), this))
{
    setObjectName(QStringLiteral("seznamf"));
    setWindowTitle(QStringLiteral("příjemci"));
    setModal(true);
    resize(kClientArea);
    m_seznamq->setObjectName(QStringLiteral("seznamq"));
    m_pidat1->setObjectName(QStringLiteral("pidat1"));
    m_grid->setObjectName(QStringLiteral("seznamjvdbgrid"));
    m_sorted->setSourceModel(m_seznamq);
    m_grid->setModel(m_sorted);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->horizontalHeader()->setFixedHeight(kRowHeight);
    m_grid->horizontalHeader()->setMaximumSectionSize(kWidestColumn);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_grid->addAction(m_pidat1);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tseznamf::seznamjvdbgridTitleClick);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void Tseznamf::open(const QSqlDatabase& db, const QString& statement)
{
    m_sorted->sort(-1);  // the statement's own order until a title is clicked
    m_seznamq->setQuery(statement, db);
    if (m_seznamq->lastError().isValid()) {
        const QString text = sqlErrorText(m_seznamq->lastError());
        m_seznamq->clear();
        throw Error(text);
    }
}

QList<QSqlRecord> Tseznamf::selectedRecords() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    QList<QSqlRecord> records;
    for (const int row : rows) {
        records.append(m_seznamq->record(m_sorted->mapToSource(m_sorted->index(row, 0)).row()));
    }
    return records;
}

void Tseznamf::seznamjvdbgridTitleClick(int column)
{
    m_sortAscending = !m_sortAscending;
    m_sorted->sort(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

}  // namespace zuvelo

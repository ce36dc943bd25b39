#include "recipients/ui/Tseznamf.h"

#include "history/LayoutFile.h"
#include "history/WindowPlacement.h"
#include "history/ui/FormPlacement.h"
#include "store/SqlErrorText.h"
#include "util/Error.h"

#include <QAction>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace zuvelo {
namespace {

constexpr QSize kClientArea(342, 537);
const QLatin1StringView kFormSection("seznamf");
const QLatin1StringView kGridSection("seznamf\\Tseznamf");
const QLatin1StringView kKeyPrefix("seznamq");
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

void Tseznamf::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    readLayout();
}

void Tseznamf::hideEvent(QHideEvent* event)
{
    storeLayout();
    QDialog::hideEvent(event);
}

void Tseznamf::readLayout()
{
    LayoutFile file(LayoutFile::defaultPath());
    file.load();
    if (!m_placed) {
        m_placed = true;
        if (const std::optional<WindowPlacement> placement =
                WindowPlacement::read(file, kFormSection)) {
            FormPlacement::apply(*this, *placement);
        }
    }
    // Only the place and the width come back; the visible flag is written, not read.
    QHeaderView* header = m_grid->horizontalHeader();
    const int character = std::max(1, m_grid->fontMetrics().averageCharWidth());
    QList<std::pair<int, int>> places;  // place, column
    const QSqlRecord fields = m_seznamq->record();
    for (int column = 0; column < fields.count(); ++column) {
        const QString field = fields.fieldName(column);
        const std::optional<QString> entry = file.value(kGridSection, kKeyPrefix + field);
        const QStringList parts = entry ? entry->split(QLatin1Char(',')) : QStringList();
        bool placeOk = false;
        bool widthOk = false;
        const int place = parts.value(0).toInt(&placeOk);
        const int width = parts.value(1).toInt(&widthOk);
        if (widthOk && width > 0) {
            header->resizeSection(column, std::min(width * character, kWidestColumn));
        }
        if (placeOk) {
            places.append({place, column});
        }
    }
    std::sort(places.begin(), places.end());
    for (const auto& [place, column] : places) {
        const int to = std::clamp(place, 0, header->count() - 1);
        header->moveSection(header->visualIndex(column), to);
    }
}

void Tseznamf::storeLayout()
{
    LayoutFile file(LayoutFile::defaultPath());
    file.load();
    FormPlacement::capture(*this).write(file, kFormSection);
    file.eraseSection(kGridSection);
    QHeaderView* header = m_grid->horizontalHeader();
    const int character = std::max(1, m_grid->fontMetrics().averageCharWidth());
    const QSqlRecord fields = m_seznamq->record();
    for (int column = 0; column < fields.count(); ++column) {
        file.setValue(kGridSection, kKeyPrefix + fields.fieldName(column),
                      QStringLiteral("%1,%2,%3")
                          .arg(header->visualIndex(column))
                          .arg(header->sectionSize(column) / character)
                          .arg(header->isSectionHidden(column) ? 0 : 1));
    }
    file.save();  // a folder that cannot be written keeps the layout of this run only
}

void Tseznamf::seznamjvdbgridTitleClick(int column)
{
    m_sortAscending = !m_sortAscending;
    m_sorted->sort(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

}  // namespace zuvelo

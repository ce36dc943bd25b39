#pragma once

#include <QDialog>
#include <QList>
#include <QSqlRecord>

class QAction;
class QSortFilterProxyModel;
class QSqlDatabase;
class QSqlQueryModel;
class QTableView;

namespace zuvelo {

// The recipient picker window: the rows of one source (name and number, and what else the
// source's statement returns) to add to the recipient list.
class Tseznamf final : public QDialog
{
    Q_OBJECT

public:
    // sortAscending: the one sort flag of the program run, shared by every opening.
    Tseznamf(bool& sortAscending, QWidget* parent = nullptr);

    // Runs the statement on the connection into the grid; throws Error with the database's text.
    void open(const QSqlDatabase& db, const QString& statement);
    // The selected rows in the order the grid shows them.
    QList<QSqlRecord> selectedRecords() const;
    QTableView* grid() const { return m_grid; }
    QAction* pidat1() const { return m_pidat1; }

    // A click on a column title: the rows fetched so far sorted on it, the direction flipped.
    void seznamjvdbgridTitleClick(int column);

protected:
    // Shown: the layout file is read again, the placement restored the first time in a run and
    // the fields' places and widths every time. Hidden: both are written and the file flushed.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void readLayout();
    void storeLayout();

    bool& m_sortAscending;
    QSqlQueryModel* m_seznamq;
    QSortFilterProxyModel* m_sorted;
    QTableView* m_grid;
    QAction* m_pidat1;
    bool m_placed = false;
};

}  // namespace zuvelo

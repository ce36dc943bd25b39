#pragma once

#include <QDialog>
#include <QList>
#include <QSqlRecord>

class QAction;
class QSqlDatabase;
class QTableView;

namespace zuvelo {

class PickerRows;

// The recipient picker window: the rows of one source (name and number, and what else the
// source's statement returns) to add to the recipient list.
class Tseznamf final : public QDialog
{
    Q_OBJECT

public:
    // sortAscending: the one sort flag of the program run, shared by every opening.
    Tseznamf(bool& sortAscending, QWidget* parent = nullptr);

    // More rows than the picker holds; such a statement is refused.
    static constexpr qsizetype kMostRows = 200000;

    // Runs the statement on the connection and takes every row into the grid; false, with
    // the grid emptied, when it yields more than kMostRows. Throws Error with the database's
    // text.
    bool open(const QSqlDatabase& db, const QString& statement);
    // The selected rows in the order the grid shows them.
    QList<QSqlRecord> selectedRecords() const;
    QTableView* grid() const { return m_grid; }
    QAction* pidat1() const { return m_pidat1; }

    // A click on a column title: every row sorted on it, the direction flipped.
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
    PickerRows* m_seznamq;
    QTableView* m_grid;
    QAction* m_pidat1;
    bool m_placed = false;
};

}  // namespace zuvelo

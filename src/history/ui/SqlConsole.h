#pragma once

#include <QObject>

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

namespace zuvelo {

class HistoryGrids;
class WindowContext;

// The hidden "sql" tab: any statement against the history connection, a query's rows listed
// as lines, any other statement executed.
class SqlConsole final : public QObject
{
    Q_OBJECT

public:
    // window: the form that holds the tab, its controls and the action under their names.
    SqlConsole(WindowContext& context, QWidget& window, HistoryGrids& grids,
               QObject* parent = nullptr);

    // Ctrl+F12: the tab shown and brought to the front; it stays until the program ends.
    void zobrazitsqltsExecute();
    void sqlbClick();

private:
    WindowContext& m_context;
    HistoryGrids& m_grids;
    QTabWidget* m_pc1;
    QWidget* m_sqlts;
    QLineEdit* m_sqlle;
    QPlainTextEdit* m_sqlmemo;
};

}  // namespace zuvelo

#pragma once

#include <QObject>

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;

namespace zuvelo {

class HistoryGrids;
class WindowContext;

// The console's controls on the "sql" tab; the window shows the tab.
struct SqlConsoleControls
{
    const QLineEdit* statement = nullptr;  // sqlle
    QPlainTextEdit* output = nullptr;      // sqlmemo
    const QAbstractButton* run = nullptr;  // sqlb
};

// The hidden "sql" tab's console: any statement against the history connection, a query's rows
// listed as lines, any other statement executed.
class SqlConsole final : public QObject
{
    Q_OBJECT

public:
    SqlConsole(WindowContext& context, const SqlConsoleControls& controls, HistoryGrids& grids,
               QObject* parent = nullptr);

    void sqlbClick();

private:
    WindowContext& m_context;
    HistoryGrids& m_grids;
    SqlConsoleControls m_ui;
};

}  // namespace zuvelo

#include "history/ui/SqlConsole.h"

#include "history/ValueLine.h"
#include "history/ui/HistoryGrids.h"
#include "store/HistoryTables.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "widgets/NamedChild.h"
#include "widgets/WindowContext.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace zuvelo {
namespace {

constexpr int kShortestStatement = 5;

}  // namespace

SqlConsole::SqlConsole(WindowContext& context, QWidget& window, HistoryGrids& grids,
                       QObject* parent)
    : QObject(parent),
      m_context(context),
      m_grids(grids),
      m_pc1(namedChild<QTabWidget>(window, "pc1")),
      m_sqlts(namedChild<QWidget>(window, "sqlts")),
      m_sqlle(namedChild<QLineEdit>(window, "sqlle")),
      m_sqlmemo(namedChild<QPlainTextEdit>(window, "sqlmemo"))
{
    auto* action = namedChild<QAction>(window, "zobrazitsqlts");
    window.addAction(action);  // its shortcut works wherever the focus is in the window
    connect(action, &QAction::triggered, this, &SqlConsole::zobrazitsqltsExecute);
    connect(namedChild<QAbstractButton>(window, "sqlb"), &QAbstractButton::clicked, this,
            &SqlConsole::sqlbClick);
}

void SqlConsole::zobrazitsqltsExecute()
{
    m_pc1->setTabVisible(m_pc1->indexOf(m_sqlts), true);
    m_pc1->setCurrentWidget(m_sqlts);
}

void SqlConsole::sqlbClick()
{
    const QString statement = m_sqlle->text();
    if (statement.size() < kShortestStatement) {
        return;
    }
    QStringList lines;
    const auto show = [&] {
        if (!lines.isEmpty()) {
            m_sqlmemo->appendPlainText(lines.join(QLatin1Char('\n')));
        }
    };
    try {
        // Only the lower-case keyword makes a query; "SELECT" runs as a command.
        if (statement.contains(QLatin1String("select"), Qt::CaseSensitive)) {
            ValueLine valueLine;
            historytables::forEachRow(m_context.database(), statement,
                                      [&](const QSqlQuery& row) { lines.append(valueLine(row)); });
        } else {
            historytables::execute(m_context.database(), statement);
        }
    } catch (const Error& error) {
        show();  // the rows read before the failure stay
        m_context.notifier().message(dmText(Txt::ErrorCaption), error.text(), BoxIcon::Error);
        return;
    }
    show();
    m_grids.reopenAtFirstRow(HistoryGrid::Outgoing);
    m_grids.reopenAtFirstRow(HistoryGrid::Incoming);
}

}  // namespace zuvelo

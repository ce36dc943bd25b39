/*
 * Runs the statement typed on the sql tab against the history database when the run button is
 * clicked. A statement containing "select" is read row by row, each row turned into one line by
 * ValueLine; any other statement is executed. After success both grids run their queries again
 * from the first row; after an Error the rows read so far are shown, an error box appears and the
 * grids stay as they were.
 */
#include "history/ui/SqlConsole.h"

#include "app/context/WindowContext.h"
#include "history/ValueLine.h"
#include "history/ui/HistoryGrids.h"
#include "store/HistoryTables.h"
#include "util/Dm.h"
#include "util/Error.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace zuvelo {
namespace {

// Shorter statements are ignored: "drop" has four characters and does nothing.
constexpr int kShortestStatement = 5;

}  // namespace

SqlConsole::SqlConsole(WindowContext& context, const SqlConsoleControls& controls,
                       HistoryGrids& grids, QObject* parent)
    : QObject(parent), m_context(context), m_grids(grids), m_ui(controls)
{
    connect(m_ui.run, &QAbstractButton::clicked, this, &SqlConsole::sqlbClick);
}

void SqlConsole::sqlbClick()
{
    const QString statement = m_ui.statement->text();
    if (statement.size() < kShortestStatement) {
        return;
    }
    QStringList lines;
    // Appends all collected lines as one block, and nothing when no row was read.
    const auto show = [&] {
        if (!lines.isEmpty()) {
            m_ui.output->appendPlainText(lines.join(QLatin1Char('\n')));
        }
    };
    try {
        // Only the lower-case keyword makes a query; "SELECT" runs as a command.
        if (statement.contains(QLatin1String("select"), Qt::CaseSensitive)) {
            // One ValueLine serves every row of the query.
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
    // Both grids are reopened, because the statement may have changed either table.
    m_grids.reopenAtFirstRow(HistoryGrid::Outgoing);
    m_grids.reopenAtFirstRow(HistoryGrid::Incoming);
}

}  // namespace zuvelo

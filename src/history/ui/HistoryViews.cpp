/*
 * Connects the menu actions and the grids' double clicks to three views of the rows the grids
 * stand on: a message's text in a notifier box, a row's record as a text file, and a number's
 * conversation as a text file. Every view reads its row through HistoryGrids::currentRecord, so an
 * empty grid shows nothing. The text files are written into the temporary folder by writeViewFile,
 * named from the context clock's current moment, and handed to launchfile. An Error from the
 * database or from writing goes to the context's general error report.
 */
#include "history/ui/HistoryViews.h"

#include "app/context/WindowContext.h"
#include "history/HistoryFiles.h"
#include "history/HistoryViewText.h"
#include "history/ui/HistoryGrids.h"
#include "util/Clock.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/FileRoutines.h"
#include "util/Launch.h"
#include "util/PhoneNumber.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTableView>

namespace zuvelo {

HistoryViews::HistoryViews(WindowContext& context, const HistoryViewControls& controls,
                           HistoryGrids& grids, QObject* parent)
    : QObject(parent), m_context(context), m_grids(grids)
{
    connect(controls.outgoingMessage, &QAction::triggered, this,
            [this] { zobrazitzpravu(HistoryGrid::Outgoing); });
    connect(controls.incomingMessage, &QAction::triggered, this,
            [this] { zobrazitzpravu(HistoryGrid::Incoming); });
    connect(controls.conversation, &QAction::triggered, this,
            &HistoryViews::zobrazkonverzacimiClick);
    // The grid is captured by value, so each grid's double click opens the record of that same
    // grid.
    for (const HistoryGrid grid : {HistoryGrid::Outgoing, HistoryGrid::Incoming}) {
        connect(m_grids.view(grid), &QTableView::doubleClicked, this,
                [this, grid] { zobrazvnotepadu(grid); });
    }
}

void HistoryViews::zobrazitzpravu(HistoryGrid grid)
{
    // With no current row, for example in an empty grid, no box appears.
    if (const auto row = m_grids.currentRecord(grid)) {
        m_context.notifier().message(QCoreApplication::applicationName(),
                                     row->value(QStringLiteral("sms")).toString(), BoxIcon::None);
    }
}

void HistoryViews::zobrazvnotepadu(HistoryGrid grid)
{
    if (const auto row = m_grids.currentRecord(grid)) {
        openViewFile(recordViewLines(grid, *row));
    }
}

void HistoryViews::zobrazkonverzacimiClick()
{
    const auto row = m_grids.currentRecord(HistoryGrid::Outgoing);
    if (!row) {
        return;
    }
    // The number comes from the outgoing grid's row, whichever grid the user last looked at.
    const QString number = conversationNumber(row->value(QStringLiteral("phone")).toString());
    if (number.size() < kNationalTailLength) {
        // Fixed texts, not translated; the search goes on all the same.
        m_context.notifier().message(QStringLiteral("chyba"), QStringLiteral("Zřejmě vadné číslo."),
                                     BoxIcon::Error);
    }
    zobrazkonverzaci(number);
}

void HistoryViews::zobrazkonverzaci(const QString& number)
{
    // A failing read reports its error, and no file is written or opened.
    try {
        openViewFile(conversationLines(m_context.database(), number));
    } catch (const Error& error) {
        m_context.generalError(error.text());
    }
}

void HistoryViews::openViewFile(const QStringList& lines)
{
    // The lines are joined without separators and trimmed, so a list holding only blank lines
    // writes no file: {"", "  "} joins to "  ", which trims to empty.
    if (lines.join(QString()).trimmed().isEmpty()) {
        return;
    }
    QString path;
    try {
        path = writeViewFile(tempfolder(), m_context.clock().now(), lines);
    } catch (const Error& error) {
        m_context.generalError(error.text());
        return;
    }
    // The viewer is started only for a file that exists on disk after writing.
    if (QFileInfo::exists(path)) {
        launchfile(path, QString(), QString());  // not waited for
    }
}

}  // namespace zuvelo

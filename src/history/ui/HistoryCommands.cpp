/*
 * Connects the history pop-up menu actions to commands. Each command reads the current row from
 * HistoryGrids and acts on the database through the window context: it exports a grid's statement
 * to a file, shows the summed price, asks for a new message prefilled from a row, or deletes an
 * outgoing row. Database failures arrive as Error and are reported through generalError rather
 * than rethrown.
 */
#include "history/ui/HistoryCommands.h"

#include "app/context/WindowContext.h"
#include "history/CellText.h"
#include "history/ExportRows.h"
#include "history/HistoryFiles.h"
#include "history/ValueLine.h"
#include "history/ui/HistoryGrids.h"
#include "store/HistoryTables.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/PhoneNumber.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QTableView>

namespace zuvelo {

HistoryCommands::HistoryCommands(WindowContext& context, const HistoryCommandControls& controls,
                                 HistoryGrids& grids, QObject* parent)
    : QObject(parent), m_context(context), m_grids(grids)
{
    connect(controls.exportOutgoing, &QAction::triggered, this,
            [this] { exportcsv(HistoryGrid::Outgoing); });
    connect(controls.exportIncoming, &QAction::triggered, this,
            [this] { exportcsv(HistoryGrid::Incoming); });
    connect(controls.totalPrice, &QAction::triggered, this, &HistoryCommands::cenavechzprv1Click);
    connect(controls.copyAsNew, &QAction::triggered, this, &HistoryCommands::kopiejakonov1Click);
    connect(controls.reply, &QAction::triggered, this, &HistoryCommands::odpovdt1Click);
    connect(controls.deleteRow, &QAction::triggered, this, &HistoryCommands::odstranitzznam1Click);
}

void HistoryCommands::exportcsv(HistoryGrid grid)
{
    // Only checks that the grid has rows; an empty grid opens no dialog and writes nothing.
    if (!m_grids.currentRecord(grid)) {
        return;
    }
    FileDialogRequest request;
    request.folder = m_context.programFolder();
    request.filter = QStringLiteral("soubory csv (*.csv)");
    request.defaultSuffix = QStringLiteral("csv");
    const QString path = m_context.dialogs().saveFileName(request);
    // An empty path means the dialog was cancelled; a path that refusedProgramFile rejects is
    // dropped the same way.
    if (path.isEmpty() || m_context.refusedProgramFile(path)) {
        return;
    }
    // This is the grid's current statement, including any ordering a title click added, so the
    // file follows the grid's order.
    const QString statement = m_grids.statement(grid);
    try {
        // exportRows hands each row line to the writer; an Error from the query or from the file
        // lands in the same catch.
        writeExportFile(path, [&](const std::function<void(const QString&)>& line) {
            exportRows(m_context.database(), statement, line);
        });
    } catch (const Error& error) {
        m_context.generalError(error.text());
    }
}

void HistoryCommands::cenavechzprv1Click()
{
    QVariant sum;
    try {
        sum = historytables::sumOfPrices(m_context.database());
    } catch (const Error& error) {
        m_context.generalError(error.text());
        return;
    }
    // The sum is shown in the same decimal format the grids use.
    m_context.notifier().message(dmText(Txt::InformationCaption),
                                 fieldText(ValueKind::Decimal, sum), BoxIcon::Information);
}

void HistoryCommands::kopiejakonov1Click()
{
    // An empty grid has nothing to copy: a message being written stays.
    if (const auto row = m_grids.currentRecord(HistoryGrid::Outgoing)) {
        emit composeWanted(row->value(QStringLiteral("phone")).toString(),
                           row->value(QStringLiteral("name")).toString(),
                           row->value(QStringLiteral("sms")).toString());
    }
}

void HistoryCommands::odpovdt1Click()
{
    const auto row = m_grids.currentRecord(HistoryGrid::Incoming);
    if (!row) {
        return;
    }
    const QString sender = row->value(QStringLiteral("sender")).toString();
    // platnecislo decides whether the sender can be answered. When it cannot, the command ends
    // without any message.
    if (!platnecislo(sender)) {
        return;  // a short code cannot be answered
    }
    QString name;
    try {
        name = historytables::nameLikePhone(m_context.database(), sender);
    } catch (const Error& error) {
        m_context.generalError(error.text());
        return;
    }
    // The text is left empty for the new reply; only the number and the name looked up for it are
    // filled.
    emit composeWanted(sender, name, QString());
}

void HistoryCommands::odstranitzznam1Click()
{
    const auto row = m_grids.currentRecord(HistoryGrid::Outgoing);
    // The confirmation is asked only when the grid has a row, thanks to the short-circuit.
    if (!row || !m_context.notifier().question(dmText(Txt::QuestionCaption),
                                               dmText(Txt::ConfirmDeleteRow))) {
        return;
    }
    try {
        historytables::deleteOutgoing(m_context.database(),
                                      row->value(QStringLiteral("id")).toLongLong());
    } catch (const Error& error) {
        m_context.generalError(error.text());
        return;
    }
    // The deleted row no longer exists, so the grid is reopened with its cursor on the first row.
    m_grids.reopenAtFirstRow(HistoryGrid::Outgoing);
}

}  // namespace zuvelo

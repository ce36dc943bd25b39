#include "history/ui/HistoryCommands.h"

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
#include "widgets/NamedChild.h"
#include "widgets/WindowContext.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

namespace zuvelo {

HistoryCommands::HistoryCommands(WindowContext& context, QWidget& window, HistoryGrids& grids,
                                 QObject* parent)
    : QObject(parent),
      m_context(context),
      m_grids(grids),
      m_phonele(namedChild<QLineEdit>(window, "phonele")),
      m_namecb(namedChild<QComboBox>(window, "namecb")),
      m_smsmemo(namedChild<QPlainTextEdit>(window, "smsmemo")),
      m_pc1(namedChild<QTabWidget>(window, "pc1")),
      m_smsts(namedChild<QWidget>(window, "smsts"))
{
    connect(namedChild<QAction>(window, "exportcsv1"), &QAction::triggered, this,
            [this] { exportcsv(HistoryGrid::Outgoing); });
    connect(namedChild<QAction>(window, "exportcsv2"), &QAction::triggered, this,
            [this] { exportcsv(HistoryGrid::Incoming); });
    connect(namedChild<QAction>(window, "cenavechzprv1"), &QAction::triggered, this,
            &HistoryCommands::cenavechzprv1Click);
    connect(namedChild<QAction>(window, "kopiejakonov1"), &QAction::triggered, this,
            &HistoryCommands::kopiejakonov1Click);
    connect(namedChild<QAction>(window, "odpovdt1"), &QAction::triggered, this,
            &HistoryCommands::odpovdt1Click);
    connect(namedChild<QAction>(window, "odstranitzznam1"), &QAction::triggered, this,
            &HistoryCommands::odstranitzznam1Click);
}

void HistoryCommands::exportcsv(HistoryGrid grid)
{
    if (!m_grids.currentRecord(grid)) {
        return;
    }
    FileDialogRequest request;
    request.folder = m_context.programFolder();
    request.filter = QStringLiteral("soubory csv (*.csv)");
    request.defaultSuffix = QStringLiteral("csv");
    const QString path = m_context.dialogs().saveFileName(request);
    if (path.isEmpty() || m_context.refusedProgramFile(path)) {
        return;
    }
    const QString statement = m_grids.statement(grid);
    try {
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
    m_context.notifier().message(dmText(Txt::InformationCaption),
                                 fieldText(ValueKind::Decimal, sum), BoxIcon::Information);
}

void HistoryCommands::toComposeTab(const QString& phone, const QString& name, const QString& sms)
{
    m_phonele->setText(phone);
    m_namecb->setEditText(name);
    QString text = sms;
    m_smsmemo->setPlainText(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    m_pc1->setCurrentWidget(m_smsts);
}

void HistoryCommands::kopiejakonov1Click()
{
    const auto row = m_grids.currentRecord(HistoryGrid::Outgoing);
    toComposeTab(row ? row->value(QStringLiteral("phone")).toString() : QString(),
                 row ? row->value(QStringLiteral("name")).toString() : QString(),
                 row ? row->value(QStringLiteral("sms")).toString() : QString());
}

void HistoryCommands::odpovdt1Click()
{
    const auto row = m_grids.currentRecord(HistoryGrid::Incoming);
    if (!row) {
        return;
    }
    const QString sender = row->value(QStringLiteral("sender")).toString();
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
    toComposeTab(sender, name, QString());
}

void HistoryCommands::odstranitzznam1Click()
{
    const auto row = m_grids.currentRecord(HistoryGrid::Outgoing);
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
    m_grids.reopenAtFirstRow(HistoryGrid::Outgoing);
}

}  // namespace zuvelo

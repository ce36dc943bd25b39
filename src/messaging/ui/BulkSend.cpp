#include "messaging/ui/BulkSend.h"

#include "app/context/WindowContext.h"
#include "recipients/RecipientItem.h"
#include "recipients/ui/RecipientList.h"
#include "store/DatabaseConnection.h"
#include "store/HistoryLocked.h"
#include "util/Dm.h"
#include "util/Error.h"

#include <QPointer>
#include <QTimer>
#include <memory>

namespace zuvelo {

BulkSend::BulkSend(WindowContext& context, RecipientList& recipients, Sources sources,
                   QObject* parent)
    : QObject(parent), m_context(context), m_recipients(recipients), m_sources(std::move(sources))
{}

bool BulkSend::goOn() const
{
    // Closing the window stops the send after the message in flight, like the stop button.
    return !m_stopped && !m_context.closing();
}

void BulkSend::start(const QString& name, const QString& phone)
{
    // The typed number, also in bulk mode.
    send(name, phone, [this](const SendOutcome& outcome) {
        (outcome.accepted() ? m_successes : m_failures)++;
        startEntries();
    });
}

void BulkSend::send(const QString& name, const QString& phone,
                    std::function<void(const SendOutcome&)> then)
{
    auto outcome = std::make_shared<SendOutcome>();
    const GatewayClient client = m_context.gateway(true);
    SendJournal* journal = &m_context.journal();
    const auto database = m_context.jobDatabase();
    const QString text = m_sources.text();
    // A message the gateway took waits for a locked history until the program closes.
    const std::function<bool()> keepTrying = [context = &m_context] { return !context->closing(); };
    m_context.jobs().start(
        [outcome, client, journal, database, name, phone, text, keepTrying] {
            // The history is written here too, so a locked file never holds up the window.
            std::unique_ptr<DatabaseConnection> connection;
            for (;;) {
                try {
                    connection = database();
                    break;
                } catch (const HistoryLocked&) {
                    if (!keepTrying()) {
                        return;  // the window closed while it waited: this one is not sent
                    }
                    client.statusText(dmText(Txt::HistoryLockedRetrying));
                } catch (const Error&) {
                    break;  // no history: an accepted message stays in the journal, with a box
                }
            }
            const QSqlDatabase db = connection ? connection->database() : QSqlDatabase();
            *outcome = sendsms(client, db, name, phone, text, journal, keepTrying);
        },
        [guard = QPointer<BulkSend>(this), outcome,
         then = std::move(then)](std::exception_ptr error) {
            if (guard.isNull()) {
                return;
            }
            if (error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    guard->m_error = QString::fromUtf8(e.what());
                } catch (...) {
                    guard->m_error = QStringLiteral("Unknown error.");
                }
                guard->finish();
                return;
            }
            guard->m_result = outcome->result;
            emit guard->messageEnded(*outcome);
            then(*outcome);
        });
}

void BulkSend::startEntries()
{
    if (m_recipients.seznamcount() == 0 || !m_sources.bulk() || !goOn()) {
        finish();
        return;
    }
    m_entries = m_recipients.count();
    emit entriesStarted(m_recipients.seznamcount());
    advance(0);
}

void BulkSend::advance(int index)
{
    for (int i = index; i < m_entries && goOn(); ++i) {
        if (i < m_recipients.count() && m_recipients.isChecked(i)) {
            const QString item = m_recipients.itemText(i);
            send(extractname(item), extractphone(item),
                 [this, i, item](const SendOutcome& outcome) {
                     if (outcome.accepted()) {
                         m_recipients.setChecked(i, false);
                         ++m_successes;
                     } else {
                         m_context.notifier().message(dmText(Txt::WarningCaption),
                                                      item + QStringLiteral(": ") + outcome.result,
                                                      BoxIcon::Warning);
                         ++m_failures;
                     }
                     emit entryPassed(i);
                     // The next entry after whatever the clerk did meanwhile (stop, close, edits).
                     QTimer::singleShot(0, this, [this, i] { advance(i + 1); });
                 });
            return;
        }
        emit entryPassed(i);
    }
    finish();
}

void BulkSend::finish()
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    emit finished();
}

}  // namespace zuvelo

/*
 * Handles the window's gateway exchanges other than sending: credit queries, delivery and incoming
 * tracking, the checks the user asks for, and the dump of unconfirmed messages. Each tracking
 * timer tick starts a worker in its own thread slot and stops the timer. The worker's runEnded or
 * runFailed callback sets the next interval from that kind's TrackingBackoff and restarts the
 * timer. User actions go through runInteractive: a shared_ptr result is filled by the work lambda
 * and read in the completion lambda. m_account holds the shared credit and price state, which
 * showAccount shows on the labels and emits as accountChanged.
 */
#include "messaging/ui/GatewayWork.h"

#include "app/context/WindowContext.h"
#include "gateway/CreditQuery.h"
#include "gateway/DeliveryReportQuery.h"
#include "gateway/ExchangeLog.h"
#include "gateway/IncomingQuery.h"
#include "gateway/IncomingStore.h"
#include "messaging/Tgetcreditsilent.h"
#include "messaging/Tgetdeliverythread.h"
#include "messaging/Tgetincomingthread.h"
#include "messaging/UnconfirmedDump.h"
#include "store/HistoryDatabase.h"
#include "store/StandingQuery.h"
#include "util/Clock.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/ExecutableNames.h"
#include "util/NetState.h"
#include "util/Regional.h"
#include "util/ThreadSlots.h"
#include "widgets/Dialogs.h"
#include "widgets/ReleaseWatcher.h"
#include "widgets/ValueLabel.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <memory>

namespace zuvelo {
namespace {

// The Czech words, and the same texts in the language in use.
bool showsNoNews(const QString& text)
{
    // The fixed phrase is matched along with the two texts in the language in use, so a no-news
    // reply is caught in either wording; showProgress uses this to leave out balloons.
    return text.contains(QStringLiteral("Žádné nové")) ||
           text.contains(dmText(Txt::NoNewIncoming)) || text.contains(dmText(Txt::NoNewReports));
}

}  // namespace

// Every control pointer is dereferenced here or later, so none may be null. Each backoff starts
// from its timer's interval as set before construction.
GatewayWork::GatewayWork(WindowContext& context, const GatewayControls& controls,
                         std::chrono::hours deliveryLookBack, QObject* parent)
    : QObject(parent),
      m_context(context),
      m_deliveryLookBack(deliveryLookBack),
      m_ui(controls),
      m_deliveryBackoff(std::chrono::milliseconds(controls.deliveryTimer->interval())),
      m_incomingBackoff(std::chrono::milliseconds(controls.incomingTimer->interval()))
{
    connect(m_ui.deliveryTimer, &QTimer::timeout, this, &GatewayWork::deliverytimerTimer);
    connect(m_ui.incomingTimer, &QTimer::timeout, this, &GatewayWork::incomingtimerTimer);
    connect(m_ui.creditButton, &QAbstractButton::clicked, this, &GatewayWork::aktkreditsbClick);
    // The lambdas read the checkbox state only when a mouse button is released over it, and start
    // or stop the matching timer to match.
    ReleaseWatcher::watch(m_ui.delivery, ReleaseWatcher::MouseButtons, this,
                          [this] { deliverychbMouseUp(); });
    ReleaseWatcher::watch(m_ui.incoming, ReleaseWatcher::MouseButtons, this,
                          [this] { incomingchbMouseUp(); });
    connect(m_ui.incomingCheck, &QAction::triggered, this, &GatewayWork::incomingaExecute);
    connect(m_ui.deliveryCheck, &QAction::triggered, this, &GatewayWork::deliveryreportaExecute);
    connect(m_ui.dump, &QAction::triggered, this, &GatewayWork::jakekolivaExecute);
}

QString GatewayWork::now() const
{
    return regionalDateTimeText(m_context.clock().now());
}

void GatewayWork::errorBox(const QString& text)
{
    m_context.notifier().message(dmText(Txt::ErrorCaption), text, BoxIcon::Error);
}

// ---- credit -----------------------------------------------------------------------------

void GatewayWork::startCreditCheck()
{
    // This worker runs without a dialog. A success updates the labels and may show a balloon,
    // while a failure only adds a line to the exchange log.
    m_context.threads().start(
        ThreadSlots::Credit,
        std::make_unique<Tgetcreditsilent>(
            m_context.gateway(false), this,
            [this](const Tinfo& info) { showCreditFromWorker(info); },
            [this](const QString& error) {
                logFailure(dmText(Txt::CreditCheckFailed) + QLatin1Char(' ') + error);
            }));
}

void GatewayWork::loginEntered(bool credit)
{
    // Only timers that are not already running are started, so a countdown under way is not reset.
    // startPolling, by contrast, restarts each one.
    for (auto [option, timer] : {std::pair{m_ui.delivery, m_ui.deliveryTimer},
                                 std::pair{m_ui.incoming, m_ui.incomingTimer}}) {
        if (option->isChecked() && !timer->isActive()) {
            timer->start();
        }
    }
    // The credit is fetched only while background work is allowed, even when the option asks for
    // it.
    if (credit && m_context.backgroundwork()) {
        startCreditCheck();
    }
}

void GatewayWork::startPolling()
{
    for (auto [option, timer] : {std::pair{m_ui.delivery, m_ui.deliveryTimer},
                                 std::pair{m_ui.incoming, m_ui.incomingTimer}}) {
        if (option->isChecked()) {
            timer->start();  // restarted when running
        }
    }
}

void GatewayWork::stopPolling()
{
    m_ui.deliveryTimer->stop();
    m_ui.incomingTimer->stop();
}

void GatewayWork::showSentCredit(const QString& credit)
{
    // Only the credit from the send's reply is merged in, and the stored price list is kept.
    // showCredit replaces the whole account instead.
    m_account.takeSentCredit(credit);
    showAccount();
}

void GatewayWork::showCredit(const Tinfo& info)
{
    m_account = Account::fromCreditQuery(info);
    showAccount();
}

void GatewayWork::showAccount()
{
    m_ui.credit->setValue(m_account.creditText);
    // A query without a price list leaves the three price labels as they were. The credit label
    // and the accountChanged signal are still updated.
    if (m_account.prices) {
        m_ui.priceSk->setValue(regionalNumber(m_account.prices->sk));
        m_ui.priceOther->setValue(regionalNumber(m_account.prices->other));
        m_ui.price->setValue(regionalNumber(m_account.prices->cz));
    }
    emit accountChanged(m_account);
}

void GatewayWork::showCreditFromWorker(const Tinfo& info)
{
    // A fixed text, not translated.
    static const QString kUpdatedAt = QStringLiteral("kredit aktualizován v: ");
    const bool balloons = !m_ui.noTrayHints->isChecked();
    showCredit(info);
    // A status message from the gateway is shown in place of the timestamp, and this branch
    // returns without emitting creditChanged, so the price estimate is not redone.
    if (!info.statusmessage.isEmpty()) {
        m_context.notifier().statusText(0, info.statusmessage);
        if (balloons) {
            m_context.notifier().balloon(QCoreApplication::applicationName(), info.statusmessage);
        }
        return;
    }
    m_context.notifier().statusText(0, kUpdatedAt + now());
    emit creditChanged();
    if (balloons) {
        m_context.notifier().balloon(QCoreApplication::applicationName(), kUpdatedAt + now());
    }
}

void GatewayWork::aktkreditsbClick()
{
    if (m_context.busy()) {
        return;
    }
    // The shared_ptr lets the work lambda fill the result and the completion lambda read it
    // afterwards, whichever of the two is released last.
    auto info = std::make_shared<Tinfo>();
    m_context.runInteractive(
        this, [info, client = m_context.gateway(true)] { *info = getcredit(client); },
        [this, info](const std::optional<QString>& error) {
            if (error) {
                errorBox(*error);  // an unreadable reply changes nothing
                return;
            }
            showCredit(*info);
            // An empty status message falls back to the generic "credit updated" text.
            // creditChanged is emitted in both cases, unlike the worker path.
            m_context.notifier().statusText(0, info->statusmessage.isEmpty()
                                                   ? dmText(Txt::CreditUpdated)
                                                   : info->statusmessage);
            emit creditChanged();
        });
}

// ---- tracking ---------------------------------------------------------------------------

void GatewayWork::showProgress(int panel, const QString& what)
{
    const QString text = now() + QStringLiteral(": ") + what;
    m_context.notifier().statusText(panel, text);
    // The no-news test sees the full text, time prefix included. The balloon text is built again
    // with a second call to now().
    if (!m_ui.noTrayHints->isChecked() && !showsNoNews(text)) {
        m_context.notifier().balloon(QCoreApplication::applicationName(),
                                     now() + QStringLiteral(": ") + what);
    }
}

void GatewayWork::rearm(QTimer& timer, TrackingBackoff& backoff, const QString& statusid)
{
    // The interval is set even when the timer is not restarted, so a later start by the option or
    // a new login uses the interval the backoff gave.
    timer.setInterval(backoff.succeeded());
    // A refused login waits for the user to touch the option or the credentials.
    if (statusid != QLatin1String("401") && !m_context.closing()) {
        timer.start();
    }
}

void GatewayWork::runFailed(QTimer& timer, TrackingBackoff& backoff, int panel, Txt failing,
                            const QString& error)
{
    // The backoff gives the wait before the next run. The message shows it in whole seconds, so
    // 90000 ms is shown as 90, followed by the error text.
    const std::chrono::milliseconds wait = backoff.failed(error);
    const QString text =
        dmText(failing).arg(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) +
        QLatin1Char(' ') + error;
    logFailure(text);
    // Every failure is logged, but the status bar shows it only once the backoff reports a streak
    // of failures.
    if (backoff.failing()) {
        m_context.notifier().statusText(panel, text);
    }
    if (!m_context.closing()) {
        timer.setInterval(wait);
        timer.start();
    }
}

void GatewayWork::logFailure(const QString& text)
{
    // appendExchangeLog reports write failures by throwing Error, and that is caught below.
    try {
        appendExchangeLog(m_context.clock().now(), text);
    } catch (const Error&) {
        // A log that cannot be written loses the line, not the tracking.
    }
}

void GatewayWork::deliverytimerTimer()
{
    if (!m_context.backgroundwork()) {
        return;  // the timer keeps ticking; a send or the shutdown is under way
    }
    Tgetdeliverythread::Window worker;
    // The settings are taken through a callback, so the worker reads the connection string, the
    // mssql option, the client and the time when it runs, not when the timer fires.
    worker.takeSettings = [this] {
        return Tgetdeliverythread::Settings{m_context.effectiveconstr(), m_ui.mssql->isChecked(),
                                            m_context.gateway(false), m_context.clock().now()};
    };
    // Each progress report may have written rows of "outgoing", so the grid is told after every
    // report, not just at the end.
    worker.showProgress = [this](const QString& vysledek) {
        showProgress(1, vysledek);
        emit outgoingChanged();
    };
    worker.runEnded = [this](const QString& statusid) {
        rearm(*m_ui.deliveryTimer, m_deliveryBackoff, statusid);
    };
    worker.runFailed = [this](const QString& error) {
        runFailed(*m_ui.deliveryTimer, m_deliveryBackoff, 1, Txt::DeliveryTrackingFailing, error);
    };
    m_context.threads().start(
        ThreadSlots::Delivery,
        std::make_unique<Tgetdeliverythread>(this, std::move(worker), m_deliveryLookBack));
    // The timer stays stopped while the run is under way. Only the run's runEnded or runFailed
    // callback starts it again, so no two runs overlap.
    m_ui.deliveryTimer->stop();
}

void GatewayWork::incomingtimerTimer()
{
    if (!m_context.backgroundwork()) {
        return;
    }
    Tgetincomingthread::Window worker;
    worker.takeSettings = [this] {
        return Tgetincomingthread::Settings{m_context.effectiveconstr(), m_ui.mssql->isChecked(),
                                            m_context.gateway(false)};
    };
    worker.showProgress = [this](const Tincoming& info) {
        // Incoming progress goes to panel 0 and delivery progress to panel 1. The text joins the
        // gateway's status message and the sender.
        showProgress(0, info.statusmessage + QLatin1Char(' ') + info.sender);
        emit incomingChanged();
    };
    worker.runEnded = [this](const QString& statusid) {
        rearm(*m_ui.incomingTimer, m_incomingBackoff, statusid);
    };
    worker.runFailed = [this](const QString& error) {
        runFailed(*m_ui.incomingTimer, m_incomingBackoff, 0, Txt::IncomingTrackingFailing, error);
    };
    m_context.threads().start(ThreadSlots::Incoming,
                              std::make_unique<Tgetincomingthread>(this, std::move(worker)));
    m_ui.incomingTimer->stop();
}

void GatewayWork::deliverychbMouseUp()
{
    // A checked option starts the timer, which restarts it if it is running. An unchecked one
    // stops it.
    m_ui.delivery->isChecked() ? m_ui.deliveryTimer->start() : m_ui.deliveryTimer->stop();
}

void GatewayWork::incomingchbMouseUp()
{
    m_ui.incoming->isChecked() ? m_ui.incomingTimer->start() : m_ui.incomingTimer->stop();
}

// ---- on demand --------------------------------------------------------------------------

void GatewayWork::deliveryreportaExecute()
{
    if (m_context.busy()) {
        return;
    }
    StandingQuery* query = m_context.history().outgoingq();
    // Nothing happens when the outgoing query or its model is missing or holds no rows.
    if (query == nullptr || query->model() == nullptr || query->model()->rowCount() == 0) {
        return;
    }
    if (!isonline()) {
        m_context.notifier().message(dmText(Txt::WarningCaption), dmText(Txt::NoConnection),
                                     BoxIcon::Warning);
        return;
    }
    // With no current row the index row is -1, and max turns that into 0, so the first row's
    // message is queried.
    const int row = std::max(0, m_ui.outgoingGrid->currentIndex().row());
    const QString messageid =
        query->model()->record(row).value(QStringLiteral("messageid")).toString();
    auto result = std::make_shared<tdelivery>();
    m_context.runInteractive(
        this,
        [result, messageid, client = m_context.gateway(true), database = m_context.jobDatabase()] {
            const auto connection = database();
            *result = getdeliveryreport(client, connection->database(), messageid, true);
        },
        [this, result](const std::optional<QString>& error) {
            if (error) {
                errorBox(*error);
                return;
            }
            emit outgoingChanged();
            m_context.notifier().message(dmText(Txt::InformationCaption), result->statusmessage,
                                         BoxIcon::Information);
        });
}

void GatewayWork::incomingaExecute()
{
    if (m_context.busy()) {
        return;
    }
    struct Check
    {
        Tincoming incoming;
        std::optional<QString> storeError;
    };
    auto check = std::make_shared<Check>();
    m_context.runInteractive(
        this,
        [check, client = m_context.gateway(true), database = m_context.jobDatabase()] {
            check->incoming = getincoming(client, false);
            bool stored = true;
            try {
                const auto connection = database();
                storeincoming(connection->database(), check->incoming);
            } catch (const IncomingCountFailed&) {
                // Whether it is stored is not known: nothing is stored and nothing confirmed,
                // and the grid and the result are shown all the same.
                stored = false;
            } catch (const Error& error) {
                // Not stored, so not confirmed either: the gateway keeps it for the next check.
                check->storeError = error.text();
                return;
            }
            // Confirming only after a successful store means an IncomingCountFailed leaves the
            // message unconfirmed on the gateway, along with any message that needs no
            // confirmation.
            if (stored && check->incoming.toconfirm) {
                confirmincoming(client, check->incoming);
            }
        },
        [this, check](const std::optional<QString>& error) {
            if (error || check->storeError) {
                // An error from the work itself is shown in preference to a storage error.
                errorBox(error ? *error : *check->storeError);
                return;
            }
            emit incomingChanged();
            m_context.notifier().message(dmText(Txt::InformationCaption),
                                         check->incoming.statusmessage, BoxIcon::Information);
        });
}

// ---- unconfirmed dump -------------------------------------------------------------------

void GatewayWork::jakekolivaExecute()
{
    // No dump is started while the window is closing.
    if (m_context.busy() || m_context.closing()) {
        return;
    }
    const GatewayClient client = m_context.gateway(true);
    // When the connectivity step fails, the action ends without a message. The dump is appended to
    // kDumpLog in the program folder.
    if (!client.connectivityStep()) {
        return;
    }
    m_context.runInteractive(
        this,
        [client, path = m_context.programFolder() + kDumpLog] { dumpUnconfirmed(client, path); },
        [this](const std::optional<QString>& error) {
            if (error) {
                errorBox(*error);
            }
        });
}

}  // namespace zuvelo

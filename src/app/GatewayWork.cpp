/*
 * Runs the gateway exchanges other than sending: credit, delivery reports and incoming messages.
 * Timers start workers in ThreadSlots when background work is allowed, and each worker takes its
 * settings through callbacks when it needs them. It reports progress into status panels, balloons
 * and the reopened history grids. A run's end restarts its timer unless the login was refused or
 * the window is closing. The user's own checks use an interactive gateway on the calling thread
 * and report errors in a box.
 */
#include "app/GatewayWork.h"

#include "app/ValueLabel.h"
#include "gateway/CreditQuery.h"
#include "gateway/DeliveryReportQuery.h"
#include "gateway/ExchangeLog.h"
#include "gateway/IncomingQuery.h"
#include "gateway/IncomingStore.h"
#include "history/ui/HistoryGrids.h"
#include "messaging/Tgetcreditsilent.h"
#include "messaging/Tgetdeliverythread.h"
#include "messaging/Tgetincomingthread.h"
#include "store/HistoryDatabase.h"
#include "ui_TForm1.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/NetState.h"
#include "util/Notifier.h"
#include "util/Regional.h"
#include "util/ThreadSlots.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTimer>

namespace zuvelo {
namespace {

QString now()
{
    // The current time in the regional format, used as the prefix of status texts.
    return regionalDateTimeText(QDateTime::currentDateTime());
}

// The Czech words, and the same texts in the language in use.
bool showsNoNews(const QString& text)
{
    // True when the text holds any of the three "nothing new" texts, which then suppress the
    // balloon.
    return text.contains(QStringLiteral("Žádné nové")) || text.contains(dmText(26)) ||
           text.contains(dmText(29));
}

}  // namespace

GatewayWork::GatewayWork(Parts parts, Window window, std::chrono::hours deliveryLookBack,
                         QObject* parent)
    : QObject(parent),
      m_parts(parts),
      m_window(std::move(window)),
      m_deliveryLookBack(deliveryLookBack)
{}

void GatewayWork::errorBox(const QString& text)
{
    m_parts.notifier.message(dmText(0), text, BoxIcon::Error);
}

// ---- credit -----------------------------------------------------------------------------

void GatewayWork::startCreditCheck()
{
    // The worker gets a non-interactive gateway, and its result comes back through the callback.
    m_parts.threads.start(ThreadSlots::Credit,
                          std::make_unique<Tgetcreditsilent>(
                              m_window.gateway(false), this,
                              [this](const Tinfo& info) { showCreditFromWorker(info); }));
}

void GatewayWork::showCredit(const Tinfo& info)
{
    m_parts.ui.creditvl->setValue(regionalNumber(info.credit));
    m_parts.ui.priceskvl->setValue(regionalNumber(info.pricesk));
    m_parts.ui.priceothervl->setValue(regionalNumber(info.priceother));
    m_parts.ui.pricevl->setValue(regionalNumber(info.price));
}

void GatewayWork::showCreditFromWorker(const Tinfo& info)
{
    // A fixed text, not translated.
    static const QString kUpdatedAt = QStringLiteral("kredit aktualizován v: ");
    // The tray-hint box is read once, before the labels change.
    const bool balloons = !m_parts.ui.disabletrayhintschb->isChecked();
    showCredit(info);
    // A worker status message replaces the time stamp text and skips the recount.
    if (!info.statusmessage.isEmpty()) {
        m_parts.notifier.statusText(0, info.statusmessage);
        if (balloons) {
            m_parts.notifier.balloon(QCoreApplication::applicationName(), info.statusmessage);
        }
        return;
    }
    // now() is called twice, so the status text and the balloon can differ by a second.
    m_parts.notifier.statusText(0, kUpdatedAt + now());
    m_window.recount();
    if (balloons) {
        m_parts.notifier.balloon(QCoreApplication::applicationName(), kUpdatedAt + now());
    }
}

void GatewayWork::aktkreditsbClick()
{
    Tinfo info;
    try {
        // The interactive gateway can involve the user; any exception leaves every label
        // unchanged.
        info = getcredit(m_window.gateway(true));
    } catch (const std::exception& error) {
        errorBox(QString::fromUtf8(error.what()));  // an unreadable reply changes nothing
        return;
    }
    showCredit(info);
    // An empty status message is replaced by dmText(53).
    m_parts.notifier.statusText(0, info.statusmessage.isEmpty() ? dmText(53) : info.statusmessage);
    m_window.recount();
}

// ---- tracking ---------------------------------------------------------------------------

void GatewayWork::showProgress(int panel, const QString& what, HistoryGrid grid)
{
    const QString text = now() + QStringLiteral(": ") + what;
    m_parts.notifier.statusText(panel, text);
    // The check runs on the whole text, time prefix included.
    if (!m_parts.ui.disabletrayhintschb->isChecked() && !showsNoNews(text)) {
        m_parts.notifier.balloon(QCoreApplication::applicationName(),
                                 now() + QStringLiteral(": ") + what);
    }
    m_parts.grids.reopen(grid);
}

// A "401" status or a closing window leaves the timer stopped, so tracking stays off until
// something starts it again.
void GatewayWork::rearm(QTimer& timer, const QString& statusid)
{
    // A refused login waits for the user to touch the option or the credentials.
    if (statusid != QLatin1String("401") && !m_window.closing()) {
        timer.start();
    }
}

void GatewayWork::deliverytimerTimer()
{
    if (!m_window.backgroundwork()) {
        // The tick is dropped, not queued.
        return;  // the timer keeps ticking; a send or the shutdown is under way
    }
    Tgetdeliverythread::Window worker;
    // The worker calls this at the moment it needs them, so the settings are current then, not
    // when the timer fired.
    worker.takeSettings = [this] {
        return Tgetdeliverythread::Settings{
            m_window.effectiveconstr(), m_parts.ui.mssqlchb->isChecked(), m_window.gateway(false)};
    };
    worker.showProgress = [this](const QString& vysledek) {
        showProgress(1, vysledek, HistoryGrid::Outgoing);
    };
    // The run's end restarts the timer, which is stopped right after the worker starts, so ticks
    // stay off while a run is under way.
    worker.runEnded = [this](const QString& statusid) { rearm(m_parts.deliverytimer, statusid); };
    m_parts.threads.start(ThreadSlots::Delivery, std::make_unique<Tgetdeliverythread>(
                                                     this, std::move(worker), m_deliveryLookBack));
    m_parts.deliverytimer.stop();
}

void GatewayWork::incomingtimerTimer()
{
    if (!m_window.backgroundwork()) {
        return;
    }
    Tgetincomingthread::Window worker;
    worker.takeSettings = [this] {
        return Tgetincomingthread::Settings{
            m_window.effectiveconstr(), m_parts.ui.mssqlchb->isChecked(), m_window.gateway(false)};
    };
    worker.showProgress = [this](const Tincoming& info) {
        showProgress(0, info.statusmessage + QLatin1Char(' ') + info.sender, HistoryGrid::Incoming);
    };
    // Same rearming as delivery, on the incoming timer.
    worker.runEnded = [this](const QString& statusid) { rearm(m_parts.incomingtimer, statusid); };
    m_parts.threads.start(ThreadSlots::Incoming,
                          std::make_unique<Tgetincomingthread>(this, std::move(worker)));
    m_parts.incomingtimer.stop();
}

void GatewayWork::deliverychbMouseUp()
{
    // The checkbox starts or stops the timer directly, without checking background work.
    m_parts.ui.deliverychb->isChecked() ? m_parts.deliverytimer.start()
                                        : m_parts.deliverytimer.stop();
}

void GatewayWork::incomingchbMouseUp()
{
    m_parts.ui.incomingchb->isChecked() ? m_parts.incomingtimer.start()
                                        : m_parts.incomingtimer.stop();
}

// ---- on demand --------------------------------------------------------------------------

void GatewayWork::deliveryreportaExecute()
{
    StandingQuery* query = m_parts.history.outgoingq();
    // No query, no model or an empty grid ends the action without a message.
    if (query == nullptr || query->model() == nullptr || query->model()->rowCount() == 0) {
        return;
    }
    // Offline, only a warning is shown and the gateway is not contacted.
    if (!isonline()) {
        m_parts.notifier.message(dmText(2), dmText(5), BoxIcon::Warning);
        return;
    }
    // With no current row (-1) the first row is used.
    const int row = std::max(0, m_parts.ui.outgoinggrid->currentIndex().row());
    const QString messageid =
        query->model()->record(row).value(QStringLiteral("messageid")).toString();
    tdelivery result;
    try {
        result =
            getdeliveryreport(m_window.gateway(true), m_parts.history.database(), messageid, true);
    } catch (const std::exception& error) {
        errorBox(QString::fromUtf8(error.what()));
        return;
    }
    m_parts.grids.reopen(HistoryGrid::Outgoing);
    m_parts.notifier.message(dmText(1), result.statusmessage, BoxIcon::Information);
}

void GatewayWork::incomingaExecute()
{
    // One client serves both the fetch and the confirmation.
    const GatewayClient client = m_window.gateway(true);
    Tincoming r;
    try {
        r = getincoming(client, false);
    } catch (const std::exception& error) {
        errorBox(QString::fromUtf8(error.what()));
        return;
    }
    try {
        storeincoming(m_parts.history.database(), r);
    } catch (const Error& error) {
        // Not stored, so not confirmed either: the gateway keeps it for the next check.
        errorBox(error.text());
        return;
    }
    // The confirmation is sent only after the message has been stored and only when the reply asks
    // for it.
    if (r.toconfirm) {
        confirmincoming(client, r);
    }
    m_parts.grids.reopen(HistoryGrid::Incoming);
    m_parts.notifier.message(dmText(1), r.statusmessage, BoxIcon::Information);
}

}  // namespace zuvelo

#pragma once

#include "gateway/Tincoming.h"
#include "gateway/Tinfo.h"
#include "messaging/Account.h"
#include "messaging/TrackingBackoff.h"
#include "util/Texts.h"

#include <QObject>
#include <chrono>

class QAbstractButton;
class QAction;
class QCheckBox;
class QTableView;
class QTimer;

namespace zuvelo {

class ValueLabel;
class WindowContext;

// The controls of the gateway work: the polling timers, the credit and price labels, the
// polling options and the on-demand checks; the rest it only reads.
struct GatewayControls
{
    QTimer* deliveryTimer = nullptr;           // deliverytimer
    QTimer* incomingTimer = nullptr;           // incomingtimer
    ValueLabel* credit = nullptr;              // creditvl
    ValueLabel* price = nullptr;               // pricevl
    ValueLabel* priceSk = nullptr;             // priceskvl
    ValueLabel* priceOther = nullptr;          // priceothervl
    QCheckBox* delivery = nullptr;             // deliverychb
    QCheckBox* incoming = nullptr;             // incomingchb
    QAbstractButton* creditButton = nullptr;   // aktkreditsb
    QAction* incomingCheck = nullptr;          // incominga
    QAction* deliveryCheck = nullptr;          // deliveryreporta
    QAction* dump = nullptr;                   // jakekoliva
    const QCheckBox* mssql = nullptr;          // mssqlchb
    const QCheckBox* noTrayHints = nullptr;    // disabletrayhintschb
    const QTableView* outgoingGrid = nullptr;  // outgoinggrid
};

// The window's exchanges with the gateway besides sending: the credit, delivery and incoming
// tracking by timer and worker, and the checks the user asks for.
class GatewayWork final : public QObject
{
    Q_OBJECT

public:
    GatewayWork(WindowContext& context, const GatewayControls& controls,
                std::chrono::hours deliveryLookBack, QObject* parent = nullptr);

    void startCreditCheck();
    // The timers whose option is on start; the first poll comes one interval later.
    void startPolling();
    void stopPolling();
    // The credit a send reported.
    void showSentCredit(const QString& credit);
    // A complete login was entered: the polling it waited for resumes, and the credit is
    // fetched when `credit` (the option) is on.
    void loginEntered(bool credit);
    void aktkreditsbClick();
    void deliverytimerTimer();
    void incomingtimerTimer();
    void deliverychbMouseUp();
    void incomingchbMouseUp();
    void deliveryreportaExecute();
    void incomingaExecute();
    // Appends everything the gateway holds unconfirmed to "zuveloa.log".
    void jakekolivaExecute();

signals:
    // A new credit is shown: the price estimate follows.
    void creditChanged();
    // The credit or the price list changed: after a credit query or a send's reply.
    void accountChanged(const zuvelo::Account& account);
    // Rows of "outgoing" or "incoming" were written.
    void outgoingChanged();
    void incomingChanged();

private:
    void showCredit(const Tinfo& info);
    void showAccount();
    void showCreditFromWorker(const Tinfo& info);
    // A tracking run's progress: the time and the text in a panel, and a balloon unless there
    // is nothing new or hints are off.
    void showProgress(int panel, const QString& what);
    void rearm(QTimer& timer, TrackingBackoff& backoff, const QString& statusid);
    // A tracking run that an error ended: a line in the log, a later run, and after several
    // in a row the reason in the status bar.
    void runFailed(QTimer& timer, TrackingBackoff& backoff, int panel, Txt failing,
                   const QString& error);
    void logFailure(const QString& text);
    void errorBox(const QString& text);
    QString now() const;

    WindowContext& m_context;
    std::chrono::hours m_deliveryLookBack;
    GatewayControls m_ui;
    Account m_account;  // what the credit and price labels show
    TrackingBackoff m_deliveryBackoff;
    TrackingBackoff m_incomingBackoff;
};

}  // namespace zuvelo

#pragma once

#include "gateway/Tincoming.h"
#include "gateway/Tinfo.h"

#include <QObject>
#include <chrono>

class QAbstractButton;
class QAction;
class QCheckBox;
class QTableView;
class QTimer;
class QWidget;

namespace zuvelo {

class ValueLabel;
class WindowContext;

// The window's exchanges with the gateway besides sending: the credit, delivery and incoming
// tracking by timer and worker, and the checks the user asks for.
class GatewayWork final : public QObject
{
    Q_OBJECT

public:
    // window: the form that holds the controls and the two timers under their object names.
    GatewayWork(WindowContext& context, QWidget& window, std::chrono::hours deliveryLookBack,
                QObject* parent = nullptr);

    void startCreditCheck();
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
    // Rows of "outgoing" or "incoming" were written.
    void outgoingChanged();
    void incomingChanged();

private:
    void showCredit(const Tinfo& info);
    void showCreditFromWorker(const Tinfo& info);
    // A tracking run's progress: the time and the text in a panel, and a balloon unless there
    // is nothing new or hints are off.
    void showProgress(int panel, const QString& what);
    void rearm(QTimer& timer, const QString& statusid);
    void errorBox(const QString& text);
    QString now() const;

    WindowContext& m_context;
    std::chrono::hours m_deliveryLookBack;
    QTimer* m_deliverytimer;
    QTimer* m_incomingtimer;
    ValueLabel* m_creditvl;
    ValueLabel* m_pricevl;
    ValueLabel* m_priceskvl;
    ValueLabel* m_priceothervl;
    QCheckBox* m_deliverychb;
    QCheckBox* m_incomingchb;
    QCheckBox* m_mssqlchb;
    QCheckBox* m_disabletrayhintschb;
    QTableView* m_outgoinggrid;
};

}  // namespace zuvelo

#pragma once

#include "gateway/GatewayClient.h"
#include "gateway/Tincoming.h"
#include "gateway/Tinfo.h"
#include "history/GridColumns.h"

#include <QObject>
#include <chrono>
#include <functional>

class QTimer;

namespace Ui {
class TForm1;
}

namespace zuvelo {

class HistoryDatabase;
class HistoryGrids;
class Notifier;
class ThreadSlots;

// The window's exchanges with the gateway besides sending: the credit, delivery and incoming
// tracking by timer and worker, and the checks the user asks for.
class GatewayWork final : public QObject
{
    Q_OBJECT

public:
    // What the work needs of the window, read at the moment it is needed.
    struct Window
    {
        std::function<GatewayClient(bool interactive)> gateway;
        std::function<bool()> backgroundwork;
        std::function<bool()> closing;
        std::function<QString()> effectiveconstr;
        std::function<void()> recount;
    };
    struct Parts
    {
        Ui::TForm1& ui;
        Notifier& notifier;
        ThreadSlots& threads;
        QTimer& deliverytimer;
        QTimer& incomingtimer;
        HistoryDatabase& history;
        HistoryGrids& grids;
    };

    GatewayWork(Parts parts, Window window, std::chrono::hours deliveryLookBack,
                QObject* parent = nullptr);

    void startCreditCheck();
    void aktkreditsbClick();
    void deliverytimerTimer();
    void incomingtimerTimer();
    void deliverychbMouseUp();
    void incomingchbMouseUp();
    void deliveryreportaExecute();
    void incomingaExecute();

private:
    void showCredit(const Tinfo& info);
    void showCreditFromWorker(const Tinfo& info);
    // A tracking run's progress: the time and the text in a panel, a balloon unless there is
    // nothing new or hints are off, and the grid reopened.
    void showProgress(int panel, const QString& what, HistoryGrid grid);
    void rearm(QTimer& timer, const QString& statusid);
    void errorBox(const QString& text);

    Parts m_parts;
    Window m_window;
    std::chrono::hours m_deliveryLookBack;
};

}  // namespace zuvelo

#pragma once

#include "gateway/GatewayClient.h"
#include "gateway/tdelivery.h"

#include <QDateTime>
#include <QPointer>
#include <QThread>
#include <chrono>
#include <functional>
#include <optional>

namespace zuvelo {

// One background run of delivery tracking: every sent message of the last days that still
// waits for a final report is asked about, with progress handed to the window.
class Tgetdeliverythread final : public QThread
{
    Q_OBJECT

public:
    // What the run takes from the window at its start.
    struct Settings
    {
        QString con;  // the history's connection string
        bool mssql = false;
        GatewayClient client;
        QDateTime now;  // the look-back ends here
    };
    // The hand-overs, each run on the window's thread while the worker waits.
    struct Window
    {
        std::function<Settings()> takeSettings;
        std::function<void(const QString& vysledek)> showProgress;
        std::function<void(const QString& statusid)> runEnded;  // re-arms the timer
        // An error ended the run; the text says what.
        std::function<void(const QString& error)> runFailed;
    };

    Tgetdeliverythread(QObject* context, Window window, std::chrono::hours lookBack);

    QString vysledek;
    QString con;
    bool mssql = false;
    tdelivery deliveryinfo;

protected:
    void run() override;

private:
    // Hands the error that ended the run to the window, which re-arms the timer.
    void failed(const QString& error);

    QPointer<QObject> m_context;
    Window m_window;
    std::chrono::hours m_lookBack;
};

}  // namespace zuvelo

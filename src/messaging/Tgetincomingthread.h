#pragma once

#include "gateway/GatewayClient.h"
#include "gateway/Tincoming.h"

#include <QPointer>
#include <QThread>
#include <functional>

namespace zuvelo {

// One background run of incoming tracking: fetches the next waiting message, stores it, and
// only then confirms it to the gateway, so a database failure never loses it.
class Tgetincomingthread final : public QThread
{
    Q_OBJECT

public:
    struct Settings
    {
        QString con;
        bool mssql = false;
        GatewayClient client;
    };
    struct Window
    {
        std::function<Settings()> takeSettings;
        std::function<void(const Tincoming& incominginfo)> showProgress;
        std::function<void(const QString& statusid)> runEnded;
        // An error ended the run; the text says what.
        std::function<void(const QString& error)> runFailed;
    };

    Tgetincomingthread(QObject* context, Window window);

    Tincoming incominginfo;
    bool mssql = false;

protected:
    void run() override;

private:
    // Hands the error that ended the run to the window, which re-arms the timer.
    void failed(const QString& error);

    QPointer<QObject> m_context;
    Window m_window;
};

}  // namespace zuvelo

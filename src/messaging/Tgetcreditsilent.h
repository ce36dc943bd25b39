#pragma once

#include "gateway/GatewayClient.h"
#include "gateway/Tinfo.h"

#include <QPointer>
#include <QThread>
#include <functional>

namespace zuvelo {

// The silent credit check: asks the gateway on its own thread, then hands the record to the
// user-interface thread and waits there until it has been shown. Any failure ends it silently.
class Tgetcreditsilent final : public QThread
{
    Q_OBJECT

public:
    using Display = std::function<void(const Tinfo&)>;
    using Failure = std::function<void(const QString& error)>;

    // display runs on the thread of `context`, the window.
    // failed: told on the window's thread what ended the check, when something did.
    Tgetcreditsilent(GatewayClient client, QObject* context, Display display, Failure failed = {});

    Tinfo credinfo;

protected:
    void run() override;

private:
    GatewayClient m_client;
    QPointer<QObject> m_context;
    Display m_display;
    Failure m_failed;
};

}  // namespace zuvelo

#pragma once

#include "update/Tnovaverze.h"
#include "update/UpdateService.h"

#include <QPointer>
#include <QThread>

#include <functional>

namespace zuvelo {

// The background update check: fetches the offer on its own thread, then hands it to the
// user-interface thread and waits there until it has been shown.
class Tgetnovaverze final : public QThread
{
    Q_OBJECT

public:
    using Display = std::function<void(const Tnovaverze&)>;

    // display runs on the thread of `context`, the window.
    Tgetnovaverze(UpdateService service, QObject* context, Display display);

    Tnovaverze newver;

protected:
    void run() override;

private:
    UpdateService m_service;
    QPointer<QObject> m_context;
    Display m_display;
};

}  // namespace zuvelo

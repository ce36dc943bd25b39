#pragma once

#include "util/Notifier.h"

#include <QObject>
#include <QPointer>

namespace zuvelo {

// Shows what a job says through the window's notifier, on the window's thread, and waits there
// for the answer: boxes stay modal and come one at a time. Once the window is gone nothing is
// shown and a question answers No.
class ForwardingNotifier final : public Notifier
{
public:
    // home: an object of the thread the target's boxes belong to.
    ForwardingNotifier(Notifier& target, QObject* home);

    void message(const QString& caption, const QString& text, BoxIcon icon) override;
    bool question(const QString& caption, const QString& text) override;
    void statusText(int panel, const QString& text) override;
    void balloon(const QString& title, const QString& text) override;

private:
    Notifier& m_target;
    QPointer<QObject> m_home;
};

}  // namespace zuvelo

/*
 * watch creates a ReleaseWatcher as the control's child and event filter, so it is deleted with
 * the control. Each qualifying release queues the handler.
 */
#include "widgets/ReleaseWatcher.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace zuvelo {

void ReleaseWatcher::watch(QWidget* control, int kinds, QObject* receiver,
                           std::function<void()> handler)
{
    // Owned by the control through its parent.
    new ReleaseWatcher(control, kinds, receiver, std::move(handler));
}

ReleaseWatcher::ReleaseWatcher(QWidget* control, int kinds, QObject* receiver,
                               std::function<void()> handler)
    : QObject(control), m_kinds(kinds), m_receiver(receiver), m_handler(std::move(handler))
{
    control->installEventFilter(this);
}

bool ReleaseWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // Auto-repeat releases are skipped, so holding a key down runs the handler once.
    const bool key = event->type() == QEvent::KeyRelease && (m_kinds & Keys) != 0 &&
                     !static_cast<QKeyEvent*>(event)->isAutoRepeat();
    const bool mouse = event->type() == QEvent::MouseButtonRelease && (m_kinds & MouseButtons) != 0;
    if (key || mouse) {
        // A zero-delay call in the receiver's context runs after the control has handled the
        // release, and is dropped if the receiver is deleted first.
        QTimer::singleShot(0, m_receiver, m_handler);
    }
    // The event always goes on to the control.
    return QObject::eventFilter(watched, event);
}

}  // namespace zuvelo

#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace zuvelo {

// Runs a handler for each key or mouse button the user releases on a control, after the control
// has taken the event (a check box is toggled by then). Any mouse button counts; a change made
// by the program runs nothing. The watcher is a child of the control.
class ReleaseWatcher final : public QObject
{
public:
    enum Kind
    {
        Keys = 1,
        MouseButtons = 2,
    };

    // receiver: the handler runs only while it exists.
    static void watch(QWidget* control, int kinds, QObject* receiver,
                      std::function<void()> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ReleaseWatcher(QWidget* control, int kinds, QObject* receiver, std::function<void()> handler);

    int m_kinds;
    QObject* m_receiver;
    std::function<void()> m_handler;
};

}  // namespace zuvelo

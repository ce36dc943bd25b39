#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace zuvelo {

// Turns SIGTERM and SIGINT into a normal close of the window, so that a session logout or a
// host product ending the program still writes the settings.
class SignalCloser final : public QObject
{
    Q_OBJECT

public:
    explicit SignalCloser(std::function<void()> close, QObject* parent = nullptr);
    ~SignalCloser() override;

private:
    std::function<void()> m_close;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace zuvelo

/*
 * Each call wraps the same call on the target in a step handed to the home object's thread,
 * waiting until it has run. When the home is gone or the step throws, question keeps its initial
 * false.
 */
#include "util/ForwardingNotifier.h"

#include "util/HandOver.h"

namespace zuvelo {

ForwardingNotifier::ForwardingNotifier(Notifier& target, QObject* home)
    : m_target(target), m_home(home)
{}

void ForwardingNotifier::message(const QString& caption, const QString& text, BoxIcon icon)
{
    handOver(m_home.data(), [&] { m_target.message(caption, text, icon); });
}

bool ForwardingNotifier::question(const QString& caption, const QString& text)
{
    bool yes = false;
    handOver(m_home.data(), [&] { yes = m_target.question(caption, text); });
    return yes;
}

void ForwardingNotifier::statusText(int panel, const QString& text)
{
    handOver(m_home.data(), [&] { m_target.statusText(panel, text); });
}

void ForwardingNotifier::balloon(const QString& title, const QString& text)
{
    handOver(m_home.data(), [&] { m_target.balloon(title, text); });
}

}  // namespace zuvelo

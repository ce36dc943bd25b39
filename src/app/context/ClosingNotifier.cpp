/*
 * Checks the closing predicate on every call before passing it on to the shown notifier.
 */
#include "app/context/ClosingNotifier.h"

namespace zuvelo {

ClosingNotifier::ClosingNotifier(Notifier& shown, std::function<bool()> closing)
    : m_shown(shown), m_closing(std::move(closing))
{}

void ClosingNotifier::message(const QString& caption, const QString& text, BoxIcon icon)
{
    if (!m_closing()) {
        m_shown.message(caption, text, icon);
    }
}

bool ClosingNotifier::question(const QString& caption, const QString& text)
{
    // Short-circuits: once closing, the user is never asked and the answer is false.
    return !m_closing() && m_shown.question(caption, text);
}

void ClosingNotifier::statusText(int panel, const QString& text)
{
    m_shown.statusText(panel, text);
}

void ClosingNotifier::balloon(const QString& title, const QString& text)
{
    if (!m_closing()) {
        m_shown.balloon(title, text);
    }
}

}  // namespace zuvelo

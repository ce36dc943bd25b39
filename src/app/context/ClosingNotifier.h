#pragma once

#include "util/Notifier.h"

#include <functional>

namespace zuvelo {

// What the window's components show through: the window's own notifier until the window starts
// closing; from then on no box, question or balloon appears (a question answers No), since
// nobody is left to answer it. The status bar still follows.
class ClosingNotifier final : public Notifier
{
public:
    ClosingNotifier(Notifier& shown, std::function<bool()> closing);

    void message(const QString& caption, const QString& text, BoxIcon icon) override;
    bool question(const QString& caption, const QString& text) override;
    void statusText(int panel, const QString& text) override;
    void balloon(const QString& title, const QString& text) override;

private:
    Notifier& m_shown;
    std::function<bool()> m_closing;
};

}  // namespace zuvelo

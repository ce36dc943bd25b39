#pragma once

#include <QString>

namespace zuvelo {

enum class BoxIcon
{
    None,
    Error,
    Information,
    Warning,
    Question
};

// Everything an operation shows the user goes through this, so that tests can script the
// answers and no modal box ever blocks them. Silent (worker) calls get no notifier at all.
class Notifier
{
public:
    virtual ~Notifier() = default;

    // A modal box with one OK button.
    virtual void message(const QString& caption, const QString& text, BoxIcon icon) = 0;
    // A modal Yes/No question; true for Yes.
    virtual bool question(const QString& caption, const QString& text) = 0;
    // Panel 0 or 1 of the status bar.
    virtual void statusText(int panel, const QString& text) = 0;
    // A tray balloon; shown only where the tray icon and the option allow it.
    virtual void balloon(const QString& title, const QString& text) = 0;
};

}  // namespace zuvelo

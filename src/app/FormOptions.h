#pragma once

#include "util/Intervals.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace zuvelo {

class GridDialogs;
class LoginPrompt;
class Notifier;

// What the program entry hands the main window; tests replace the parts that would block,
// wait or end the process.
struct FormOptions
{
    QStringList arguments;   // without the program's own path
    QString executableName;  // the running file's name, for the update's second run
    Intervals intervals;
    Notifier* notifier = nullptr;        // none: the window's own boxes and status bar
    LoginPrompt* loginPrompt = nullptr;  // none: the window's own login dialog
    GridDialogs* gridDialogs = nullptr;  // none: the real colour dialog and column chooser
    // Ends the process around workers that outlived the shutdown grace.
    std::function<void()> exitProcess;
    // Leaves the event loop after a normal shutdown.
    std::function<void()> quit;
};

}  // namespace zuvelo

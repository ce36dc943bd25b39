#pragma once

#include "util/Intervals.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace zuvelo {

class Clock;
class Dialogs;

// What the program entry hands the main window; tests replace the parts that would block,
// wait or end the process.
struct FormOptions
{
    QStringList arguments;   // without the program's own path
    QString executableName;  // the running file's name, for the update's second run
    QString executablePath;  // the running file, which an update copies and replaces
    Intervals intervals;
    Dialogs* dialogs = nullptr;    // none: the window's own boxes, dialogs and status bar
    const Clock* clock = nullptr;  // none: the system's clock
    // Ends the process around workers that outlived the shutdown grace.
    std::function<void()> exitProcess;
    // Leaves the event loop after a normal shutdown.
    std::function<void()> quit;
};

}  // namespace zuvelo

#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QtGlobal>

namespace zuvelo {

// A control of a window by its object name. Every component finds the controls it drives this
// way; a missing one is a fault of the form, found at the first start.
template <typename T>
T* namedChild(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1StringView(name));
    if (found == nullptr) {
        qFatal("The window has no control named %s.", name);
    }
    return found;
}

}  // namespace zuvelo

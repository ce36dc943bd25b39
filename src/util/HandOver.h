#pragma once

#include <QObject>
#include <functional>

namespace zuvelo {

// Runs `step` on the thread of `context` (the window) and waits there until it is done: the
// workers' blocking hand-over. False when the context is gone, so the worker stops.
bool handOver(QObject* context, const std::function<void()>& step);

}  // namespace zuvelo

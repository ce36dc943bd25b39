#pragma once

#include "util/WindowPlacement.h"

class QWidget;

namespace zuvelo {

// A top-level window's placement taken from it and given back to it.
class FormPlacement final
{
public:
    static WindowPlacement capture(const QWidget& window);
    // A rectangle that lies on no screen any more (a monitor that was removed) is not applied;
    // a window stored minimised comes back in its normal state.
    static void apply(QWidget& window, const WindowPlacement& placement);
};

}  // namespace zuvelo

/*
 * Converts between a live top-level window and a WindowPlacement. capture records the show state,
 * the vertical logical DPI and the restored geometry. apply sets the geometry only when it meets
 * some screen's available area, then sets or clears maximised.
 */
#include "widgets/FormPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zuvelo {

WindowPlacement FormPlacement::capture(const QWidget& window)
{
    WindowPlacement placement;
    placement.showCmd = window.isMaximized()   ? WindowPlacement::kShowMaximized
                        : window.isMinimized() ? WindowPlacement::kShowMinimized
                                               : WindowPlacement::kShowNormal;
    placement.pixelsPerInch = window.logicalDpiY();
    const QRect normal = window.normalGeometry();
    // A window never shown in normal state may lack a valid normal geometry; its current one is
    // used then.
    placement.normal = normal.isValid() ? normal : window.geometry();
    return placement;
}

void FormPlacement::apply(QWidget& window, const WindowPlacement& placement)
{
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens()) {
        onScreen = onScreen || screen->availableGeometry().intersects(placement.normal);
    }
    if (onScreen) {
        window.setGeometry(placement.normal);
    }
    // Only the minimised and maximised flags are replaced; other state flags, such as full screen,
    // are kept.
    Qt::WindowStates state = window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (placement.showCmd == WindowPlacement::kShowMaximized) {
        state |= Qt::WindowMaximized;
    }
    window.setWindowState(state);
}

}  // namespace zuvelo

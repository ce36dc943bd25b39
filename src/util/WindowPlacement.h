#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

namespace zuvelo {

class LayoutFile;

// A window's placement as the grid-layout file keeps it, in the section named after the window:
// FormVersion, ShowCmd, Flags, PixelsPerInch, MinMaxPos and NormPos. The show state uses the
// Windows numbers; the normal rectangle is left, top, right and bottom with right and bottom
// just outside the window.
struct WindowPlacement
{
    static constexpr int kFormVersion = 0;
    static constexpr int kShowNormal = 1;
    static constexpr int kShowMinimized = 2;
    static constexpr int kShowMaximized = 3;

    int showCmd = kShowNormal;
    int flags = 0;
    int pixelsPerInch = 96;
    QPoint minPosition{-1, -1};
    QPoint maxPosition{-1, -1};
    QRect normal;

    void write(LayoutFile& file, const QString& section) const;
    // Nothing when the section holds no usable normal rectangle, or was written for another
    // version of the window.
    static std::optional<WindowPlacement> read(const LayoutFile& file, const QString& section);
};

}  // namespace zuvelo

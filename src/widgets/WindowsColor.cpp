/*
 * Converts between QColor and 0x00BBGGRR integers; for example, 0x00FF8000 gives red 0, green 128
 * and blue 255.
 */
#include "widgets/WindowsColor.h"

namespace zuvelo {

QColor fromWindowsColor(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int toWindowsColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

}  // namespace zuvelo

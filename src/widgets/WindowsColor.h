#pragma once

#include <QColor>

namespace zuvelo {

// The settings file keeps colours as integers laid out 0x00BBGGRR.
QColor fromWindowsColor(int bgr);
int toWindowsColor(const QColor& color);

}  // namespace zuvelo

/*
 * Stores a WindowPlacement as text values in one section of a LayoutFile and reads it back. write
 * stores each field as a decimal string, and the two positions and the normal rectangle as four
 * comma-separated integers. read parses them through readInt and readFour. It rejects the section
 * when FormVersion differs or NormPos is no usable rectangle, and falls back to the struct's
 * defaults for any other missing or unparsable key. The normal rectangle is written with right and
 * bottom one past the window, so read subtracts one to rebuild QRect's inclusive corners.
 */
#include "util/WindowPlacement.h"

#include "util/LayoutFile.h"

#include <QStringList>
#include <limits>
#include <vector>

namespace zuvelo {
namespace {

// Nothing when the key is absent or its trimmed text is not a whole int (" 12 " gives 12, "12px"
// gives nothing); ok stays false for a missing key, so the 0 placeholder never escapes.
std::optional<int> readInt(const LayoutFile& file, const QString& section, const char* key)
{
    const std::optional<QString> text = file.value(section, QLatin1String(key));
    bool ok = false;
    const int value = text ? text->trimmed().toInt(&ok) : 0;
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Exactly four comma-separated ints, each trimmed; "1,2,3" or "1,2,x,4" gives nothing.
std::optional<std::vector<int>> readFour(const LayoutFile& file, const QString& section,
                                         const char* key)
{
    const std::optional<QString> text = file.value(section, QLatin1String(key));
    if (!text) {
        return std::nullopt;
    }
    const QStringList parts = text->split(QLatin1Char(','));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    std::vector<int> values;
    for (const QString& part : parts) {
        bool ok = false;
        values.push_back(part.trimmed().toInt(&ok));
        if (!ok) {
            return std::nullopt;
        }
    }
    return values;
}

QString joinFour(int a, int b, int c, int d)
{
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

}  // namespace

void WindowPlacement::write(LayoutFile& file, const QString& section) const
{
    file.setValue(section, QStringLiteral("FormVersion"), QString::number(kFormVersion));
    file.setValue(section, QStringLiteral("ShowCmd"), QString::number(showCmd));
    file.setValue(section, QStringLiteral("Flags"), QString::number(flags));
    file.setValue(section, QStringLiteral("PixelsPerInch"), QString::number(pixelsPerInch));
    file.setValue(section, QStringLiteral("MinMaxPos"),
                  joinFour(minPosition.x(), minPosition.y(), maxPosition.x(), maxPosition.y()));
    // Right and bottom are one past the last pixel: a window at left 10 and 100 wide is written
    // with right 110.
    file.setValue(section, QStringLiteral("NormPos"),
                  joinFour(normal.left(), normal.top(), normal.left() + normal.width(),
                           normal.top() + normal.height()));
}

std::optional<WindowPlacement> WindowPlacement::read(const LayoutFile& file, const QString& section)
{
    const std::optional<int> version = readInt(file, section, "FormVersion");
    // A section with no FormVersion is accepted; only a different number rejects it.
    if (version && *version != kFormVersion) {
        return std::nullopt;
    }
    const std::optional<std::vector<int>> rect = readFour(file, section, "NormPos");
    // A window wider or taller than an int can count is no placement to restore.
    constexpr qint64 kLargest = std::numeric_limits<int>::max();
    // Right must exceed left and bottom exceed top; the 64-bit differences reject pairs such as
    // left -2147483648 and right 2147483647, whose width would overflow an int.
    if (!rect || (*rect)[2] <= (*rect)[0] || (*rect)[3] <= (*rect)[1] ||
        qint64((*rect)[2]) - (*rect)[0] > kLargest || qint64((*rect)[3]) - (*rect)[1] > kLargest) {
        return std::nullopt;
    }
    WindowPlacement placement;
    // NormPos 10,20,110,220 becomes a rectangle at 10,20 that is 100 wide and 200 tall.
    placement.normal =
        QRect(QPoint((*rect)[0], (*rect)[1]), QPoint((*rect)[2] - 1, (*rect)[3] - 1));
    placement.showCmd = readInt(file, section, "ShowCmd").value_or(kShowNormal);
    placement.flags = readInt(file, section, "Flags").value_or(0);
    placement.pixelsPerInch = readInt(file, section, "PixelsPerInch").value_or(96);
    // Both positions keep their -1,-1 defaults unless all four numbers parse.
    if (const auto minMax = readFour(file, section, "MinMaxPos")) {
        placement.minPosition = QPoint((*minMax)[0], (*minMax)[1]);
        placement.maxPosition = QPoint((*minMax)[2], (*minMax)[3]);
    }
    return placement;
}

}  // namespace zuvelo

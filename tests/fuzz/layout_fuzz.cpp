// libFuzzer target: the grid-layout file of any bytes reads without a crash; the file, the grids'
// columns and the window placements read from it write back to what reads the same.

#include "FuzzSupport.h"
#include "history/GridLayout.h"
#include "util/LayoutFile.h"
#include "util/WindowPlacement.h"

#include <limits>

using namespace zuvelo;

namespace {

// The sections the main window and the recipient picker keep their placement in.
const QString kPlacementSections[] = {QStringLiteral("Form1"), QStringLiteral("seznamf")};
constexpr int kDefaultWidth = 64;

void checkGrid(const LayoutFile& file, HistoryGrid which)
{
    GridLayout grid(which);
    grid.read(file);
    FUZZ_CHECK(grid.columns().size() == gridColumns(which).size());

    LayoutFile written(QString{});
    grid.write(written, kDefaultWidth);
    GridLayout again(which);
    again.read(written);
    for (size_t i = 0; i < grid.columns().size(); ++i) {
        const GridLayout::Column& before = grid.columns()[i];
        const GridLayout::Column& after = again.columns()[i];
        FUZZ_CHECK(before.design == after.design && before.hidden == after.hidden);
        // A width never set comes back as the default it was written with.
        FUZZ_CHECK(after.width == (before.width == GridColumn::kDefaultWidth && !before.hidden
                                       ? kDefaultWidth
                                       : before.width));
    }
}

void checkPlacement(const LayoutFile& file, const QString& section)
{
    const std::optional<WindowPlacement> placement = WindowPlacement::read(file, section);
    if (!placement) {
        return;
    }
    // A usable rectangle: one a window can take, its size a positive int.
    const QRect& normal = placement->normal;
    const qint64 width = qint64(normal.right()) - normal.left() + 1;
    const qint64 height = qint64(normal.bottom()) - normal.top() + 1;
    FUZZ_CHECK(width > 0 && width <= std::numeric_limits<int>::max());
    FUZZ_CHECK(height > 0 && height <= std::numeric_limits<int>::max());

    LayoutFile written(QString{});
    placement->write(written, section);
    const std::optional<WindowPlacement> again = WindowPlacement::read(written, section);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->normal == normal && again->showCmd == placement->showCmd &&
               again->flags == placement->flags &&
               again->pixelsPerInch == placement->pixelsPerInch &&
               again->minPosition == placement->minPosition &&
               again->maxPosition == placement->maxPosition);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LayoutFile file(fuzz::writeScratchFile(kGridLayoutFile, fuzz::rawBytes(data, size)));
    file.load();

    // The text written back reads to the same sections and keys.
    LayoutFile again(QString{});
    again.parse(file.text());
    FUZZ_CHECK(again.text() == file.text());
    FUZZ_CHECK(again.sections() == file.sections());

    checkGrid(file, HistoryGrid::Outgoing);
    checkGrid(file, HistoryGrid::Incoming);
    for (const QString& section : kPlacementSections) {
        checkPlacement(file, section);
    }
    for (const QString& section : file.sections()) {
        for (const QString& key : file.keys(section)) {
            (void)LayoutFile::readBool(file.value(section, key).value_or(QString()));
        }
    }
    return 0;
}

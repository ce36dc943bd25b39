#pragma once

#include <QColor>
#include <optional>

class QWidget;

namespace zuvelo {

class ColumnChooserDialog;

// The modal dialogs of the history grids, behind one seam so that tests script them and never
// block on a modal loop.
class GridDialogs
{
public:
    virtual ~GridDialogs() = default;

    // The shared colour dialog; the colour the user confirmed, nothing when cancelled.
    virtual std::optional<QColor> pickColor(const QColor& initial, QWidget* parent) = 0;
    // Runs a prepared column chooser; true when the user closed it with OK.
    virtual bool runColumnChooser(ColumnChooserDialog& dialog) = 0;
};

}  // namespace zuvelo

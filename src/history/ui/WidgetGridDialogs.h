#pragma once

#include "history/ui/GridDialogs.h"

namespace zuvelo {

// The real, modal dialogs.
class WidgetGridDialogs final : public GridDialogs
{
public:
    std::optional<QColor> pickColor(const QColor& initial, QWidget* parent) override;
    bool runColumnChooser(ColumnChooserDialog& dialog) override;
};

}  // namespace zuvelo

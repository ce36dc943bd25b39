/*
 * Implements GridDialogs with Qt's modal colour dialog and the column chooser's own modal run.
 */
#include "history/ui/WidgetGridDialogs.h"

#include "history/ui/ColumnChooserDialog.h"

#include <QColorDialog>

namespace zuvelo {

std::optional<QColor> WidgetGridDialogs::pickColor(const QColor& initial, QWidget* parent)
{
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // A cancelled colour dialog returns an invalid colour, which becomes no choice.
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
}

bool WidgetGridDialogs::runColumnChooser(ColumnChooserDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace zuvelo

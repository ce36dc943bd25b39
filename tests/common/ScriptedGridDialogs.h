#pragma once

#include "history/ui/ColumnChooserDialog.h"
#include "history/ui/GridDialogs.h"

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <deque>

namespace zuvelo::test {

// The history grids' dialogs answered from a script. The column chooser is the real dialog:
// each step sets its check boxes and presses OK, as a user would, until the dialog closes.
// Header-only, for suites that link the widgets.
class ScriptedGridDialogs final : public GridDialogs
{
public:
    // Answers of the colour dialog in order; an empty answer, or none left, cancels.
    std::deque<std::optional<QColor>> colors;
    // Check states by row, one list a press of OK.
    std::deque<QList<bool>> chooserSteps;

    int colorDialogs = 0;
    QColor lastInitialColor;
    int choosers = 0;
    QString lastCaption;
    QStringList lastTitles;
    QList<bool> lastOffered;

    std::optional<QColor> pickColor(const QColor& initial, QWidget*) override
    {
        ++colorDialogs;
        lastInitialColor = initial;
        if (colors.empty()) {
            return std::nullopt;
        }
        const std::optional<QColor> answer = colors.front();
        colors.pop_front();
        return answer;
    }

    bool runColumnChooser(ColumnChooserDialog& dialog) override
    {
        ++choosers;
        lastCaption = dialog.windowTitle();
        lastTitles.clear();
        lastOffered.clear();
        for (int row = 0; row < dialog.count(); ++row) {
            lastTitles.append(dialog.title(row));
            lastOffered.append(dialog.isChecked(row));
        }
        while (!chooserSteps.empty()) {
            const QList<bool> states = chooserSteps.front();
            chooserSteps.pop_front();
            for (int row = 0; row < states.size(); ++row) {
                dialog.setChecked(row, states[row]);
            }
            dialog.okButton()->click();
            if (dialog.result() == QDialog::Accepted) {
                return true;
            }
        }
        // Closed with the window's close button.
        dialog.reject();
        return false;
    }
};

}  // namespace zuvelo::test

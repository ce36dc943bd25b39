/*
 * A Dialogs for benchmarks whose every dialog ends as if cancelled: no credentials, no colour,
 * empty file names, a rejected column chooser, and a runModal that does nothing. Boxes, questions
 * and status calls come from BenchNotifier.
 */
#pragma once

#include "BenchNotifier.h"
#include "widgets/Dialogs.h"

namespace zuvelo::bench {

// Shows nothing and cancels every dialog, counting boxes as BenchNotifier does.
class BenchDialogs final : public Dialogs, public BenchNotifier
{
public:
    std::optional<Credentials> ask(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QColor> pickColor(const QColor&, QWidget*) override { return std::nullopt; }
    bool runColumnChooser(ColumnChooserDialog&) override { return false; }
    QString openFileName(const FileDialogRequest&) override { return QString(); }
    QString saveFileName(const FileDialogRequest&) override { return QString(); }
    void runModal(QDialog&) override {}
};

}  // namespace zuvelo::bench

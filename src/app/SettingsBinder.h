#pragma once

#include "util/SettingsStore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class QSplitter;
class QWidget;

namespace zuvelo {

// Moves the settings between the store and the window's controls, key by key from one table.
class SettingsBinder final : public QObject
{
public:
    explicit SettingsBinder(QWidget* form);

    void nactiini(const SettingsStore& store);
    void ulozini(SettingsStore& store) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The panes in the proportions read, at the splitter's size of the moment.
    void applyPanes(QSplitter& splitter) const;

    QWidget* m_form;
    // Divider positions as read, by key and by splitter. A splitter the user has not moved
    // keeps them: it takes them again at every resize, and they are written back unchanged.
    QHash<QString, double> m_fractions;
    QHash<QString, QList<double>> m_panes;
    QSet<QString> m_moved;
};

}  // namespace zuvelo

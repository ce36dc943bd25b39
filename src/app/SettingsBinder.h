#pragma once

#include "util/SettingsStore.h"

#include <QHash>
#include <QString>

class QWidget;

namespace zuvelo {

// Moves the settings between the store and the window's controls, key by key from one table.
class SettingsBinder final
{
public:
    explicit SettingsBinder(QWidget* form);

    void nactiini(const SettingsStore& store);
    void ulozini(SettingsStore& store) const;

private:
    QWidget* m_form;
    // Divider positions as read; kept for splitters that were never laid out.
    QHash<QString, double> m_fractions;
};

}  // namespace zuvelo

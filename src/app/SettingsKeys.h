#pragma once

#include <QLatin1StringView>
#include <span>

namespace zuvelo {

// Every key of the settings file, in the order it is written, with its default and the control
// that holds its value while the program runs.
struct SettingsKey
{
    enum class Kind
    {
        Text,      // a line edit, a combo box's text, a plain text edit or a value label's value
        Rotated,   // a line edit whose text is stored through rotatetext
        Bool,      // a check box
        Fraction,  // a splitter divider, as a fraction of its height
        Color,     // a colour marker, 0x00BBGGRR
        Language,  // the localization engine's current language
    };

    QLatin1StringView section;
    QLatin1StringView key;
    Kind kind;
    QLatin1StringView control;  // objectName; for fractions the splitter
    double defaultNumber;       // booleans, fractions and colours
    int pane;                   // fractions: the pane whose lower edge the value is
};

std::span<const SettingsKey> settingsKeys();

inline constexpr QLatin1StringView kSetupSection{"setup"};
inline constexpr QLatin1StringView kLicenceKey{"lic"};

}  // namespace zuvelo

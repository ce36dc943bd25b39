/*
 * Holds the single table of settings keys that SettingsBinder walks for both reading and writing,
 * so keys are read and written in the order listed here. Each row gives the section, the key, the
 * kind, the control by object name, a numeric default and a pane index. The fraction rows for one
 * splitter must stay in pane order, pane 0 first, because reading appends their values in table
 * order and applyPanes takes them as successive edges.
 */
#include "app/SettingsKeys.h"

#include <array>

namespace zuvelo {
namespace {

using K = SettingsKey::Kind;
using L = QLatin1StringView;

// Key names and control names mostly match, but povolittrayikonu is held by povolittrayikonuchb;
// renaming either side changes which file entry or which control is used. The Language row's
// control is not looked up by the binder, which sets the engine's language directly.
constexpr std::array kKeys = {
    SettingsKey{L("setup"), L("lng"), K::Language, L("LangCombo1"), 0, 0},
    SettingsKey{L("setup"), L("jmenole"), K::Text, L("jmenole"), 0, 0},
    SettingsKey{L("setup"), L("heslole"), K::Rotated, L("heslole"), 0, 0},
    SettingsKey{L("setup"), L("vymazatpolechb"), K::Bool, L("vymazatpolechb"), 1, 0},
    SettingsKey{L("setup"), L("ukoncitchb"), K::Bool, L("ukoncitchb"), 0, 0},
    SettingsKey{L("setup"), L("kreditchb"), K::Bool, L("kreditchb"), 1, 0},
    SettingsKey{L("setup"), L("deliverychb"), K::Bool, L("deliverychb"), 1, 0},
    SettingsKey{L("setup"), L("incomingchb"), K::Bool, L("incomingchb"), 1, 0},
    SettingsKey{L("setup"), L("acceschb"), K::Bool, L("acceschb"), 1, 0},
    SettingsKey{L("setup"), L("mssqlchb"), K::Bool, L("mssqlchb"), 0, 0},
    SettingsKey{L("setup"), L("noveverzechb"), K::Bool, L("noveverzechb"), 1, 0},
    SettingsKey{L("setup"), L("pricesentvl"), K::Text, L("pricesentvl"), 0, 0},
    SettingsKey{L("setup"), L("nabizetprijemcechb"), K::Bool, L("nabizetprijemcechb"), 1, 0},
    SettingsKey{L("setup"), L("hromadnesmschb"), K::Bool, L("hromadnesmschb"), 0, 0},
    SettingsKey{L("setup"), L("povolittrayikonu"), K::Bool, L("povolittrayikonuchb"), 0, 0},
    SettingsKey{L("setup"), L("disabletrayhintschb"), K::Bool, L("disabletrayhintschb"), 0, 0},
    SettingsKey{L("panel"), L("p0"), K::Fraction, L("OMultiPanel1"), 0.5, 0},
    SettingsKey{L("panel"), L("p1"), K::Fraction, L("OMultiPanel1"), 1, 1},
    SettingsKey{L("panel"), L("psql0"), K::Fraction, L("OMultiPanelsql"), 0.2, 0},
    SettingsKey{L("panel"), L("psql1"), K::Fraction, L("OMultiPanelsql"), 1, 1},
    SettingsKey{L("sms"), L("phonele"), K::Text, L("phonele"), 0, 0},
    SettingsKey{L("sms"), L("namecb"), K::Text, L("namecb"), 0, 0},
    SettingsKey{L("sms"), L("smsmemo"), K::Text, L("smsmemo"), 0, 0},
    SettingsKey{L("colors"), L("delivereds"), K::Color, L("delivereds"), 8454016, 0},
    SettingsKey{L("colors"), L("tempnotdelivereds"), K::Color, L("tempnotdelivereds"), 8454143, 0},
    SettingsKey{L("colors"), L("notdelivereds"), K::Color, L("notdelivereds"), 8421631, 0},
    SettingsKey{L("colors"), L("incomings"), K::Color, L("incomings"), 16777088, 0},
    SettingsKey{L("colors"), L("answers"), K::Color, L("answers"), 16744448, 0},
    SettingsKey{L("colors"), L("neoverenos"), K::Color, L("neoverenos"), 16777215, 0},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const SettingsKey> settingsKeys()
{
    return kKeys;
}

}  // namespace zuvelo

#pragma once

#include <QString>

namespace zuvelo {

// What the update service offers.
struct Tnovaverze
{
    QString verzezuvelo;  // the offered version; empty when the check failed
    QString soubory;      // the update's further files, separated by ";"
    QString popis;        // the description; after a failed fetch, the error's text
};

}  // namespace zuvelo

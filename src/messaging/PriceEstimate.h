#pragma once

#include "messaging/Account.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zuvelo {

// The recount of the compose tab, as numbers for its labels.
struct PriceEstimate
{
    int characters = 0;
    int segments = 0;
    double price = 0;
    double creditAfter = 0;
    int recipients = 0;
};

// How many checked numbers fall into each price class: they stay the same while the clerk types,
// so a recount per key needs only these.
struct CheckedClasses
{
    int czech = 0;
    int slovak = 0;
    int other = 0;  // valid numbers outside both
    int count = 0;  // every checked entry, valid or not
};
CheckedClasses classifyChecked(const QStringList& checkedPhones);

// Characters as the gateway counts them: UTF-16 code units, a line break as CR LF.
int smscharacters(const QString& text);
// 0, 1 up to 160 characters, then 153 per message.
int smssegments(int characters);
// One message to one number; 0 for an invalid number or an unknown price list.
double precenasms(const QString& cislo, const std::optional<PriceList>& prices);
// One message to the typed number (when valid) and to every checked entry's number.
double precenavsechsms(const QString& typedNumber, const QStringList& checkedPhones,
                       const std::optional<PriceList>& prices);
// Nothing while the price list is unknown. Throws Error when the account's credit is no number.
std::optional<PriceEstimate> aktualizujpreceny(const QString& text, const QString& typedNumber,
                                               const QStringList& checkedPhones,
                                               const Account& account);
// The same from the checked entries' classes, worked out once while the list stays the same.
std::optional<PriceEstimate> estimateForClasses(const QString& text, const QString& typedNumber,
                                                const CheckedClasses& checked,
                                                const Account& account);

}  // namespace zuvelo

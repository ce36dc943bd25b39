/*
 * Prices an SMS for the compose tab. Each number falls into a Czech, a Slovak or an other class by
 * its length and the prefix it contains, and each class has its own price in the PriceList.
 * classifyChecked counts the checked entries per class once. pricePerMessage adds the typed
 * number's class price to those counts times their prices, and estimateForClasses multiplies that
 * sum by the segment count from smscharacters and smssegments. A caller that keeps the counts can
 * recount on every key with estimateForClasses alone.
 */
#include "messaging/PriceEstimate.h"

#include "util/PhoneNumber.h"

namespace zuvelo {
namespace {

enum class Destination
{
    Czech,
    Slovak,
    Other
};

// Length decides first: any 9-character string is Czech, whatever it holds. "+420123456789" (13
// characters with +420) is Czech, "00421123456789" (14 characters with 0421) is Slovak, and every
// other length or prefix is Other. The prefix may sit anywhere in the string, since contains is
// used.
Destination destination(const QString& number)
{
    const qsizetype length = number.size();
    const bool plus420 = number.contains(QLatin1String("+420"));
    const bool zero420 = number.contains(QLatin1String("0420"));
    if (length == 9 || (length == 13 && plus420) || (length == 14 && zero420)) {
        return Destination::Czech;
    }
    if ((length == 13 && number.contains(QLatin1String("+421"))) ||
        (length == 14 && number.contains(QLatin1String("0421")))) {
        return Destination::Slovak;
    }
    return Destination::Other;
}

double classPrice(const QString& cislo, const PriceList& prices)
{
    switch (destination(cislo)) {
        case Destination::Czech:
            return prices.cz;
        case Destination::Slovak:
            return prices.sk;
        case Destination::Other:
            break;
    }
    return prices.other;
}

double pricePerMessage(const QString& typedNumber, const CheckedClasses& checked,
                       const PriceList& prices)
{
    // A typed number platnecislo rejects adds nothing. With cz 1.0 and sk 2.0, a Czech typed
    // number and two checked Slovak entries give 1.0 + 2 × 2.0 = 5.0 per message.
    const double typed = platnecislo(typedNumber) ? classPrice(typedNumber, prices) : 0;
    return typed + checked.czech * prices.cz + checked.slovak * prices.sk +
           checked.other * prices.other;
}

}  // namespace

CheckedClasses classifyChecked(const QStringList& checkedPhones)
{
    CheckedClasses classes;
    classes.count = static_cast<int>(checkedPhones.size());
    for (const QString& phone : checkedPhones) {
        if (!platnecislo(phone)) {
            continue;
        }
        switch (destination(phone)) {
            case Destination::Czech:
                ++classes.czech;
                break;
            case Destination::Slovak:
                ++classes.slovak;
                break;
            case Destination::Other:
                ++classes.other;
                break;
        }
    }
    return classes;
}

int smscharacters(const QString& text)
{
    // The edit keeps a line break as LF alone; the gateway gets CR LF.
    return static_cast<int>(text.size() + text.count(QLatin1Char('\n')) -
                            text.count(QLatin1String("\r\n")));
}

int smssegments(int characters)
{
    if (characters <= 0) {
        return 0;
    }
    // 161 characters give (161 - 1) / 153 + 1 = 2 messages, and 307 give 3; up to 160 characters
    // fit in a single message.
    return characters <= 160 ? 1 : (characters - 1) / 153 + 1;
}

double precenasms(const QString& cislo, const std::optional<PriceList>& prices)
{
    return prices && platnecislo(cislo) ? classPrice(cislo, *prices) : 0;
}

double precenavsechsms(const QString& typedNumber, const QStringList& checkedPhones,
                       const std::optional<PriceList>& prices)
{
    return prices ? pricePerMessage(typedNumber, classifyChecked(checkedPhones), *prices) : 0;
}

std::optional<PriceEstimate> aktualizujpreceny(const QString& text, const QString& typedNumber,
                                               const QStringList& checkedPhones,
                                               const Account& account)
{
    return estimateForClasses(text, typedNumber, classifyChecked(checkedPhones), account);
}

std::optional<PriceEstimate> estimateForClasses(const QString& text, const QString& typedNumber,
                                                const CheckedClasses& checked,
                                                const Account& account)
{
    if (!account.prices) {
        return std::nullopt;
    }
    const double creditNow = account.creditValue();
    PriceEstimate estimate;
    estimate.characters = smscharacters(text);
    estimate.segments = smssegments(estimate.characters);
    const double perMessage = pricePerMessage(typedNumber, checked, *account.prices);
    estimate.price = perMessage * estimate.segments;
    estimate.creditAfter = creditNow - estimate.segments * perMessage;
    // Counts every checked entry, including those platnecislo rejects and the price leaves out,
    // plus one for a typed number it passes.
    estimate.recipients = checked.count + (platnecislo(typedNumber) ? 1 : 0);
    return estimate;
}

}  // namespace zuvelo

#include "messaging/PriceEstimate.h"

#include "gateway/GatewayValues.h"
#include "util/PhoneNumber.h"

namespace zuvelo {
namespace {

enum class Destination
{
    Czech,
    Slovak,
    Other
};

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

// Each label is read once per recount, and only when a number of its class needs it.
class PriceReader
{
public:
    explicit PriceReader(const PriceList& prices) : m_prices(prices) {}

    double price(const QString& cislo)
    {
        if (!platnecislo(cislo) || !m_prices.known()) {
            return 0;
        }
        switch (destination(cislo)) {
            case Destination::Czech:
                return read(m_cz, m_prices.cz);
            case Destination::Slovak:
                return read(m_sk, m_prices.sk);
            case Destination::Other:
                break;
        }
        return read(m_other, m_prices.other);
    }

    double sum(const QString& typedNumber, const CheckedClasses& checked)
    {
        double total = platnecislo(typedNumber) ? price(typedNumber) : 0;
        // A label is read only when a number of its class is checked.
        if (checked.czech > 0) {
            total += checked.czech * read(m_cz, m_prices.cz);
        }
        if (checked.slovak > 0) {
            total += checked.slovak * read(m_sk, m_prices.sk);
        }
        if (checked.other > 0) {
            total += checked.other * read(m_other, m_prices.other);
        }
        return total;
    }

private:
    static double read(std::optional<double>& cached, const QString& label)
    {
        if (!cached) {
            cached = nodevaluetofloat(label);
        }
        return *cached;
    }

    const PriceList& m_prices;
    std::optional<double> m_cz;
    std::optional<double> m_sk;
    std::optional<double> m_other;
};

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
    return characters <= 160 ? 1 : (characters - 1) / 153 + 1;
}

double precenasms(const QString& cislo, const PriceList& prices)
{
    return PriceReader(prices).price(cislo);
}

double precenavsechsms(const QString& typedNumber, const QStringList& checkedPhones,
                       const PriceList& prices)
{
    if (!prices.known()) {
        return 0;
    }
    return PriceReader(prices).sum(typedNumber, classifyChecked(checkedPhones));
}

std::optional<PriceEstimate> aktualizujpreceny(const QString& text, const QString& typedNumber,
                                               const QStringList& checkedPhones,
                                               const PriceList& prices, const QString& credit)
{
    return estimateForClasses(text, typedNumber, classifyChecked(checkedPhones), prices, credit);
}

std::optional<PriceEstimate> estimateForClasses(const QString& text, const QString& typedNumber,
                                                const CheckedClasses& checked,
                                                const PriceList& prices, const QString& credit)
{
    if (!prices.known()) {
        return std::nullopt;
    }
    const double creditNow = nodevaluetofloat(credit);
    PriceEstimate estimate;
    estimate.characters = smscharacters(text);
    estimate.segments = smssegments(estimate.characters);
    const double perMessage = PriceReader(prices).sum(typedNumber, checked);
    estimate.price = perMessage * estimate.segments;
    estimate.creditAfter = creditNow - estimate.segments * perMessage;
    estimate.recipients = checked.count + (platnecislo(typedNumber) ? 1 : 0);
    return estimate;
}

}  // namespace zuvelo

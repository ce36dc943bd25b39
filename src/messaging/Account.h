#pragma once

#include <QString>
#include <optional>

namespace zuvelo {

struct Tinfo;

// One message to a Czech, a Slovak and any other number.
struct PriceList
{
    double cz = 0;
    double sk = 0;
    double other = 0;
};

// The account as the gateway last stated it: what the credit and price labels show, and what
// the price estimate computes from, never read back from the labels.
struct Account
{
    std::optional<PriceList> prices;  // unknown until a credit query has been shown
    QString creditText;               // the credit as shown, in regional notation
    std::optional<double> credit;     // the same as a number; none when the text holds none

    // The credit query's reading: credit and prices as numbers.
    static Account fromCreditQuery(const Tinfo& info);
    // A send's reply stated the credit as this regional text (empty when it stated none).
    void takeSentCredit(const QString& text);
    // The credit for a computation. Throws Error, as the shown text would, when there is none.
    double creditValue() const;
};

}  // namespace zuvelo

#pragma once

#include <QString>
#include <QVariant>
#include <optional>

class QSqlQueryModel;

namespace zuvelo {

// The six highlight colours of the history, as the settings file keeps them: integers laid out
// 0x00BBGGRR. The defaults are those of a first start.
struct RowColors
{
    int delivereds = 8454016;
    int tempnotdelivereds = 8454143;
    int notdelivereds = 8421631;
    int neoverenos = 16777215;
    int incomings = 16777088;
    int answers = 16744448;

    // The colour kept under a marker's name (its objectName and settings key); nullptr for any
    // other name.
    int* slot(const QString& key);
    static const QStringList& keys();
};

inline constexpr int kWhite = 16777215;

// The colour of an outgoing row by its delivery status: 0 to 31 delivered, 32 to 63
// temporarily not delivered, 64 to 999 not delivered, anything else not yet verified. A row
// without a readable status has had no report, so it counts as not verified.
int outgoingRowColor(const QVariant& status, const RowColors& colors);

// The colour of an incoming row by its kind; none for a kind that has no colour of its own.
std::optional<int> incomingRowColor(const QVariant& typ, const RowColors& colors);

// The colour of outgoingq's row: white when the query holds no rows.
int getbarvazpravy(const QSqlQueryModel& outgoingq, int row, const RowColors& colors);

}  // namespace zuvelo

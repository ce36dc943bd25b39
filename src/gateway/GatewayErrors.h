#pragma once

#include <QLatin1StringView>

namespace zuvelo {

// The literal that starts the result text of each failure point. Each is exact: some end in a
// space, some in a colon, some in neither; the detail follows without a separator.
namespace gatewayerror {

// Delivery report query.
inline constexpr QLatin1StringView kOffline0{"error (0): "};  // also the incoming query
inline constexpr QLatin1StringView kReportExchange1{"error (1): "};
inline constexpr QLatin1StringView kReportNoChild2{"error (2)"};
inline constexpr QLatin1StringView kDeliveredWrite3{"error (3): "};
inline constexpr QLatin1StringView kReportConfirm4{"error (4): "};
inline constexpr QLatin1StringView kPendingWrite5{"error (5): "};
inline constexpr QLatin1StringView kUndeliveredWrite6{"error (6): "};
inline constexpr QLatin1StringView kReportData7{"error (7): "};
inline constexpr QLatin1StringView kReportNoRoot8{"error (8)"};

// Incoming message query.
inline constexpr QLatin1StringView kIncomingExchange21{"error (21): "};
inline constexpr QLatin1StringView kIncomingConfirm22{"error (22): "};
inline constexpr QLatin1StringView kIncomingData23{"error (23): "};
inline constexpr QLatin1StringView kIncomingNoRoot24{"error (24)"};

// Send.
inline constexpr QLatin1StringView kSendNumberFormat30{"error (30):"};
inline constexpr QLatin1StringView kSendOffline31{"error (31):"};
inline constexpr QLatin1StringView kSendExchange32{"error (32):"};
inline constexpr QLatin1StringView kSendNoRoot33{"error (33):"};
inline constexpr QLatin1StringView kSendData34{"error (34):"};
inline constexpr QLatin1StringView kSendStatusNoRoot35{"error (35):"};

}  // namespace gatewayerror

}  // namespace zuvelo

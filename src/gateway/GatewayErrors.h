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

// Message texts the gateway operations show.
namespace gatewaytext {

inline constexpr int kErrorCaption = 0;
inline constexpr int kWarningCaption = 2;
inline constexpr int kInvalidLogin = 3;
inline constexpr int kInvalidPassword = 4;
inline constexpr int kNoConnection = 5;
inline constexpr int kSent = 6;
inline constexpr int kUnknownReportId = 21;
inline constexpr int kInvalidNumber = 23;
inline constexpr int kGatewayMessage = 25;
inline constexpr int kNoNewIncoming = 26;
inline constexpr int kBadXml = 30;
inline constexpr int kAnswerFetched = 51;
inline constexpr int kIncomingFetched = 52;
inline constexpr int kCreditUpdated = 53;

}  // namespace gatewaytext

}  // namespace zuvelo

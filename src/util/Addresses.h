#pragma once

namespace zuvelo {

// The gateway's web site, named in the text of a blocked account and opened for sign-up.
inline constexpr char kGatewayWebAddress[] = "www.sms-brana.cz";
inline constexpr char kGatewaySignUpPage[] = "https://www.sms-brana.cz/registrace";
// The maker's number at the gateway, sent with every message and with a sign-up.
inline constexpr int kAffiliateNumber = 12817;
inline constexpr char kMakerWebSite[] = "https://www.zuvelo.cz";
inline constexpr char kMakerEmail[] = "info@zuvelo.cz";

}  // namespace zuvelo

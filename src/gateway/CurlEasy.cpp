#include "gateway/CurlEasy.h"

#include "util/Error.h"

#include <mutex>

namespace zuvelo {

CurlEasy::CurlEasy()
{
    // curl_global_init is not thread-safe itself; the first handle on any thread runs it.
    static std::once_flag once;
    static CURLcode initResult = CURLE_OK;
    std::call_once(once, [] { initResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (initResult != CURLE_OK) {
        throw Error(QStringLiteral("The HTTP library could not be initialised: %1")
                        .arg(QString::fromUtf8(curl_easy_strerror(initResult))));
    }
    m_handle.reset(curl_easy_init());
    if (!m_handle) {
        throw Error(QStringLiteral("The HTTP library could not create a connection handle."));
    }
}

}  // namespace zuvelo

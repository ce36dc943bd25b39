#include "gateway/CurlHeaderList.h"

#include "util/Error.h"

namespace zuvelo {

void CurlHeaderList::append(const char* line)
{
    // curl_slist_append returns NULL and keeps the old list when it fails.
    curl_slist* const grown = curl_slist_append(m_list.get(), line);
    if (grown == nullptr) {
        throw Error(QStringLiteral("Out of memory while preparing the request headers."));
    }
    m_list.release();
    m_list.reset(grown);
}

}  // namespace zuvelo

#pragma once

#include <curl/curl.h>

#include <memory>

namespace zuvelo {

// A curl_slist of request header lines, freed with its owner.
class CurlHeaderList final
{
public:
    void append(const char* line);  // throws Error when out of memory
    curl_slist* get() const { return m_list.get(); }

private:
    struct Free
    {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    std::unique_ptr<curl_slist, Free> m_list;
};

}  // namespace zuvelo

#pragma once

#include <curl/curl.h>

#include <memory>

namespace zuvelo {

// One libcurl easy handle, cleaned up with its owner. Initialises libcurl once per process, so
// handles can be made on any thread.
class CurlEasy final
{
public:
    CurlEasy();  // throws Error when libcurl cannot make a handle

    CURL* get() const { return m_handle.get(); }

private:
    struct Cleanup
    {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };
    std::unique_ptr<CURL, Cleanup> m_handle;
};

}  // namespace zuvelo

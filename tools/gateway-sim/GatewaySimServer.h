#pragma once

#include "SimConfig.h"
#include "SimState.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace zuvelo::sim {

// The HTTPS server: gateway API under "/apixml30/", update service under "/data/varnok3/",
// admin calls under "/admin/". Usable in-process from tests or through the gateway-sim program.
class GatewaySimServer final
{
public:
    GatewaySimServer(SimConfig config, std::string certFile, std::string keyFile);
    ~GatewaySimServer();
    GatewaySimServer(const GatewaySimServer&) = delete;
    GatewaySimServer& operator=(const GatewaySimServer&) = delete;

    // Binds (port 0: a free port) and serves on a thread of its own; returns the port.
    // Connections are accepted from the moment it returns. Throws std::runtime_error.
    int start(const std::string& host = "127.0.0.1", int port = 0);
    // Cuts delayed and hanging replies short, then closes. Safe to call more than once.
    void stop();

    int port() const { return m_port; }
    SimState& state() { return m_state; }
    void setVerbose(bool verbose) { m_verbose = verbose; }

private:
    void serve(const httplib::Request& request, httplib::Response& response);
    void serveGateway(const httplib::Request& request, httplib::Response& response,
                      const std::string& rawQuery);
    bool pause(int ms);  // false when the server stops meanwhile
    // Announces the whole body, sends `sent` bytes of it, then nothing for holdMs.
    void stall(httplib::Response& response, std::string body, const std::string& type,
               std::size_t sent, int holdMs);

    SimState m_state;
    const std::string m_certFile;
    const std::string m_keyFile;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_listener;
    std::atomic<bool> m_listenerDone{false};
    std::mutex m_waitMutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_verbose = false;
    int m_port = 0;
};

}  // namespace zuvelo::sim

/*
 * Runs the gateway simulator as an HTTPS server that answers like the gateway and can be told,
 * through /admin/ requests, to misbehave. serve sends /admin/ paths to the state's admin handler
 * and everything else to serveGateway. serveGateway records the request, takes any planned fault,
 * and then either shapes the normal reply or replaces it. Helpers send bodies that stop early,
 * that lack a length, or that leave out the closing chunk. pause is where replies wait, and stop
 * sets a flag that wakes every pause before stopping the server and joining the listener thread.
 */
#include "GatewaySimServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

namespace zuvelo::sim {

namespace {

// Each Hang or Stall reply keeps a pool thread busy while it waits, so the pool leaves room for
// several of those alongside normal requests.
constexpr std::size_t kThreads = 32;  // hanging replies each hold one

// Copies status, body and content type into the httplib response.
void write(httplib::Response& response, const Reply& reply)
{
    response.status = reply.httpStatus;
    response.set_content(reply.body, reply.contentType.c_str());
}

// How much of a body of `size` bytes a transfer fault sends: `cut` bytes, or by default half
// of it or all of it.
std::size_t sentPart(const Fault& fault, std::size_t size, bool halfByDefault)
{
    // A negative cut means none was given: Drop and Stall then send half, and Unsized and Chunked
    // send the whole body. For a 100-byte body that gives 50 or 100; cut 500 is capped at 100, and
    // cut 30 gives 30.
    if (fault.cut < 0) {
        return halfByDefault ? size / 2 : size;
    }
    return std::min(size, static_cast<std::size_t>(fault.cut));
}

// Promises the whole body, sends `sent` bytes of it and closes the connection.
void cutShort(httplib::Response& response, std::string body, const std::string& type,
              std::size_t sent)
{
    // The body is shared into the provider, which httplib calls after this function has returned.
    auto shared = std::make_shared<const std::string>(std::move(body));
    // The promised length is at least 1, so even an empty body promises a byte that never comes
    // and the client sees a short reply.
    response.set_content_provider(
        std::max<std::size_t>(shared->size(), 1), type.c_str(),
        [shared, sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // All of the sent bytes go out in one write on the first call.
            if (offset < sent) {
                sink.write(shared->data() + offset, sent - offset);
            }
            return false;  // aborts the reply: the connection closes short of its length
        });
}

void cutShort(httplib::Response& response, std::string body, const std::string& type)
{
    // Sends half the body, rounded down: a 7-byte body sends 3.
    const std::size_t half = body.size() / 2;
    cutShort(response, std::move(body), type, half);
}

// Neither a length nor chunks: only the closed connection ends the body.
void sendUnsized(httplib::Response& response, std::string body, const std::string& type,
                 std::size_t sent)
{
    auto shared = std::make_shared<const std::string>(std::move(body));
    // Without a length or chunking, the closed connection is the only end of the body a client can
    // see.
    response.set_header("Connection", "close");
    response.set_content_provider(type.c_str(),
                                  [shared, sent](std::size_t offset, httplib::DataSink& sink) {
                                      // Every call returns true. Once offset reaches sent, done
                                      // ends the reply normally, so a smaller sent simply looks
                                      // like a shorter body.
                                      if (offset < sent) {
                                          sink.write(shared->data() + offset, sent - offset);
                                      } else {
                                          sink.done();
                                      }
                                      return true;
                                  });
}

// Chunked; short of the whole body the closing chunk is never sent.
void sendChunked(httplib::Response& response, std::string body, const std::string& type,
                 std::size_t sent)
{
    auto shared = std::make_shared<const std::string>(std::move(body));
    response.set_chunked_content_provider(
        type.c_str(), [shared, sent](std::size_t offset, httplib::DataSink& sink) {
            if (offset < sent) {
                // Writes at most 4096 bytes per chunk: a 10000-byte body sent whole goes out as
                // 4096, 4096 and 1808, then the closing chunk.
                sink.write(shared->data() + offset, std::min<std::size_t>(sent - offset, 4096));
                return true;
            }
            // With 5000 of 10000 bytes to send, after chunks of 4096 and 904 the provider returns
            // false, so the last chunk never goes out.
            if (sent < shared->size()) {
                return false;  // aborts: the connection closes without the last chunk
            }
            sink.done();
            return true;
        });
}

std::string asNonUtf8(const std::string& body)
{
    const std::string bytes = "\xE8\xE1\x9A";  // "čáš" in Windows-1250, never valid UTF-8 here
    // A body without the XML declaration just gets the bytes appended. With it, the declaration is
    // replaced by one naming windows-1250, the bytes sit in a comment so the XML stays
    // well-formed, and the rest goes through refsToCp1250.
    if (body.rfind(kXmlDeclaration, 0) != 0) {
        return body + bytes;
    }
    return "<?xml version=\"1.0\" encoding=\"windows-1250\"?><!--" + bytes + "-->" +
           refsToCp1250(body.substr(kXmlDeclaration.size()));
}

}  // namespace

GatewaySimServer::GatewaySimServer(SimConfig config, std::string certFile, std::string keyFile)
    : m_state(std::move(config)), m_certFile(std::move(certFile)), m_keyFile(std::move(keyFile))
{}

GatewaySimServer::~GatewaySimServer()
{
    stop();
}

int GatewaySimServer::start(const std::string& host, int port)
{
    // Each object runs at most one server; a second start throws.
    if (m_server) {
        throw std::runtime_error("the simulator is already started");
    }
    // A client that hangs up mid-reply must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    m_server = std::make_unique<httplib::SSLServer>(m_certFile.c_str(), m_keyFile.c_str());
    // is_valid reports whether the TLS context could be built from the given certificate and key.
    if (!m_server->is_valid()) {
        throw std::runtime_error("cannot use certificate " + m_certFile + " with key " + m_keyFile);
    }
    // httplib owns the queue it gets from this factory.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    m_server->set_tcp_nodelay(true);      // no delayed-ACK stalls between small writes
    m_server->set_keep_alive_timeout(1);  // idle connections must not hold up stop()
    m_server->set_read_timeout(5);
    m_server->set_write_timeout(5);
    // Request bodies of up to 64 MiB are accepted.
    m_server->set_payload_max_length(64 << 20);
    // One handler serves GET and POST on every path, and serve does the routing itself.
    const auto handler = [this](const httplib::Request& rq, httplib::Response& rs) {
        serve(rq, rs);
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    // An exception thrown while serving becomes a plain-text 500 reply.
    m_server->set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            response.set_content("internal error\n", "text/plain");
        });
    if (m_verbose) {
        m_server->set_logger([](const httplib::Request& rq, const httplib::Response& rs) {
            std::fprintf(stderr, "gateway-sim: %s %s -> %d\n", rq.method.c_str(), rq.path.c_str(),
                         rs.status);
        });
    }
    // Port 0 lets the system choose and returns the chosen port. A fixed port either binds and is
    // kept or gives -1. Either way, a non-positive result throws before any thread starts.
    m_port = port == 0 ? m_server->bind_to_any_port(host)
                       : (m_server->bind_to_port(host, port) ? port : -1);
    if (m_port <= 0) {
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    // listen_after_bind blocks until stop, so it runs on its own thread. m_listenerDone lets the
    // wait below end if it returned at once.
    m_listener = std::thread([this] {
        m_server->listen_after_bind();
        m_listenerDone = true;
    });
    // stop() only works once the accept loop runs; that takes a moment after binding.
    while (!m_server->is_running() && !m_listenerDone) {
        std::this_thread::yield();
    }
    return m_port;
}

void GatewaySimServer::stop()
{
    {
        // The flag is set under the same mutex that pause waits with, so a pause cannot miss the
        // wake-up between checking the flag and starting to wait.
        std::lock_guard lock(m_waitMutex);
        m_stopping = true;
    }
    // Waking the pauses first lets Hang, Stall and Delay replies end and free their threads, so
    // the server stop and the join below do not wait out the hold times.
    m_wake.notify_all();
    if (m_server) {
        m_server->stop();
    }
    // The join is skipped when start never reached the listener thread, as in a destructor after a
    // failed start.
    if (m_listener.joinable()) {
        m_listener.join();
    }
}

void GatewaySimServer::stall(httplib::Response& response, std::string body, const std::string& type,
                             std::size_t sent, int holdMs)
{
    auto shared = std::make_shared<const std::string>(std::move(body));
    // Works like cutShort, except that the first call sends the sent bytes and returns true, and
    // the next call, at offset sent, waits holdMs and then aborts. With sent 0, the wait comes
    // before any byte goes out.
    response.set_content_provider(
        std::max<std::size_t>(shared->size(), 1), type.c_str(),
        [this, shared, sent, holdMs](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset < sent) {
                sink.write(shared->data() + offset, sent - offset);
                return true;
            }
            pause(holdMs);
            return false;  // then the connection closes short of its length
        });
}

bool GatewaySimServer::pause(int ms)
{
    std::unique_lock lock(m_waitMutex);
    // Returns true after the full wait and false when stop woke it; once stopping is set, every
    // later pause returns false at once.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void GatewaySimServer::serve(const httplib::Request& request, httplib::Response& response)
{
    // The query is cut from the raw target, so parseQuery and the recorded request see it exactly
    // as it was sent.
    const std::size_t question = request.target.find('?');
    const std::string rawQuery =
        question == std::string::npos ? std::string{} : request.target.substr(question + 1);
    // "/admin/fault" gives "fault" after the 7-character prefix. Admin requests are never recorded
    // and never faulted.
    if (request.path.rfind("/admin/", 0) == 0) {
        write(response, m_state.admin(request.path.substr(7), parseQuery(rawQuery), request.body));
        return;
    }
    serveGateway(request, response, rawQuery);
}

void GatewaySimServer::serveGateway(const httplib::Request& request, httplib::Response& response,
                                    const std::string& rawQuery)
{
    // The endpoint name can depend on the query as well as the path; an empty name means nothing
    // matched.
    const std::string endpoint = SimState::endpointOf(request.path, parseQuery(rawQuery));
    if (endpoint.empty()) {
        write(response, Reply{404, "not found\n", "text/plain"});
        return;
    }
    const GatewayRequest gatewayRequest{request.method,
                                        request.path,
                                        rawQuery,
                                        request.body,
                                        request.get_header_value("Accept"),
                                        request.get_header_value("Content-Type")};
    // Recording comes before the fault is taken, so every gateway request is logged, faulted or
    // not.
    m_state.record(endpoint, gatewayRequest);
    // Taking the fault counts it down, so with times=1 only this request sees it.
    const std::optional<Fault> fault = m_state.takeFault(endpoint);
    // The delay comes before any kind. If stop cuts it short, the reply is an empty body that
    // promises a byte, and nothing else is done.
    if (fault && fault->delayMs > 0 && !pause(fault->delayMs)) {
        cutShort(response, {}, "text/plain");
        return;
    }
    if (!fault || fault->touchesState()) {
        Reply reply = m_state.handle(endpoint, gatewayRequest);
        // With no fault, kind is Delay, which reaches the plain write below, the same as a Delay
        // fault after its wait.
        const auto kind = fault ? fault->kind : Fault::Kind::Delay;
        // Padding adds the gap plus 7 bytes for the comment markers: a 100-byte body with size
        // 1000 gets 893 x's and ends at exactly 1000. A body already within 7 bytes of size is
        // sent as it is.
        if (kind == Fault::Kind::Huge && reply.body.size() + 7 < fault->size) {
            // A comment after the root keeps the reply well-formed and its data unchanged.
            reply.body += "<!--" + std::string(fault->size - reply.body.size() - 7, 'x') + "-->";
        } else if (kind == Fault::Kind::NonUtf8) {
            reply.body = asNonUtf8(reply.body);
            reply.contentType = "text/xml; charset=windows-1250";
        } else if (kind == Fault::Kind::Drop) {
            const std::size_t sent = sentPart(*fault, reply.body.size(), true);
            cutShort(response, std::move(reply.body), reply.contentType, sent);
            return;
        } else if (kind == Fault::Kind::Unsized) {
            const std::size_t sent = sentPart(*fault, reply.body.size(), false);
            sendUnsized(response, std::move(reply.body), reply.contentType, sent);
            return;
        } else if (kind == Fault::Kind::Chunked) {
            const std::size_t sent = sentPart(*fault, reply.body.size(), false);
            sendChunked(response, std::move(reply.body), reply.contentType, sent);
            return;
        } else if (kind == Fault::Kind::Stall) {
            stall(response, std::move(reply.body), reply.contentType,
                  sentPart(*fault, reply.body.size(), true), fault->holdMs);
            return;
        }
        write(response, reply);
        return;
    }
    // Only kinds that leave the state untouched reach this switch, so the state's handler is never
    // called for them.
    switch (fault->kind) {
        case Fault::Kind::Status:
            write(response, m_state.statusReply(fault->statusId, fault->statusMessage));
            break;
        case Fault::Kind::Body:
            write(response, Reply{200, fault->body, fault->contentType});
            break;
        case Fault::Kind::Malformed:
            // The text element is never closed, so the XML does not parse.
            write(response, Reply{200, std::string(kXmlDeclaration) +
                                           "<messages><message><id>1</id><text>broken</message>"});
            break;
        case Fault::Kind::Empty:
            write(response, Reply{200, {}});
            break;
        case Fault::Kind::Redirect:
            // Without a location the request is sent back to where it went.
            response.set_header("Location",
                                fault->location.empty() ? request.target : fault->location);
            write(response, Reply{fault->httpStatus, "moved\n", "text/plain"});
            break;
        case Fault::Kind::Http:
            write(response,
                  Reply{fault->httpStatus, "HTTP " + std::to_string(fault->httpStatus) + "\n",
                        "text/plain"});
            break;
        default:  // Hang: silence, then a closed connection
            // The wait happens before the reply is built, so nothing, not even headers, goes out
            // until it ends or stop wakes it.
            pause(fault->holdMs);
            cutShort(response, {}, "text/plain");
            break;
    }
}

}  // namespace zuvelo::sim

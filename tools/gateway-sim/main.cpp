// gateway-sim: a stand-in for the SMS gateway's XML API and the maker's update service, over
// HTTPS on 127.0.0.1, for tests, the demo and the benchmarks.
//
//   gateway-sim [--port N] [--cert F --key F] [--login L] [--password P] [--credit X]
//               [--prices CZ,SK,OTHER] [--delivery SEQ] [--scenario FILE] [--host H] [--verbose]
//
// Prints "listening on <port>" once it accepts connections; SIGTERM or SIGINT stops it.
// Point the program at it with zuvelo.ini: [gateway] url=https://127.0.0.1:<port> and
// cafile=tests/data/sim/ca.pem (the same for [update]).
//
// Admin calls (GET or POST, parameters in the query, JSON replies):
//   /admin/reset                          back to the start state (faults and logs cleared)
//   /admin/state                          account, options and counts
//   /admin/account?login=&password=&credit=&blocked=0|1
//   /admin/prices?cz=&sk=&other=
//   /admin/options?batch=N&decimal=point|comma&non_ascii=refs|utf8&clock=YYYYMMDDhhmmss
//   /admin/incoming?text=&sender=&recipient=&sent_at=&type=&id=&in_reply_to=   -> {"id":..}
//   /admin/delivery?seq=1000,33:Text,1[&id=MSGID][&timestamp=YYYYMMDDhhmmss]  ("empty" = none)
//   /admin/fault?endpoint=E&kind=K[&times=N(0=until cleared)][&delay_ms=N] plus per kind:
//       status: id, message   body: text= or the POST body, content_type   http: http=CODE
//       huge: size=BYTES   hang: ms=N   redirect: [location=URL (none: the same)][&http=3xx]
//       delay, malformed, empty, nonutf8, drop   none: clears
//       the body's transfer: drop (length announced, closed early), unsized (no length, ended
//       by the close), chunked, stall (silence for ms=N mid-body), each with cut=BYTES sent
//     E: send credit report incoming dump confirm_report confirm_incoming confirm sender
//        update_info update_file any
//   /admin/clear-faults
//   /admin/sent, /admin/requests, /admin/confirmations      read back (bodies base64-encoded)
//   /admin/update?version=&description=&files=a;b[&sha256=HEX]
//   /admin/update-file?name=F (POST body: any bytes)
//
// A scenario file holds admin calls, one a line ("incoming?text=Ahoj"), replayed at every reset.

#include "GatewaySimServer.h"

#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void usage()
{
    std::cerr << "usage: gateway-sim [--port N] [--cert F --key F] [--login L] [--password P]\n"
                 "                   [--credit X] [--prices CZ,SK,OTHER] [--delivery SEQ]\n"
                 "                   [--scenario FILE] [--host H] [--verbose]\n";
}

std::vector<std::string> readScenario(const std::string& file)
{
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("cannot read scenario " + file);
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        const size_t begin = line.find_first_not_of(" \t\r");
        if (begin == std::string::npos || line[begin] == '#') {
            continue;
        }
        lines.push_back(line.substr(begin, line.find_last_not_of(" \t\r") - begin + 1));
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv)
{
    zuvelo::sim::SimConfig config;
    std::string host = "127.0.0.1";
    std::string cert = GATEWAY_SIM_CERT_DIR "/server.pem";
    std::string key = GATEWAY_SIM_CERT_DIR "/server.key";
    int port = 0;
    bool verbose = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            const auto value = [&]() -> std::string {
                if (i + 1 >= argc) {
                    throw std::runtime_error(arg + " needs a value");
                }
                return argv[++i];
            };
            if (arg == "--port") {
                port = std::stoi(value());
            } else if (arg == "--host") {
                host = value();
            } else if (arg == "--cert") {
                cert = value();
            } else if (arg == "--key") {
                key = value();
            } else if (arg == "--login") {
                config.login = value();
            } else if (arg == "--password") {
                config.password = value();
            } else if (arg == "--credit") {
                config.credit = value();
            } else if (arg == "--prices") {
                const std::string prices = value();
                const size_t a = prices.find(',');
                const size_t b = prices.find(',', a == std::string::npos ? a : a + 1);
                if (a == std::string::npos || b == std::string::npos) {
                    throw std::runtime_error("--prices wants CZ,SK,OTHER");
                }
                config.priceCz = prices.substr(0, a);
                config.priceSk = prices.substr(a + 1, b - a - 1);
                config.priceOther = prices.substr(b + 1);
            } else if (arg == "--delivery") {
                config.delivery = value();
            } else if (arg == "--scenario") {
                config.scenario = readScenario(value());
            } else if (arg == "--verbose") {
                verbose = true;
            } else if (arg == "--help" || arg == "-h") {
                usage();
                return 0;
            } else {
                throw std::runtime_error("unknown option " + arg);
            }
        }

        // Blocked before any thread starts, so that only sigwait below sees them.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGTERM);
        sigaddset(&stopSignals, SIGINT);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

        zuvelo::sim::GatewaySimServer server(config, cert, key);
        server.setVerbose(verbose);
        const int bound = server.start(host, port);
        std::printf("listening on %d\n", bound);
        std::fflush(stdout);

        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "gateway-sim: " << e.what() << "\n";
        usage();
        return 2;
    }
}

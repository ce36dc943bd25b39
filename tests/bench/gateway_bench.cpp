// sendsms against the gateway simulator (local SQLite history, exchange log on) compared with
// a bare libcurl loop making the same POSTs, each on a new handle. Prints figures only.

#include "BenchNotifier.h"
#include "common/GatewaySim.h"
#include "common/HistoryFixture.h"
#include "common/TestFolder.h"
#include "gateway/ExchangeLog.h"
#include "gateway/GatewayClient.h"
#include "gateway/GatewayXml.h"
#include "gateway/SendRequest.h"
#include "store/SendJournal.h"
#include "store/SqlStatement.h"
#include "util/Dm.h"
#include "util/NetState.h"
#include "util/Notifier.h"

#include <QCoreApplication>
#include <QLocale>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace zuvelo;
using namespace zuvelo::test;
using Clock = std::chrono::steady_clock;

// A libcurl write callback. Returning size * count tells curl the whole chunk was taken, so the
// reply is dropped without ending the transfer with a write error.
size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// Times count calls to sendsms with one fixed message and returns the time in seconds. With a
// journal, each send also goes through that SendJournal. Any result other than the "sent" text
// ends the program, so every figure covers successful sends only.
double sendsmsLoop(const GatewayClient& client, const QSqlDatabase& db, int count,
                   SendJournal* journal = nullptr)
{
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const SendOutcome outcome =
            sendsms(client, db, QStringLiteral("Jan Novák"), QStringLiteral("777 123 456"),
                    QStringLiteral("Oprava je hotová, můžete si ji "
                                   "vyzvednout. Servis & spol."),
                    journal);
        if (outcome.result != dmText(Txt::Sent)) {
            std::fprintf(stderr, "send %d failed: %s\n", i, qPrintable(outcome.result));
            std::exit(1);
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The client's exchange alone: the same HTTPS POST, without log, parsing or history.
double exchangeLoop(const GatewayClient& client, const QByteArray& body, int count)
{
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        // The reply is discarded and the second argument is left empty; only the round trip is
        // timed.
        client.exchange(GatewayEndpoint::Send, {}, body);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each POST sets up and frees its own handle and header list, so no connection is reused between
// sends and each timing includes that setup.
double bareLoop(const QByteArray& url, const QByteArray& caFile, const QByteArray& body, int count)
{
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        CURL* const curl = curl_easy_init();
        curl_slist* headers = curl_slist_append(nullptr, "Accept: */*");
        headers = curl_slist_append(headers, "Content-Type: text/xml");
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        // NOSIGNAL stops libcurl from using signals for its timeouts.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // libcurl reads the body straight from this buffer during curl_easy_perform. The explicit
        // size below means the body is not measured by searching for a terminating zero.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        const CURLcode code = curl_easy_perform(curl);
        // Both frees happen before the result is checked, so a failed POST still releases its
        // handle.
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        if (code != CURLE_OK) {
            std::fprintf(stderr, "bare POST %d failed: %s\n", i, curl_easy_strerror(code));
            std::exit(1);
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What sendsms adds to the exchange, each part timed apart (microseconds per call).
void componentCosts(const HistoryFixture& history, const QString& body, int count)
{
    // Turns a span into microseconds per call; for example, 200 calls over 40 ms give 200 us.
    const auto micros = [count](auto from, auto to) {
        return std::chrono::duration<double, std::micro>(to - from).count() / count;
    };
    // A fixed reply, so the parse cost does not depend on the simulator.
    const QString reply = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><messages><credit>98.90</credit><message>"
        "<id>7100000001</id><recipient>777123456</recipient><price>1.10</price><parts>1</parts>"
        "<send_at>20240131235959</send_at></message></messages>");
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
        appendExchangeLog(QDateTime::currentDateTime(), body);
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < count; ++i) {
        QDomDocument document;
        parseReplyRoot(reply, document);
    }
    const auto t2 = Clock::now();
    for (int i = 0; i < count; ++i) {
        // These are real inserts into the history's outgoing table, so they add to the row total
        // printed at the end.
        runStatement(history.db(),
                     QStringLiteral("insert into outgoing(name,phone,sms,sent,messageid,price,"
                                    "credit,status) values (:pname,:pphone,:psms,:psent,"
                                    ":pmessageid,:pprice,:pcredit,:pstatus)"),
                     {{":pname", QStringLiteral("Jan")},
                      {":pphone", QStringLiteral("777123456")},
                      {":psms", body},
                      {":psent", QDateTime::currentDateTime()},
                      {":pmessageid", QString::number(i)},
                      {":pprice", 1.1},
                      {":pcredit", 98.9},
                      {":pstatus", 1000}});
    }
    const auto t3 = Clock::now();
    std::printf("  parts apart: log entry %.1f us, reply parse %.1f us, history insert %.1f us\n",
                micros(t0, t1), micros(t1, t2), micros(t2, t3));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zuvelo"));
    // The count comes from the first argument, with 1000 as the default.
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    // The four loops take turns in blocks within each round, so a slow drift of the machine
    // affects every loop about equally.
    constexpr int kRounds = 4;  // alternating blocks, so a drifting machine hits both alike

    // Called before any easy handle is created in bareLoop.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    // Set here and cleared with nullopt just before returning.
    setOnlineOverride(true);
    GatewaySimProcess sim;
    sim.setCredit("100000000");
    TestFolder folder;
    Dm dm(folder.path() + QStringLiteral("lng"));
    HistoryFixture history(folder.file(QStringLiteral("zuvelo.db")));
    bench::BenchNotifier notifier;
    SendJournal journal(folder.file(QStringLiteral("zuvelo.journal")));

    GatewayConfig config;
    config.baseUrl = QString::fromStdString(sim.baseUrl());
    config.caFile = QString::fromStdString(GatewaySimProcess::caFile());
    // The notifier passed here counts any box a send raises; the count is printed at the end.
    const GatewayClient client(config,
                               {QString::fromLatin1(GatewaySimProcess::kLogin),
                                QString::fromLatin1(GatewaySimProcess::kPassword), false},
                               &notifier);
    // The URL and body are computed once from the client, so the bare loop posts the same bytes to
    // the same endpoint.
    const QByteArray url = client.url(GatewayEndpoint::Send);
    const QByteArray body = sendRequestBody(QStringLiteral("777123456"),
                                            QStringLiteral("Oprava je hotová, můžete si ji "
                                                           "vyzvednout. Servis & spol."))
                                .toUtf8();
    const QByteArray caFile = QByteArray::fromStdString(GatewaySimProcess::caFile());

    // The warm-up sends also write history rows, which show in the final total.
    sendsmsLoop(client, history.db(), 20);  // warm-up: caches, SQLite file, log file
    bareLoop(url, caFile, body, 20);

    const auto run = [&](const char* title) {
        double ours = 0;
        double journaled = 0;
        double bare = 0;
        double exchange = 0;
        for (int round = 0; round < kRounds; ++round) {
            // Splits count over the rounds. For 1000 each block is 250; for 1002, rounds 0 and 1
            // get 251 and rounds 2 and 3 get 250, which adds up to 1002.
            const int block = count / kRounds + (round < count % kRounds ? 1 : 0);
            bare += bareLoop(url, caFile, body, block);
            ours += sendsmsLoop(client, history.db(), block);
            journaled += sendsmsLoop(client, history.db(), block, &journal);
            exchange += exchangeLoop(client, body, block);
        }
        // Each rate is taken over the whole count, summed across all rounds.
        const double oursRate = count / ours;
        const double bareRate = count / bare;
        std::printf("\n%s\n", title);
        std::printf("  bare libcurl POST loop:  %8.1f messages/s  (%.3f ms each)\n", bareRate,
                    1000 * bare / count);
        std::printf("  sendsms (log, SQLite):   %8.1f messages/s  (%.3f ms each)\n", oursRate,
                    1000 * ours / count);
        std::printf("  sendsms with the journal: %7.1f messages/s  (%.3f ms each)\n",
                    count / journaled, 1000 * journaled / count);
        // Below 1 when the journal makes sending slower.
        std::printf("  ratio journal/none:      %8.3f  (%.3f ms more per message)\n",
                    ours / journaled, 1000 * (journaled - ours) / count);
        std::printf("  its exchange alone:      %8.1f messages/s  (%.3f ms each)\n",
                    count / exchange, 1000 * exchange / count);
        // Above 1 means sendsms runs faster than the bare loop, which opens a new handle for each
        // POST.
        std::printf("  ratio sendsms/bare:      %8.3f\n", oursRate / bareRate);
        // For example, with ours at 2.0 s, bare at 1.5 s and count at 1000, this prints 0.5 ms per
        // message and 33.3 % of the bare loop's time.
        std::printf("  overhead per message:    %8.3f ms  (%.1f %% of the bare loop's time)\n",
                    1000 * (ours - bare) / count, 100 * (ours - bare) / bare);
        // Capped at 200 calls per part, so a large count does not flood the log and history with
        // these extra entries.
        componentCosts(history, QString::fromUtf8(body), std::min(count, 200));
    };

    std::printf("messages: %d through each loop, HTTPS to the simulator on 127.0.0.1\n", count);
    run("history in WAL mode, synchronous=FULL (SQLite's default, as the program opens it)");
    // Only the synchronous mode changes between the two runs; the client, body and history stay
    // the same.
    history.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    run("history in WAL mode, synchronous=NORMAL (no sync per commit)");
    std::printf("\nhistory rows: %d, boxes shown: %d\n", history.count(QStringLiteral("outgoing")),
                notifier.boxes);
    // Undoes the override set at the start.
    setOnlineOverride(std::nullopt);
    return 0;
}

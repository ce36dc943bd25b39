// libFuzzer target: the host's connection files (.udl, and the scrambled .sdl) and the
// connection strings read from them take any bytes without a crash, and an OLE DB string as a
// provider reports it back reads back to the same pairs.

#include "FuzzSupport.h"
#include "store/ConnectionFile.h"
#include "store/ConnectionString.h"
#include "store/OdbcConnectionString.h"
#include "store/OleDbString.h"
#include "util/Scrambler.h"
#include "util/TextCodec.h"

#include <QRegularExpression>
#include <QStringList>

using namespace zuvelo;

namespace {

// What the program does with a connection string it read: the login test, the login dialog's
// changes, and the ODBC connection under each kind of installed driver.
void useConnectionString(const QString& constr)
{
    (void)istrustedcon(constr);
    (void)islocaldb(constr);
    (void)namesCatalog(constr);
    (void)workerNeedsUseVarnok(constr);
    const QString repaired = repairSqlncliQuotes(constr);
    FUZZ_CHECK(repaired.size() <= constr.size());
    FUZZ_CHECK(loginNeeded(constr, true));
    (void)getusrpwfromconstr(constr);
    FUZZ_CHECK(adocon1Login(constr, false, QStringLiteral("sa"), QStringLiteral("x")) == constr);
    (void)adocon1Login(repaired, true, QStringLiteral("servis"), QStringLiteral("tajne;heslo"));

    const OleDbString oledb = OleDbString::parse(repaired);
    for (const auto& [key, value] : oledb.pairs()) {
        FUZZ_CHECK(!key.isEmpty());
        (void)odbcValue(value);
    }
    FUZZ_CHECK(OleDbString::parse(oledb.toString()).pairs() == oledb.pairs());

    static const QStringList driverSets[] = {
        {QStringLiteral("ODBC Driver 18 for SQL Server"), QStringLiteral("FreeTDS")},
        {QStringLiteral("FreeTDS")},
        {QStringLiteral("SQL Server")},
        {},
    };
    for (const QStringList& drivers : driverSets) {
        try {
            const OdbcTarget target = toOdbc(oledb, drivers);
            FUZZ_CHECK(!target.connectOptions.isEmpty());
        } catch (const Error&) {
            // A provider that cannot be reached, or no driver: a clear error, as documented.
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeScratchFile(kUdlFileName, fuzz::rawBytes(data, size));

    // The data-link file: header and comment lines dropped, the rest joined into one line.
    QString plain;
    try {
        plain = getconnectionstringfromudl(path, false);
    } catch (const Error&) {
        std::abort();  // the file is there and small: it must read
    }
    FUZZ_CHECK(!plain.contains(QLatin1Char('\r')) && !plain.contains(QLatin1Char('\n')));
    useConnectionString(plain);

    // The scrambled twin: every line with its CR LF, unscrambled as a whole; scrambled again it
    // gives back the file's lines, none lost.
    const QString unscrambled = getconnectionstringfromudl(path, true);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = decodeText(fuzz::rawBytes(data, size)).split(lineBreak);
    if (lines.last().isEmpty()) {
        lines.removeLast();
    }
    QString joined;
    for (const QString& line : lines) {
        joined += line + QLatin1String("\r\n");
    }
    FUZZ_CHECK(scrambletext(unscrambled, kScrambleKey, true) == joined);
    useConnectionString(unscrambled);
    return 0;
}

/*
 * Turns an OLE DB connection string into an ODBC connection string plus an options text, choosing
 * the route by provider. A SQL Server provider is mapped onto an installed SQL Server ODBC driver.
 * MSDASQL, or no provider at all, goes through the bridge route, whose Extended Properties already
 * hold ODBC pairs. Any other provider throws Error. Every value is written through odbcValue, and
 * both routes set a login timeout.
 */
#include "store/OdbcConnectionString.h"

#include "store/ConnectionValue.h"

#include "util/Error.h"

namespace zuvelo {
namespace {

enum class ProviderFamily
{
    SqlServer,
    OdbcBridge,
    Other,
};

// Matching is by prefix after trimming and lower-casing, so a versioned name such as "SQLOLEDB.1"
// still counts as SQL Server.
ProviderFamily familyOf(const QString& provider)
{
    const QString lower = provider.trimmed().toLower();
    // Without a provider, ADO goes through the ODBC bridge.
    if (lower.isEmpty() || lower.startsWith(QLatin1String("msdasql"))) {
        return ProviderFamily::OdbcBridge;
    }
    if (lower.startsWith(QLatin1String("sqloledb")) || lower.startsWith(QLatin1String("sqlncli")) ||
        lower.startsWith(QLatin1String("msoledbsql"))) {
        return ProviderFamily::SqlServer;
    }
    return ProviderFamily::Other;
}

bool isTrue(const QString& value)
{
    const QString lower = value.trimmed().toLower();
    // Any other text, including empty, "false" or "no", counts as false.
    return lower == QLatin1String("sspi") || lower == QLatin1String("true") ||
           lower == QLatin1String("yes") || lower == QLatin1String("mandatory") ||
           lower == QLatin1String("strict");
}

void append(QString& target, const QString& key, const QString& value)
{
    target += key + QLatin1Char('=') + odbcValue(value) + QLatin1Char(';');
}

QString loginTimeoutOption(const OleDbString& oledb)
{
    bool ok = false;
    // For example, "Connect Timeout=30" gives SQL_ATTR_LOGIN_TIMEOUT=30. A value of 0, a negative
    // number, a non-number or no key at all gives 15.
    const int seconds = oledb.value({"Connect Timeout", "Connection Timeout"}).toInt(&ok);
    // Without a limit an unreachable server would hold the start for minutes.
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(ok && seconds > 0 ? seconds : 15);
}

// FreeTDS takes the port apart from the host and knows neither "tcp:" nor "(local)".
void appendFreeTdsServer(QString& target, const QString& dataSource)
{
    // For example, "tcp:srv\SQL,1433" becomes host "srv", instance "\SQL" and port "1433", written
    // as SERVER=srv\SQL;PORT=1433;. "." and "(local)" become localhost.
    QString host = dataSource.trimmed();
    if (host.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) {
        host = host.mid(4);
    }
    QString port;
    if (const qsizetype comma = host.lastIndexOf(QLatin1Char(',')); comma >= 0) {
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma).trimmed();
    }
    QString instance;
    if (const qsizetype slash = host.indexOf(QLatin1Char('\\')); slash >= 0) {
        instance = host.mid(slash);
        host = host.left(slash);
    }
    if (host == QLatin1String(".") ||
        host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0) {
        host = QStringLiteral("localhost");
    }
    append(target, "SERVER", host + instance);
    if (!port.isEmpty()) {
        append(target, "PORT", port);
    }
}

OdbcTarget sqlServerTarget(const OleDbString& oledb, const QStringList& installedDrivers)
{
    const QString driver = chooseSqlServerDriver(installedDrivers);
    if (driver.isEmpty()) {
        throw Error(QStringLiteral(
            "No ODBC driver for SQL Server is installed (ODBC Driver 18 or 17 for SQL Server, "
            "or FreeTDS)."));
    }
    // The route follows the chosen driver's name, not the provider.
    const bool freeTds = driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive);
    QString text = QStringLiteral("DRIVER={%1};").arg(driver);
    const QString dataSource =
        oledb.value({"Data Source", "Server", "Address", "Addr", "Network Address"});
    if (freeTds) {
        appendFreeTdsServer(text, dataSource);
    } else {
        // Microsoft's driver reads "SERVER\INSTANCE", "tcp:host,port" and "(localdb)\..." as is.
        append(text, "SERVER", dataSource.trimmed());
    }
    if (const QString catalog = oledb.value({"Initial Catalog", "Database"}); !catalog.isEmpty()) {
        append(text, "DATABASE", catalog);
    }
    const bool trusted =
        isTrue(oledb.value({"Integrated Security"})) || isTrue(oledb.value({"Trusted_Connection"}));
    if (trusted) {
        append(text, "Trusted_Connection", QStringLiteral("yes"));
    } else {
        // Presence is checked, not emptiness, so a Password given as empty still writes "PWD=;".
        // With a trusted connection, any given user and password are left out.
        if (oledb.contains({"User ID", "UID", "User"})) {
            append(text, "UID", oledb.value({"User ID", "UID", "User"}));
        }
        if (oledb.contains({"Password", "PWD"})) {
            append(text, "PWD", oledb.value({"Password", "PWD"}));
        }
    }
    if (const QString app = oledb.value({"Application Name", "APP"}); !app.isEmpty()) {
        append(text, "APP", app);
    }
    if (const QString wsid = oledb.value({"Workstation ID", "WSID"}); !wsid.isEmpty()) {
        append(text, "WSID", wsid);
    }
    // Encryption is decided in two steps: whether the key was given at all, and whether its value
    // is true.
    const bool encryptGiven = oledb.contains({"Use Encryption for Data", "Encrypt"});
    const bool encrypt = isTrue(oledb.value({"Use Encryption for Data", "Encrypt"}));
    if (freeTds) {
        if (encrypt) {
            append(text, "Encryption", QStringLiteral("require"));
        }
    } else {
        // Driver 18 encrypts by default where the OLE DB providers did not; a shop server
        // with its self-signed certificate would then refuse every start.
        if (encryptGiven || driver.contains(QLatin1String(" 18 "))) {
            // For example, Driver 18 with no Encrypt key gets Encrypt=no, while Driver 17 with no
            // key gets nothing and keeps its own default. The spaces in " 18 " match the version
            // number inside the driver's full name.
            append(text, "Encrypt", encrypt ? QStringLiteral("yes") : QStringLiteral("no"));
        }
        // The certificate option is only written for Microsoft's driver; the FreeTDS route never
        // gets it.
        if (isTrue(oledb.value({"Trust Server Certificate", "TrustServerCertificate"}))) {
            append(text, "TrustServerCertificate", QStringLiteral("yes"));
        }
    }
    return {text, loginTimeoutOption(oledb)};
}

// Key/value pairs of an ODBC connection string; a value in braces may hold ";" and "}}".
QList<std::pair<QString, QString>> parseOdbc(const QString& text)
{
    // Each round takes the text up to the next "=" as the key, then reads the value from just
    // after it.
    QList<std::pair<QString, QString>> pairs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        if (equals < 0) {
            break;
        }
        const QString key = text.mid(i, equals - i).trimmed();
        i = equals + 1;
        const QString value = readConnectionValue(text, i, QLatin1Char('{'), QLatin1Char('}'));
        // Pieces without "=" before the key (";;", "junk;") carry nothing.
        const QString bare = key.mid(key.lastIndexOf(QLatin1Char(';')) + 1).trimmed();
        if (!bare.isEmpty()) {
            pairs.append({bare, value});
        }
    }
    return pairs;
}

// Key names match without regard to case.
bool isKey(const QString& key, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

OdbcTarget bridgeTarget(const OleDbString& oledb)
{
    // The extended properties are already an ODBC connection string.
    const auto extended = parseOdbc(oledb.value({"Extended Properties"}));
    QString source;
    QString rest;
    bool hasDriver = false;
    // The OLE DB string's own user and password come first; the extended pairs only fill in what
    // it lacks.
    QString user = oledb.value({"User ID", "UID"});
    QString password = oledb.value({"Password", "PWD"});
    bool hasUser = oledb.contains({"User ID", "UID"});
    bool hasPassword = oledb.contains({"Password", "PWD"});
    for (const auto& [key, value] : extended) {
        // Only the first DSN or FILEDSN is kept, with its key upper-cased, and it later leads the
        // text.
        if (isKey(key, {"DSN", "FILEDSN"})) {
            if (source.isEmpty()) {
                append(source, key.toUpper(), value);
            }
        } else if (isKey(key, {"UID"})) {
            // What the OLE DB string or the login dialog says wins.
            if (!hasUser) {
                user = value;
                hasUser = true;
            }
        } else if (isKey(key, {"PWD"})) {
            if (!hasPassword) {
                password = value;
                hasPassword = true;
            }
        } else {
            // A DRIVER pair means the string needs no DSN.
            hasDriver = hasDriver || isKey(key, {"DRIVER"});
            append(rest, key, value);
        }
    }
    // For example, extended properties with neither a DSN nor a DRIVER make "Data Source=Shop"
    // become DSN=Shop;. With no such key either, the call throws.
    if (source.isEmpty() && !hasDriver) {
        const QString dsn = oledb.value({"Data Source", "DSN"});
        if (dsn.isEmpty()) {
            throw Error(QStringLiteral("The connection string names no ODBC data source."));
        }
        append(source, "DSN", dsn);
    }
    // The data source goes first: the Qt driver tells a DSN string by its start.
    QString text = source;
    if (hasUser) {
        append(text, "UID", user);
    }
    if (hasPassword) {
        append(text, "PWD", password);
    }
    text += rest;
    QString options = loginTimeoutOption(oledb);
    // The bridge makes the catalog current after connecting; the DSN's own database stays.
    if (const QString catalog = oledb.value({"Initial Catalog"}); !catalog.isEmpty()) {
        // The catalog option joins the timeout with a ";".
        options += QStringLiteral(";SQL_ATTR_CURRENT_CATALOG=") + catalog;
    }
    return {text, options};
}

}  // namespace

QString odbcValue(const QString& value)
{
    // For example, "p;w" becomes "{p;w}", "a}b" becomes "{a}}b}" and " x" becomes "{ x}". An empty
    // value is returned as it is.
    const bool needsBraces = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
                             value.contains(QLatin1Char('}')) || value != value.trimmed();
    if (!needsBraces) {
        return value;
    }
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QStringLiteral("}}")) +
           QLatin1Char('}');
}

QString chooseSqlServerDriver(const QStringList& installed)
{
    // The order of preference is Driver 18, then 17, then any FreeTDS, then Native Client 11.0,
    // then "SQL Server". The name comes back spelled as installed.
    for (const char* preferred :
         {"ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server"}) {
        for (const QString& name : installed) {
            if (name.compare(QLatin1String(preferred), Qt::CaseInsensitive) == 0) {
                return name;
            }
        }
    }
    for (const QString& name : installed) {
        if (name.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive)) {
            return name;
        }
    }
    // The drivers a Windows machine has even without Microsoft's newer ones.
    for (const char* older : {"SQL Server Native Client 11.0", "SQL Server"}) {
        for (const QString& name : installed) {
            if (name.compare(QLatin1String(older), Qt::CaseInsensitive) == 0) {
                return name;
            }
        }
    }
    // An empty result means no usable driver is installed; sqlServerTarget then throws.
    return {};
}

OdbcTarget toOdbc(const OleDbString& oledb, const QStringList& installedDrivers)
{
    switch (familyOf(oledb.provider())) {
        case ProviderFamily::SqlServer:
            return sqlServerTarget(oledb, installedDrivers);
        case ProviderFamily::OdbcBridge:
            return bridgeTarget(oledb);
        case ProviderFamily::Other:
            break;
    }
    throw Error(QStringLiteral("The provider \"%1\" cannot be reached here; use SQLOLEDB, "
                               "SQLNCLI, MSOLEDBSQL or MSDASQL.")
                    .arg(oledb.provider()));
}

}  // namespace zuvelo

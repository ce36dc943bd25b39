#include "store/OdbcConnectionString.h"

#include "util/Error.h"

namespace zuvelo {
namespace {

enum class ProviderFamily
{
    SqlServer,
    OdbcBridge,
    Other,
};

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
    return lower == QLatin1String("sspi") || lower == QLatin1String("true") ||
           lower == QLatin1String("yes") || lower == QLatin1String("mandatory") ||
           lower == QLatin1String("strict");
}

void append(QString& target, const char* key, const QString& value)
{
    target += QLatin1String(key) + QLatin1Char('=') + odbcValue(value) + QLatin1Char(';');
}

QString loginTimeoutOption(const OleDbString& oledb)
{
    bool ok = false;
    const int seconds = oledb.value({"Connect Timeout", "Connection Timeout"}).toInt(&ok);
    // Without a limit an unreachable server would hold the start for minutes.
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(ok && seconds > 0 ? seconds : 15);
}

// FreeTDS takes the port apart from the host and knows neither "tcp:" nor "(local)".
void appendFreeTdsServer(QString& target, const QString& dataSource)
{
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
            append(text, "Encrypt", encrypt ? QStringLiteral("yes") : QStringLiteral("no"));
        }
        if (isTrue(oledb.value({"Trust Server Certificate", "TrustServerCertificate"}))) {
            append(text, "TrustServerCertificate", QStringLiteral("yes"));
        }
    }
    return {text, loginTimeoutOption(oledb)};
}

OdbcTarget bridgeTarget(const OleDbString& oledb)
{
    // The extended properties are already an ODBC connection string.
    QString extended = oledb.value({"Extended Properties"}).trimmed();
    if (!extended.isEmpty() && !extended.endsWith(QLatin1Char(';'))) {
        extended += QLatin1Char(';');
    }
    const OleDbString inner = OleDbString::parse(extended);
    QString text;
    // The data source goes first: the Qt driver tells a DSN string by its start.
    if (const QString fileDsn = inner.value({"FILEDSN"}); !fileDsn.isEmpty()) {
        append(text, "FILEDSN", fileDsn);
    } else if (!inner.contains({"DRIVER"})) {
        QString dsn = inner.value({"DSN"});
        if (dsn.isEmpty()) {
            dsn = oledb.value({"Data Source", "DSN"});
        }
        if (dsn.isEmpty()) {
            throw Error(QStringLiteral("The connection string names no ODBC data source."));
        }
        append(text, "DSN", dsn);
    }
    // Drivers take the first of repeated keys, so what the login entered goes before the
    // extended properties.
    if (oledb.contains({"User ID", "UID"})) {
        append(text, "UID", oledb.value({"User ID", "UID"}));
    }
    if (oledb.contains({"Password", "PWD"})) {
        append(text, "PWD", oledb.value({"Password", "PWD"}));
    }
    text += extended;
    QString options = loginTimeoutOption(oledb);
    // The bridge makes the catalog current after connecting; the DSN's own database stays.
    if (const QString catalog = oledb.value({"Initial Catalog"}); !catalog.isEmpty()) {
        options += QStringLiteral(";SQL_ATTR_CURRENT_CATALOG=") + catalog;
    }
    return {text, options};
}

}  // namespace

QString odbcValue(const QString& value)
{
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

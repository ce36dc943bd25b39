/*
 * Tests the connection-string helpers: user and password lookup, the trusted, LocalDB and login
 * decisions, catalog checks, quote repair, rewriting after a login prompt, the OleDbString parser,
 * and toOdbc with chooseSqlServerDriver. toOdbc turns a parsed OLE DB string into an ODBC string
 * plus connect options for the drivers it is given. Most tests run a table of strings through one
 * function under SCOPED_TRACE. The translation cases form a value-parameterized suite named by
 * each row. Failures must throw Error whose text names the cause.
 */
#include "store/ConnectionString.h"
#include "store/OdbcConnectionString.h"
#include "store/OleDbString.h"
#include "util/Error.h"

#include <gtest/gtest.h>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace zuvelo;

TEST(ConnectionString, UserAndPasswordEntriesAreFoundInLowerCase)
{
    struct Row
    {
        const char* constr;
        Tjmenoaheslo expected;
    };
    // Expected values are lower-cased, and the booleans record whether each entry was present. The
    // rows show that spaces around keys and values are trimmed, the later of two Password entries
    // wins, an empty Password still counts, and UID and PWD are not recognized.
    const Row rows[] = {
        {"Provider=SQLNCLI11.1;Data Source=DILNA;User ID=Sa;Password=TajNe;Initial Catalog=varnok",
         {"sa", "tajne", true, true}},
        {"Provider=SQLNCLI11.1;Integrated Security=SSPI;Initial Catalog=varnok", {}},
        // A database password of the Jet provider counts as a password entry.
        {"Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=Klic",
         {"", "klic", false, true}},
        {"User ID = Novak ; Password = a=b", {"novak", "a", true, true}},
        {"Password=first;Password=Second", {"", "second", false, true}},
        {"Password=;User ID=x", {"x", "", true, true}},
        {"UID=x;PWD=y", {}},
        {"", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.constr);
        const Tjmenoaheslo found = getusrpwfromconstr(QString::fromUtf8(row.constr));
        EXPECT_EQ(found.jmeno, row.expected.jmeno);
        EXPECT_EQ(found.heslo, row.expected.heslo);
        EXPECT_EQ(found.jetamjmeno, row.expected.jetamjmeno);
        EXPECT_EQ(found.jetamheslo, row.expected.jetamheslo);
    }
}

TEST(ConnectionString, LoginDecisionFollowsAuthenticationKind)
{
    struct Row
    {
        const char* constr;
        bool showlogin;
        bool trusted;
        bool localdb;
        bool login;
    };
    // Columns are showlogin, then the expected trusted, LocalDB and login results. A known
    // password skips the login unless showlogin forces it, and showlogin forces it even for a
    // trusted connection. Keyword names match in any case (INTEGRATED SECURITY=sspi), and
    // Trusted_Connection=Yes also counts.
    const Row rows[] = {
        {"Provider=SQLNCLI11;Data Source=s;Integrated Security=SSPI;Initial Catalog=v", false, true,
         false, false},
        {"Provider=SQLNCLI11;Data Source=s;INTEGRATED SECURITY=sspi;Initial Catalog=v", false, true,
         false, false},
        {"Provider=SQLOLEDB;Data Source=s;integrated security=true;Initial Catalog=v", false, true,
         false, false},
        {"Driver=x;Trusted_Connection=Yes;Initial Catalog=v", false, true, false, false},
        {"Provider=SQLNCLI11;Data Source=(LocalDB)\\MSSQLLocalDB;Initial Catalog=v", false, false,
         true, false},
        {"Provider=SQLNCLI11;Data Source=s;User ID=sa;Initial Catalog=v", false, false, false,
         true},
        {"Provider=SQLNCLI11;Data Source=s;User ID=sa;Password=x;Initial Catalog=v", false, false,
         false, false},
        {"Provider=SQLNCLI11;Data Source=s;User ID=sa;Password=x;Initial Catalog=v", true, false,
         false, true},
        {"Provider=SQLNCLI11;Data Source=s;Integrated Security=SSPI;Initial Catalog=v", true, true,
         false, true},
        // The exact spellings only: anything else needs the login.
        {"Provider=SQLNCLI11;Data Source=s;Integrated Security = SSPI;Initial Catalog=v", false,
         false, false, true},
        {"Provider=SQLNCLI11;Server=(localdb)\\v11.0;Initial Catalog=v", false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.constr);
        const QString constr = QString::fromUtf8(row.constr);
        EXPECT_EQ(istrustedcon(constr), row.trusted);
        EXPECT_EQ(islocaldb(constr), row.localdb);
        EXPECT_EQ(loginNeeded(constr, row.showlogin), row.login);
    }
}

TEST(ConnectionString, CatalogMustBeNamedAndNotEmpty)
{
    struct Row
    {
        const char* constr;
        bool names;
        bool workerUsesVarnok;
    };
    // A catalog counts only when its value is non-empty after trimming and unquoting.
    // workerNeedsUseVarnok is true when the entry is absent or quoted empty, but false when it is
    // present with an empty or blank value, so the two checks disagree on those rows.
    const Row rows[] = {
        {"Provider=SQLNCLI11;Data Source=s;Initial Catalog=varnok;User ID=a", true, false},
        {"Provider=SQLNCLI11;Data Source=s;INITIAL CATALOG = varnok", true, false},
        {"Provider=SQLOLEDB;Data Source=s;Initial Catalog=\"varnok\"", true, false},
        {"Provider=SQLNCLI11;Data Source=s;User ID=a", false, true},
        {"Provider=SQLNCLI11;Data Source=s;Initial Catalog=;User ID=a", false, false},
        {"Provider=SQLNCLI11;Data Source=s;Initial Catalog=", false, false},
        {"Provider=SQLNCLI11;Data Source=s;Initial Catalog=   ;User ID=a", false, false},
        {"Provider=SQLOLEDB;Data Source=s;Initial Catalog=\"\";User ID=a", false, true},
        {"", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.constr);
        EXPECT_EQ(namesCatalog(QString::fromUtf8(row.constr)), row.names);
        EXPECT_EQ(workerNeedsUseVarnok(QString::fromUtf8(row.constr)), row.workerUsesVarnok);
    }
}

TEST(ConnectionString, QuotesAreRemovedForSqlncliOnly)
{
    const QString quoted = QStringLiteral(
        "Provider=%1;Data Source=DILNA\\SQLEXPRESS;Initial Catalog=\"varnok\";User ID=sa;"
        "Password=\"x\"");
    // The SQLNCLI11.1 string has the double quotes stripped from its values; the loop shows
    // SQLOLEDB.1, MSOLEDBSQL and lower-case sqlncli11 coming back unchanged.
    EXPECT_EQ(repairSqlncliQuotes(quoted.arg("SQLNCLI11.1")),
              QStringLiteral("Provider=SQLNCLI11.1;Data Source=DILNA\\SQLEXPRESS;"
                             "Initial Catalog=varnok;User ID=sa;Password=x"));
    for (const char* other : {"SQLOLEDB.1", "MSOLEDBSQL", "sqlncli11"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(repairSqlncliQuotes(quoted.arg(other)), quoted.arg(other));
    }
}

TEST(ConnectionString, LoginRewritesTheStringWithWhatWasEntered)
{
    struct Row
    {
        const char* constr;
        bool prompt;
        const char* expected;
    };
    // With prompt set, existing User ID and Password values are replaced in place, keeping key
    // spelling and order. A missing Password is appended at the end. A string with neither gets
    // both appended after its trailing ';', hence the ';;'. With prompt false the string returns
    // unchanged.
    const Row rows[] = {
        {"Provider=SQLNCLI11;Data Source=s;User ID=Sa;Password=Old;Initial Catalog=v", true,
         "Provider=SQLNCLI11;Data Source=s;User ID=novak;Password=New;Initial Catalog=v"},
        {"Provider=SQLNCLI11;Data Source=s;User ID=sa;Initial Catalog=v", true,
         "Provider=SQLNCLI11;Data Source=s;User ID=novak;Initial Catalog=v;Password=New"},
        {"Provider=SQLite;Data Source=/p/zuvelo.db;", true,
         "Provider=SQLite;Data Source=/p/zuvelo.db;;User ID=novak;Password=New"},
        {"Provider=SQLNCLI11;Data Source=s;User ID=sa;Password=Old", false,
         "Provider=SQLNCLI11;Data Source=s;User ID=sa;Password=Old"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.constr);
        EXPECT_EQ(adocon1Login(QString::fromUtf8(row.constr), row.prompt, "novak", "New"),
                  QString::fromUtf8(row.expected));
    }
}

TEST(OleDbString, ParsesQuotesRepeatsAndSpacing)
{
    // The input mixes padding around keys and values, a double-quoted value holding ';' and a
    // doubled quote, a single-quoted value with a doubled apostrophe, an empty entry, a key
    // without '=', a key repeated in other case and an empty value at the end.
    const OleDbString parsed = OleDbString::parse(QStringLiteral(
        " Provider = SQLOLEDB.1 ;Password=\"a;\"\"b\" ;Initial  Catalog='x''y';;junk;"
        "User ID=first;user id=second;Empty="));
    EXPECT_EQ(parsed.provider(), "SQLOLEDB.1");
    EXPECT_EQ(parsed.value({"Password"}), "a;\"b");
    EXPECT_EQ(parsed.value({"initial catalog"}), "x'y");
    EXPECT_EQ(parsed.value({"User ID"}), "second");
    EXPECT_TRUE(parsed.contains({"Empty"}));
    // Serializing collapses the doubled space in the key name and keeps one entry per key with its
    // later value. It re-quotes only the value holding ';' and '"', leaves x'y bare, writes the
    // empty value as two quotes and drops the keyless junk.
    EXPECT_EQ(parsed.toString(), QStringLiteral("Provider=SQLOLEDB.1;Password=\"a;\"\"b\";"
                                                "Initial Catalog=x'y;User ID=second;Empty=\"\";"));
}

namespace {

// Installed-driver lists for toOdbc and chooseSqlServerDriver; list order does not decide the
// choice, since FreeTDS comes first here yet driver 18 is picked.
const QStringList kMicrosoftAndFreeTds = {"FreeTDS", "ODBC Driver 17 for SQL Server",
                                          "ODBC Driver 18 for SQL Server", "SQLite3"};
const QStringList kDriver17 = {"ODBC Driver 17 for SQL Server", "FreeTDS"};
const QStringList kFreeTdsOnly = {"FreeTDS", "SQLite3"};

// One translation case: the OLE DB input, the installed drivers, and the expected ODBC string and
// connect options; name becomes the test's suffix.
struct TranslationRow
{
    const char* name;
    const char* oledb;
    QStringList drivers;
    const char* odbc;
    const char* options;
};

class OdbcTranslation : public testing::TestWithParam<TranslationRow>
{};

}  // namespace

TEST_P(OdbcTranslation, GivesTheDriverItsOwnKeys)
{
    // In the Trusted row, integrated security drops the User ID and emits Trusted_Connection=yes,
    // and Application Name is carried over as APP.
    const TranslationRow& row = GetParam();
    // MSDASQL rows need no installed driver: Data Source becomes DSN, and Extended Properties are
    // unpacked with empty entries dropped. User ID overrides their UID, Initial Catalog moves into
    // SQL_ATTR_CURRENT_CATALOG, and a braced DRIVER value loses its braces.
    const OdbcTarget target = toOdbc(OleDbString::parse(QString::fromUtf8(row.oledb)), row.drivers);
    EXPECT_EQ(target.connectionString, QString::fromUtf8(row.odbc));
    EXPECT_EQ(target.connectOptions, QString::fromUtf8(row.options));
}

// Data Source or Server maps to SERVER, Initial Catalog or Database to DATABASE, and User ID and
// Password to UID and PWD. A value holding ';' or '}' is braced with '}' doubled, so a;b} becomes
// {a;b}}}. Driver 18 gets Encrypt=no unless encryption is asked for. FreeTDS gets (local) as
// localhost and a tcp:host,port split into SERVER and PORT. Connect Timeout sets the login
// timeout, 15 otherwise.
INSTANTIATE_TEST_SUITE_P(
    RealStrings, OdbcTranslation,
    testing::Values(
        TranslationRow{
            "NamedInstance",
            "Provider=SQLNCLI11.1;Persist Security Info=True;Data Source=DILNA\\SQLEXPRESS;"
            "Initial Catalog=varnok;User ID=sa;Password=Heslo1",
            kMicrosoftAndFreeTds,
            "DRIVER={ODBC Driver 18 for SQL Server};SERVER=DILNA\\SQLEXPRESS;"
            "DATABASE=varnok;UID=sa;PWD=Heslo1;Encrypt=no;",
            "SQL_ATTR_LOGIN_TIMEOUT=15"},
        TranslationRow{
            "NamedInstanceFreeTds",
            "Provider=SQLNCLI10;Data Source=(local)\\SQLEXPRESS;Initial Catalog=varnok;"
            "User ID=sa;Password=x",
            kFreeTdsOnly,
            "DRIVER={FreeTDS};SERVER=localhost\\SQLEXPRESS;DATABASE=varnok;UID=sa;PWD=x;",
            "SQL_ATTR_LOGIN_TIMEOUT=15"},
        TranslationRow{
            "PortMicrosoft",
            "Provider=SQLOLEDB.1;Data Source=tcp:192.168.1.10,1433;Initial Catalog=varnok;"
            "User ID=sa;Password=\"a;b}\";Connect Timeout=30",
            kDriver17,
            "DRIVER={ODBC Driver 17 for SQL Server};SERVER=tcp:192.168.1.10,1433;"
            "DATABASE=varnok;UID=sa;PWD={a;b}}};",
            "SQL_ATTR_LOGIN_TIMEOUT=30"},
        TranslationRow{
            "PortFreeTds",
            "Provider=SQLOLEDB.1;Data Source=tcp:192.168.1.10,1433;Initial Catalog=varnok;"
            "User ID=sa;Password=\"a;b}\"",
            kFreeTdsOnly,
            "DRIVER={FreeTDS};SERVER=192.168.1.10;PORT=1433;DATABASE=varnok;UID=sa;"
            "PWD={a;b}}};",
            "SQL_ATTR_LOGIN_TIMEOUT=15"},
        TranslationRow{"Trusted",
                       "Provider=MSOLEDBSQL;Server=DILNA;Database=varnok;Integrated Security=SSPI;"
                       "User ID=ignored;Application Name=zuvelo",
                       kDriver17,
                       "DRIVER={ODBC Driver 17 for SQL Server};SERVER=DILNA;DATABASE=varnok;"
                       "Trusted_Connection=yes;APP=zuvelo;",
                       "SQL_ATTR_LOGIN_TIMEOUT=15"},
        TranslationRow{
            "LocalDb",
            "Provider=SQLNCLI11;Data Source=(localdb)\\MSSQLLocalDB;Initial Catalog=varnok;"
            "Integrated Security=SSPI;Use Encryption for Data=True",
            kMicrosoftAndFreeTds,
            "DRIVER={ODBC Driver 18 for SQL Server};SERVER=(localdb)\\MSSQLLocalDB;"
            "DATABASE=varnok;Trusted_Connection=yes;Encrypt=yes;",
            "SQL_ATTR_LOGIN_TIMEOUT=15"},
        TranslationRow{"BridgeDsn",
                       "Provider=MSDASQL.1;Persist Security Info=False;User ID=sa;Password=x;"
                       "Data Source=VarnokDSN;Initial Catalog=varnok",
                       QStringList(), "DSN=VarnokDSN;UID=sa;PWD=x;",
                       "SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_CURRENT_CATALOG=varnok"},
        TranslationRow{
            "BridgeExtendedProperties",
            "Provider=MSDASQL.1;User ID=novak;Extended Properties=\"UID=sa;;DSN=VarnokDSN;"
            "PWD={p;w};APP=x\";Initial Catalog=varnok",
            QStringList(), "DSN=VarnokDSN;UID=novak;PWD={p;w};APP=x;",
            "SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_CURRENT_CATALOG=varnok"},
        TranslationRow{
            "BridgeDriver",
            "Provider=MSDASQL;Extended Properties=\"DRIVER={SQLite3};Database=/tmp/h.db\"",
            QStringList(), "DRIVER=SQLite3;Database=/tmp/h.db;", "SQL_ATTR_LOGIN_TIMEOUT=15"}),
    [](const testing::TestParamInfo<TranslationRow>& info) { return info.param.name; });

TEST(OdbcTranslationFailure, UnknownProviderOrNoDriverIsAClearError)
{
    struct Row
    {
        const char* oledb;
        QStringList drivers;
        const char* mentions;
    };
    // Each row names what the error must mention: the unsupported provider, FreeTDS when no SQL
    // Server driver is installed, and "data source" when the bridge string lacks one.
    const Row rows[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\zuvelo.mdb", kMicrosoftAndFreeTds,
         "Microsoft.Jet.OLEDB.4.0"},
        {"Provider=SQLNCLI11;Data Source=s;Initial Catalog=v", {"SQLite3"}, "FreeTDS"},
        {"Provider=MSDASQL.1;Initial Catalog=v", {}, "data source"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.oledb);
        try {
            toOdbc(OleDbString::parse(QString::fromUtf8(row.oledb)), row.drivers);
            // Reached only if toOdbc returns; an exception other than Error escapes and fails the
            // test.
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_TRUE(error.text().contains(QLatin1String(row.mentions))) << error.what();
        }
    }
}

TEST(OdbcTranslationFailure, DriverPreferenceIsNewestMicrosoftThenFreeTds)
{
    // Preference runs from driver 18 to 17 to FreeTDS, then the plain SQL Server driver; with none
    // of them the result is an empty string.
    EXPECT_EQ(chooseSqlServerDriver(kMicrosoftAndFreeTds), "ODBC Driver 18 for SQL Server");
    EXPECT_EQ(chooseSqlServerDriver(kDriver17), "ODBC Driver 17 for SQL Server");
    EXPECT_EQ(chooseSqlServerDriver(kFreeTdsOnly), "FreeTDS");
    EXPECT_EQ(chooseSqlServerDriver({"SQLite3", "SQL Server"}), "SQL Server");
    EXPECT_EQ(chooseSqlServerDriver({"SQLite3"}), QString());
}

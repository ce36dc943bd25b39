#pragma once

#include <QString>

namespace zuvelo {

class Notifier;

enum class DatabaseKind
{
    LocalFile,   // zuvelo.db beside the executable
    HostServer,  // the host product's SQL Server database
};

// The two database options of the settings tab.
struct KindOptions
{
    bool acceschb = true;
    bool mssqlchb = false;
};

struct KindChoice
{
    DatabaseKind kind = DatabaseKind::LocalFile;
    KindOptions options;  // as the check boxes show them after the choice
};

// The local file wins when both options are set and is used when neither is.
KindChoice chooseDatabaseKind(KindOptions options);

// Settings-tab handlers, called with the state after the click. They return both options as
// the check boxes must show them; nothing is reconnected until the next start.
KindOptions acceschbMouseUp(bool acceschb, Notifier& notifier);
KindOptions mssqlchbMouseUp(bool mssqlchb, const QString& folder, Notifier& notifier);

}  // namespace zuvelo

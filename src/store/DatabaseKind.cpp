/*
 * Turns the two settings-tab check boxes into a database kind and keeps them mutually exclusive.
 * The click handlers return the new box states and always announce that the change applies from
 * the next start.
 */
#include "store/DatabaseKind.h"

#include "store/ConnectionFile.h"
#include "util/Dm.h"
#include "util/Notifier.h"
#include "util/ProgramFolder.h"

namespace zuvelo {

KindChoice chooseDatabaseKind(KindOptions options)
{
    // Testing acceschb first is what lets the local file win a tie: {true,true} becomes
    // {true,false}.
    if (options.acceschb) {
        options.mssqlchb = false;
    }
    if (options.mssqlchb) {
        options.acceschb = false;
    }
    return {options.mssqlchb ? DatabaseKind::HostServer : DatabaseKind::LocalFile, options};
}

KindOptions acceschbMouseUp(bool acceschb, Notifier& notifier)
{
    // A click on one box always sets the other to the opposite.
    const KindOptions options{acceschb, !acceschb};
    notifier.message(dmText(Txt::InformationCaption), dmText(Txt::AfterRestart),
                     BoxIcon::Information);
    return options;
}

KindOptions mssqlchbMouseUp(bool mssqlchb, const QString& folder, Notifier& notifier)
{
    const KindOptions options{!mssqlchb, mssqlchb};
    if (mssqlchb && hostConnectionFile(folder, defaultsFolder()).isEmpty()) {
        // The option stays checked: the file may still be put there before the next start.
        notifier.message(dmText(Txt::WarningCaption), dmText(Txt::HostConnectionMissing),
                         BoxIcon::Warning);
    }
    notifier.message(dmText(Txt::InformationCaption), dmText(Txt::AfterRestart),
                     BoxIcon::Information);
    return options;
}

}  // namespace zuvelo

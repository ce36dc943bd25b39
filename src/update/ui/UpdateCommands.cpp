/*
 * Drives updates from the window. A background check runs on a thread slot and only adds a note to
 * the window title. A manual check asks the user, installs and restarts: overeniverzeaExecute,
 * then offered, then install, then install's finishing callback, with endCheck on every way out.
 * Progress crosses threads only through the atomics of DownloadProgress, which a timer polls.
 * m_bar, the progress lease, also marks that a manual check is running.
 */
#include "update/ui/UpdateCommands.h"

#include "app/context/WindowContext.h"
#include "update/ReplacementRun.h"
#include "update/Tgetnovaverze.h"
#include "update/UpdateInstall.h"
#include "update/UpdateService.h"
#include "util/Dm.h"
#include "util/ExecutableNames.h"
#include "util/Launch.h"
#include "util/ThreadSlots.h"
#include "util/VersionText.h"
#include "widgets/ValueLabel.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>

#include <atomic>
#include <limits>
#include <memory>

namespace zuvelo {

// What the download's thread reports, read by the UI thread's timer: no call crosses threads.
struct DownloadProgress
{
    // Written by the install's thread and read every 50 ms by showDownload.
    std::atomic<qint64> total{0};
    std::atomic<qint64> received{0};
};

namespace {

int clamped(qint64 bytes)
{
    // The bar takes int: 3,000,000,000 bytes gives INT_MAX, and a negative count gives 0.
    return static_cast<int>(qBound<qint64>(0, bytes, qint64(std::numeric_limits<int>::max())));
}

}  // namespace

UpdateCommands::UpdateCommands(WindowContext& context, const UpdateControls& controls,
                               ProgressOwner& progress, QString executablePath, QObject* parent)
    : QObject(parent),
      m_context(context),
      m_ui(controls),
      m_progress(progress),
      m_executablePath(std::move(executablePath))
{
    connect(m_ui.check, &QAction::triggered, this, &UpdateCommands::overeniverzeaExecute);
    const QTabWidget* tabs = m_ui.tabs;
    const QWidget* page = m_ui.aboutPage;
    // The version is refreshed whenever the about page is selected, and once below for the page as
    // first shown.
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs, page](int index) {
        if (tabs->widget(index) == page) {
            oprogramutsShow();
        }
    });
    oprogramutsShow();
    // After the language's own window title has been applied.
    connect(&Dm::instance(), &Dm::languageChanged, this, &UpdateCommands::applyCaption,
            Qt::QueuedConnection);
}

void UpdateCommands::oprogramutsShow()
{
    m_ui.version->setValue(ownVersion());
}

void UpdateCommands::runReplacement(const Intervals& intervals)
{
    ReplacementRun run;
    run.ownPath = m_executablePath;
    // The program's own executable name in the folder of the running copy, which runs under the
    // update's name.
    run.target = QFileInfo(m_executablePath).absoluteDir().filePath(kProgramExecutable);
    run.firstWait = intervals.replacementWait;
    run.endWait = intervals.replacementEndWait;
    // Blocks for the waits and the copy; an empty text means the program was replaced and started.
    const QString failure = run.run();
    if (!failure.isEmpty()) {
        m_context.notifier().message(dmText(Txt::ErrorCaption), failure, BoxIcon::Error);
    }
}

// ---- background check -------------------------------------------------------------------

void UpdateCommands::startVersionCheck()
{
    // The offer reaches showOffer on this object's thread.
    m_context.threads().start(
        ThreadSlots::NewVersion,
        std::make_unique<Tgetnovaverze>(UpdateService(m_config), this,
                                        [this](const Tnovaverze& offer) { showOffer(offer); }));
}

void UpdateCommands::showOffer(const Tnovaverze& offer)
{
    const QString running = ownVersion();
    // For a running 1.2 and an offer of 1.3 the title reads "zuvelo [1.2], <new version text>:
    // 1.3".
    m_caption = QStringLiteral("zuvelo [%1]").arg(running);
    // An empty offered version, as after an offline or failed check, leaves only the bracketed
    // version.
    if (!offer.verzezuvelo.isEmpty() && offer.verzezuvelo != running) {
        m_caption += QStringLiteral(", ") + dmText(Txt::NewVersionExists) + QStringLiteral(": ") +
                     offer.verzezuvelo;
    }
    applyCaption();
}

void UpdateCommands::applyCaption()
{
    // Empty until the first offer arrives, so a language change before then leaves the title to
    // the language.
    if (!m_caption.isEmpty()) {
        m_ui.window->setWindowTitle(m_caption);
    }
}

// ---- manual check and install -----------------------------------------------------------

QString UpdateCommands::offerText(const Tnovaverze& offer) const
{
    return dmText(Txt::UpdateFound) + QLatin1Char(' ') + offer.verzezuvelo +
           QStringLiteral(": \"") + offer.popis + QStringLiteral("\" ");
}

void UpdateCommands::overeniverzeaExecute()
{
    // A set m_bar means a manual check or install is already under way.
    if (m_context.busy() || m_context.closing() || m_bar) {
        return;
    }
    std::optional<ProgressOwner::Lease> bar = m_progress.take();
    if (!bar) {
        return;  // the bar is driven by another task
    }
    m_bar.emplace(std::move(*bar));
    // No second check starts while this one runs.
    m_ui.check->setEnabled(false);
    m_ui.checkButton->setEnabled(false);
    // Shared so that the worker's write and the finishing callback see the same object.
    auto offer = std::make_shared<Tnovaverze>();
    m_context.runInteractive(
        this, [offer, config = m_config] { *offer = UpdateService(config).novaverze(); },
        [this, offer](const std::optional<QString>&) { offered(*offer); });
}

void UpdateCommands::endCheck()
{
    // m_repaint exists only after a first install.
    if (m_repaint != nullptr) {
        m_repaint->stop();
    }
    // Releasing the lease frees the bar for other tasks; clearing m_download makes showDownload
    // return at once.
    m_bar.reset();
    m_download.reset();
    m_ui.check->setEnabled(true);
    m_ui.checkButton->setEnabled(true);
}

void UpdateCommands::offered(const Tnovaverze& offer)
{
    Notifier& notifier = m_context.notifier();
    // The checks go in this order: failed, current, system-wide, declined. Each calls endCheck
    // before its message, so the controls are enabled again first.
    if (offer.verzezuvelo.isEmpty()) {
        endCheck();
        notifier.message(dmText(Txt::WarningCaption),
                         dmText(Txt::UpdateCheckFailed) + QStringLiteral(" - ") + offer.popis,
                         BoxIcon::Warning);
        return;
    }
    // Any difference counts as an update; versions are compared as text, not by order.
    if (offer.verzezuvelo == ownVersion()) {
        endCheck();
        notifier.message(dmText(Txt::InformationCaption), dmText(Txt::VersionCurrent),
                         BoxIcon::Information);
        return;
    }
    // A program the system's package manager installed is updated by it, not by itself.
    if (installedSystemWide(m_executablePath, m_context.programFolder())) {
        endCheck();
        notifier.message(dmText(Txt::InformationCaption),
                         offerText(offer) + dmText(Txt::UpdateThroughPackages),
                         BoxIcon::Information);
        return;
    }
    if (!notifier.question(dmText(Txt::QuestionCaption),
                           offerText(offer) + dmText(Txt::InstallUpdate))) {
        endCheck();
        return;
    }
    install(offer);
}

void UpdateCommands::showDownload()
{
    if (!m_bar || !m_download) {
        return;
    }
    // At least 1, so an unknown total of 0 still gives a valid range; received is capped at that
    // maximum.
    const int maximum = qMax(1, clamped(m_download->total.load()));
    m_bar->setMaximum(maximum);
    m_bar->setValue(qMin(clamped(m_download->received.load()), maximum));
}

void UpdateCommands::install(const Tnovaverze& offer)
{
    // No further polling in this run: the program is about to be replaced.
    m_context.setBackgroundwork(false);
    // A fresh progress record for each install; the worker lambda keeps its own shared copy.
    m_download = std::make_shared<DownloadProgress>();
    if (m_repaint == nullptr) {
        // Created once, parented to this object, and reused by later installs.
        m_repaint = new QTimer(this);
        connect(m_repaint, &QTimer::timeout, this, &UpdateCommands::showDownload);
    }
    // Polling every 50 ms replaces any cross-thread call per received chunk.
    m_repaint->start(50);
    m_context.runInteractive(
        this,
        [offer, config = m_config, executable = m_executablePath, progress = m_download] {
            // Runs off the UI thread; the callback only stores into the atomics.
            installUpdate(UpdateService(config), offer, executable,
                          [progress](qint64 total, qint64 received) {
                              progress->total.store(total);
                              progress->received.store(received);
                          });
        },
        [this](const std::optional<QString>& error) {
            if (error) {
                // No part-done bar beside the error.
                endCheck();
                m_context.notifier().message(dmText(Txt::ErrorCaption), *error, BoxIcon::Error);
                return;
            }
            showDownload();  // the last report, whenever the timer last ran
            endCheck();
            // The update copy is started and this window asks to close; started under the update's
            // name, that copy does the replacing.
            launchfile(QFileInfo(m_executablePath).absoluteDir().filePath(kUpdateExecutable),
                       QString(), QString());
            emit closeWanted();
        });
}

}  // namespace zuvelo

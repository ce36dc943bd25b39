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
namespace {

// What the download's thread reports, read by the UI thread's timer: no call crosses threads.
struct DownloadProgress
{
    std::atomic<qint64> total{0};
    std::atomic<qint64> received{0};
};

int clamped(qint64 bytes)
{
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
    run.target = QFileInfo(m_executablePath).absoluteDir().filePath(kProgramExecutable);
    run.firstWait = intervals.replacementWait;
    run.endWait = intervals.replacementEndWait;
    const QString failure = run.run();
    if (!failure.isEmpty()) {
        m_context.notifier().message(dmText(Txt::ErrorCaption), failure, BoxIcon::Error);
    }
}

// ---- background check -------------------------------------------------------------------

void UpdateCommands::startVersionCheck()
{
    m_context.threads().start(
        ThreadSlots::NewVersion,
        std::make_unique<Tgetnovaverze>(UpdateService(m_config), this,
                                        [this](const Tnovaverze& offer) { showOffer(offer); }));
}

void UpdateCommands::showOffer(const Tnovaverze& offer)
{
    const QString running = ownVersion();
    m_caption = QStringLiteral("zuvelo [%1]").arg(running);
    if (!offer.verzezuvelo.isEmpty() && offer.verzezuvelo != running) {
        m_caption += QStringLiteral(", ") + dmText(Txt::NewVersionExists) + QStringLiteral(": ") +
                     offer.verzezuvelo;
    }
    applyCaption();
}

void UpdateCommands::applyCaption()
{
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
    if (m_context.busy() || m_context.closing()) {
        return;
    }
    std::optional<ProgressOwner::Lease> bar = m_progress.take();
    if (!bar) {
        return;  // the bar is driven by another task
    }
    const WindowContext::Busy busy(m_context);
    // The check and the download serve the window's events: no second check starts meanwhile.
    m_ui.check->setEnabled(false);
    m_ui.checkButton->setEnabled(false);
    const auto enable = qScopeGuard([this] {
        m_ui.check->setEnabled(true);
        m_ui.checkButton->setEnabled(true);
    });
    Notifier& notifier = m_context.notifier();
    const Tnovaverze offer = UpdateService(m_config, &m_context.exchangeRunner()).novaverze();
    if (offer.verzezuvelo.isEmpty()) {
        notifier.message(dmText(Txt::WarningCaption),
                         dmText(Txt::UpdateCheckFailed) + QStringLiteral(" - ") + offer.popis,
                         BoxIcon::Warning);
        return;
    }
    if (offer.verzezuvelo == ownVersion()) {
        notifier.message(dmText(Txt::InformationCaption), dmText(Txt::VersionCurrent),
                         BoxIcon::Information);
        return;
    }
    // A program the system's package manager installed is updated by it, not by itself.
    if (installedSystemWide(m_executablePath, m_context.programFolder())) {
        notifier.message(dmText(Txt::InformationCaption),
                         offerText(offer) + dmText(Txt::UpdateThroughPackages),
                         BoxIcon::Information);
        return;
    }
    if (!notifier.question(dmText(Txt::QuestionCaption),
                           offerText(offer) + dmText(Txt::InstallUpdate))) {
        return;
    }
    install(offer, std::move(*bar));
}

void UpdateCommands::install(const Tnovaverze& offer, ProgressOwner::Lease lease)
{
    // No further polling in this run: the program is about to be replaced.
    m_context.setBackgroundwork(false);
    std::optional<ProgressOwner::Lease> bar(std::move(lease));
    auto progress = std::make_shared<DownloadProgress>();
    const auto showProgress = [&bar, progress] {
        const int maximum = qMax(1, clamped(progress->total.load()));
        bar->setMaximum(maximum);
        bar->setValue(qMin(clamped(progress->received.load()), maximum));
        bar->repaint();
    };
    QTimer repaint;
    connect(&repaint, &QTimer::timeout, this, showProgress);
    repaint.start(50);
    try {
        installUpdate(UpdateService(m_config, &m_context.exchangeRunner()), offer, m_executablePath,
                      [progress](qint64 total, qint64 received) {
                          progress->total.store(total);
                          progress->received.store(received);
                      });
    } catch (const std::exception& error) {
        // No part-done bar beside the error, also while its box serves the window's events.
        repaint.stop();
        bar.reset();
        m_context.notifier().message(dmText(Txt::ErrorCaption), QString::fromUtf8(error.what()),
                                     BoxIcon::Error);
        return;
    }
    showProgress();  // the last report, whenever the timer last ran
    bar.reset();
    launchfile(QFileInfo(m_executablePath).absoluteDir().filePath(kUpdateExecutable), QString(),
               QString());
    emit closeWanted();
}

}  // namespace zuvelo

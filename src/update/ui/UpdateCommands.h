#pragma once

#include "gateway/GatewayConfig.h"
#include "update/Tnovaverze.h"
#include "util/Intervals.h"
#include "widgets/ProgressOwner.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QTimer;

class QAbstractButton;
class QAction;
class QTabWidget;
class QWidget;

namespace zuvelo {

class ValueLabel;
class WindowContext;

// The update's controls: the version label, the check's action and button, the window whose
// caption tells of a new version, and the tab it watches.
struct UpdateControls
{
    QWidget* window = nullptr;
    ValueLabel* version = nullptr;           // verzevl
    QAction* check = nullptr;                // overeniverzea
    QAbstractButton* checkButton = nullptr;  // overitab
    const QTabWidget* tabs = nullptr;        // pc1
    const QWidget* aboutPage = nullptr;      // oprogramuts
};

// The update on the "o programu" tab and in the caption: the background check at start-up,
// the manual check with the install, and the running version.
struct DownloadProgress;

class UpdateCommands final : public QObject
{
    Q_OBJECT

public:
    // progress: the bar a download takes; executablePath: the running program's file, copied
    // and replaced by an install.
    UpdateCommands(WindowContext& context, const UpdateControls& controls, ProgressOwner& progress,
                   QString executablePath, QObject* parent = nullptr);

    // Where the update service is (the settings' "update" section).
    void setConfig(GatewayConfig config) { m_config = std::move(config); }

    // The second run of an update, in place of the start-up: puts this executable in the
    // program's place and starts it; a failure's box is shown here.
    void runReplacement(const Intervals& intervals);
    void startVersionCheck();
    void oprogramutsShow();
    void overeniverzeaExecute();

signals:
    // The new version has been started; this run ends.
    void closeWanted();

private:
    void showOffer(const Tnovaverze& offer);
    void applyCaption();
    // The steps of a manual check, each after the job before it has ended.
    void offered(const Tnovaverze& offer);
    void install(const Tnovaverze& offer);
    void endCheck();
    void showDownload();
    QString offerText(const Tnovaverze& offer) const;

    WindowContext& m_context;
    UpdateControls m_ui;  // the button is bound to the action, but enabled on its own
    ProgressOwner& m_progress;
    QString m_executablePath;
    GatewayConfig m_config;
    QString m_caption;  // kept, so that a change of language does not take it away
    // The bar while a manual check or its download runs, and what the download reports.
    std::optional<ProgressOwner::Lease> m_bar;
    std::shared_ptr<DownloadProgress> m_download;
    QTimer* m_repaint = nullptr;
};

}  // namespace zuvelo

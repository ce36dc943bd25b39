#pragma once

#include "gateway/GatewayConfig.h"
#include "update/Tnovaverze.h"
#include "util/Intervals.h"

#include <QObject>
#include <QString>

class QAbstractButton;
class QAction;
class QProgressBar;
class QWidget;

namespace zuvelo {

class ValueLabel;
class WindowContext;

// The update on the "o programu" tab and in the caption: the background check at start-up,
// the manual check with the install, and the running version.
class UpdateCommands final : public QObject
{
    Q_OBJECT

public:
    // window: the form that holds the controls and actions under their object names;
    // executablePath: the running program's file, copied and replaced by an install.
    UpdateCommands(WindowContext& context, QWidget& window, QString executablePath,
                   QObject* parent = nullptr);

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
    void install(const Tnovaverze& offer);
    QString offerText(const Tnovaverze& offer) const;

    WindowContext& m_context;
    QWidget& m_window;
    QString m_executablePath;
    GatewayConfig m_config;
    QProgressBar* m_pb1;
    ValueLabel* m_verzevl;
    QAction* m_overeniverzea;
    QAbstractButton* m_overitab;  // bound to the action, but enabled on its own
    QString m_caption;            // kept, so that a change of language does not take it away
};

}  // namespace zuvelo

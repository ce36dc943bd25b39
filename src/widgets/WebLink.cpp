/*
 * Makes any control act as a link: attach creates a WebLink child that shows a pointing hand and
 * passes the stored address to launchfile on a left-button release.
 */
#include "widgets/WebLink.h"

#include "util/Launch.h"

#include <QMouseEvent>
#include <QWidget>

namespace zuvelo {

void WebLink::attach(QWidget* control, const QString& address)
{
    new WebLink(control, address);  // owned by the control
}

WebLink::WebLink(QWidget* control, QString address)
    : QObject(control), m_address(std::move(address))
{
    control->setCursor(Qt::PointingHandCursor);
    control->installEventFilter(this);
}

bool WebLink::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        launchfile(m_address, QString(), QString());
        // Returning true consumes the release, so the control itself never sees it; other buttons
        // and events pass on.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zuvelo

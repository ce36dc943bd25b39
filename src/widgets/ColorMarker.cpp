#include "widgets/ColorMarker.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zuvelo {
namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 14;

}  // namespace

ColorMarker::ColorMarker(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    // Reachable from the keyboard too, so the colours can be changed without a mouse.
    setFocusPolicy(Qt::StrongFocus);
}

void ColorMarker::setColor(const QColor& color)
{
    if (color == m_color) {
        return;
    }
    m_color = color;
    update();
    emit colorChanged(m_color);
}

QSize ColorMarker::sizeHint() const
{
    return QSize(kWidth, kHeight);
}

QSize ColorMarker::minimumSizeHint() const
{
    return sizeHint();
}

void ColorMarker::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight) : QColor(Qt::black)));
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void ColorMarker::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing any mouse button picks a colour, the right one included.
    event->accept();
    emit released();
}

void ColorMarker::keyReleaseEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat() &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
         event->key() == Qt::Key_Enter)) {
        event->accept();
        emit released();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

}  // namespace zuvelo

#pragma once

#include <QColor>
#include <QWidget>

namespace zuvelo {

// A small filled ellipse that shows one highlight colour of the history grids. The fill colour
// is the setting itself; picking a new one is left to whoever listens to released().
class ColorMarker final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit ColorMarker(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void released();
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QColor m_color = Qt::white;
};

}  // namespace zuvelo

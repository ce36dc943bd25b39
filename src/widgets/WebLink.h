#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace zuvelo {

// Makes a label or a picture a link: a hand cursor, and a left click that opens the address in
// the default web browser. The link is a child of the control.
class WebLink final : public QObject
{
public:
    static void attach(QWidget* control, const QString& address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WebLink(QWidget* control, QString address);

    QString m_address;
};

}  // namespace zuvelo

#pragma once

#include <QLabel>
#include <QString>

namespace zuvelo {

// A caption and a value shown together as "name:" + spaces + value. Code reads and writes the
// value alone; the language files translate the name alone.
class ValueLabel final : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString value READ value WRITE setValue)
    Q_PROPERTY(int spaces READ spaces WRITE setSpaces)

public:
    explicit ValueLabel(QWidget* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);

    QString value() const { return m_value; }
    void setValue(const QString& value);

    // Counters use one space after the separator, prices two.
    int spaces() const { return m_spaces; }
    void setSpaces(int spaces);

private:
    void render();

    QString m_name;
    QString m_value;
    int m_spaces = 1;
};

}  // namespace zuvelo

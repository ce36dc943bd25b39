#include "widgets/ValueLabel.h"

#include <algorithm>

namespace zuvelo {

ValueLabel::ValueLabel(QWidget* parent) : QLabel(parent)
{
    // Values come from the gateway and the database: never let them be read as markup.
    setTextFormat(Qt::PlainText);
    render();
}

void ValueLabel::setName(const QString& name)
{
    m_name = name;
    render();
}

void ValueLabel::setValue(const QString& value)
{
    m_value = value;
    render();
}

void ValueLabel::setSpaces(int spaces)
{
    m_spaces = std::max(0, spaces);
    render();
}

void ValueLabel::render()
{
    setText(m_name + QLatin1Char(':') + QString(m_spaces, QLatin1Char(' ')) + m_value);
}

}  // namespace zuvelo

/*
 * A non-modal box with a label, a progress bar running from 0 to 1000, and a cancel button. Every
 * way of dismissing the box is turned into a cancelRequested signal.
 */
#include "recipients/ui/ListLoadProgress.h"

#include "util/Dm.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zuvelo {

ListLoadProgress::ListLoadProgress(QWidget* parent)
    : QDialog(parent),
      m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(dmText(Txt::Cancel), this))
{
    setObjectName(QStringLiteral("nacitaniseznamu"));
    setWindowTitle(QStringLiteral("zuvelo"));
    setModal(false);
    auto* label = new QLabel(dmText(Txt::ListLoading), this);
    label->setTextFormat(Qt::PlainText);
    m_bar->setObjectName(QStringLiteral("nacitaniseznamupb"));
    // Matches the permille scale the load reports, so values pass straight through setPermille.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    label->setBuddy(m_bar);
    m_cancel->setObjectName(QStringLiteral("zrusitnacitanib"));
    connect(m_cancel, &QPushButton::clicked, this, &ListLoadProgress::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    setMinimumWidth(320);
}

void ListLoadProgress::setPermille(int permille)
{
    m_bar->setValue(permille);
}

void ListLoadProgress::reject()
{
    // The box stays open; closing it is left to whoever handles cancelRequested.
    emit cancelRequested();
}

}  // namespace zuvelo

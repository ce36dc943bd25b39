/*
 * Lends the progress bar through a movable Lease: take marks it lent, and the lease still holding
 * the owner resets the bar to zero and frees it when destroyed.
 */
#include "widgets/ProgressOwner.h"

#include <QProgressBar>

namespace zuvelo {

ProgressOwner::Lease::Lease(Lease&& other) noexcept : m_owner(other.m_owner)
{
    // The moved-from lease is emptied, so only the last holder resets the bar.
    other.m_owner = nullptr;
}

ProgressOwner::Lease::~Lease()
{
    if (m_owner != nullptr) {
        m_owner->m_bar.setValue(0);
        m_owner->m_lent = false;
    }
}

void ProgressOwner::Lease::setMaximum(int maximum)
{
    // Only valid on a lease that has not been moved from.
    m_owner->m_bar.setMaximum(maximum);
}

void ProgressOwner::Lease::setValue(int value)
{
    m_owner->m_bar.setValue(value);
}

void ProgressOwner::Lease::repaint()
{
    m_owner->m_bar.window()->repaint();
}

std::optional<ProgressOwner::Lease> ProgressOwner::take()
{
    if (m_lent) {
        return std::nullopt;
    }
    m_lent = true;
    return Lease(*this);
}

}  // namespace zuvelo

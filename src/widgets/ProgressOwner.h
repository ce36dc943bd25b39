#pragma once

#include <optional>

class QProgressBar;

namespace zuvelo {

// The window's one progress bar, lent to one task at a time: a send and an update cannot both
// drive it, and a task that ends always leaves it empty.
class ProgressOwner final
{
public:
    explicit ProgressOwner(QProgressBar& bar) : m_bar(bar) {}
    ProgressOwner(const ProgressOwner&) = delete;
    ProgressOwner& operator=(const ProgressOwner&) = delete;

    // The bar for one task; giving it back empties it.
    class Lease final
    {
    public:
        Lease(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease();

        void setMaximum(int maximum);
        void setValue(int value);
        // Paints the bar's window now, for a task that keeps the window waiting.
        void repaint();

    private:
        friend class ProgressOwner;
        explicit Lease(ProgressOwner& owner) : m_owner(&owner) {}

        ProgressOwner* m_owner;
    };

    // Nothing while another task has the bar.
    std::optional<Lease> take();
    bool lent() const { return m_lent; }

private:
    QProgressBar& m_bar;
    bool m_lent = false;
};

}  // namespace zuvelo

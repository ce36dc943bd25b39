#pragma once

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace zuvelo {

// The progress of a list load with its cancel button. Shown beside the window, never modal:
// the window goes on answering, and closing this box cancels the load like the button does.
class ListLoadProgress final : public QDialog
{
    Q_OBJECT

public:
    explicit ListLoadProgress(QWidget* parent);

    // 0 to 1000.
    void setPermille(int permille);
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void cancelRequested();

public slots:
    void reject() override;

private:
    QProgressBar* m_bar;
    QPushButton* m_cancel;
};

}  // namespace zuvelo

#pragma once

#include <QDialog>

namespace zuvelo {

// The recipient picker window: customers and orders of the host product to add to the list.
class Tseznamf final : public QDialog
{
    Q_OBJECT

public:
    explicit Tseznamf(QWidget* parent = nullptr);
};

}  // namespace zuvelo

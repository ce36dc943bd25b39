#include "recipients/ui/Tseznamf.h"

namespace zuvelo {

Tseznamf::Tseznamf(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("seznamf"));
    setWindowTitle(QStringLiteral("seznam"));
}

}  // namespace zuvelo

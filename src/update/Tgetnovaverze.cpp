/*
 * Fetches the offer in run, keeps it in newver and hands display over to the window's thread.
 */
#include "update/Tgetnovaverze.h"

#include "util/HandOver.h"

namespace zuvelo {

Tgetnovaverze::Tgetnovaverze(UpdateService service, QObject* context, Display display)
    : m_service(std::move(service)), m_context(context), m_display(std::move(display))
{}

void Tgetnovaverze::run()
{
    newver = m_service.novaverze();
    handOver(m_context.data(), [this] { m_display(newver); });
}

}  // namespace zuvelo

#pragma once

#include "common/FormFixture.h"
#include "common/GatewaySim.h"
#include "util/Scrambler.h"

#include <QLocale>
#include <QSqlQuery>

namespace zuvelo::test {

// One simulator for the whole suite executable.
inline GatewaySimProcess& formSim()
{
    static GatewaySimProcess process;
    return process;
}

// The real window against the simulator: the login and the gateway address in the settings,
// background polling off, a Czech locale.
class SimFormFixture : public FormFixture
{
protected:
    void SetUp() override
    {
        formSim().reset();
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // extra: lines of the [setup] section, each ending in CR LF.
    void start(const QByteArray& extra = {}, bool online = true)
    {
        ASSERT_EQ(startOutcome(extra, online), TForm1::Outcome::Run);
    }

    TForm1::Outcome startOutcome(const QByteArray& extra = {}, bool online = true)
    {
        setOnlineOverride(online);
        const QByteArray settings =
            // The first of two equal keys is the one read, so `extra` wins over the defaults.
            "[setup]\r\nlic=ano\r\n" + extra +
            "deliverychb=0\r\nincomingchb=0\r\nnoveverzechb=0\r\nkreditchb=0\r\njmenole=" +
            GatewaySimProcess::kLogin + "\r\nheslole=" +
            rotatetext(QString::fromLatin1(GatewaySimProcess::kPassword)).toUtf8() +
            "\r\n[gateway]\r\nurl=" + QByteArray::fromStdString(formSim().baseUrl()) +
            "\r\ncafile=" + QByteArray::fromStdString(GatewaySimProcess::caFile()) +
            "\r\ntimeout=" + QByteArray::number(gatewayTimeoutSeconds) +
            "\r\n[update]\r\nurl=" + QByteArray::fromStdString(formSim().baseUrl()) +
            "\r\ncafile=" + QByteArray::fromStdString(GatewaySimProcess::caFile()) +
            "\r\ntimeout=" + QByteArray::number(gatewayTimeoutSeconds) + "\r\n";
        givenPlainSettings(settings);
        makeForm(startArguments);
        return form->FormCreate();
    }

    int gatewayTimeoutSeconds = 2;
    QStringList startArguments;  // the host's command line

    int outgoingRows() const
    {
        QSqlQuery query(form->history().database());
        return query.exec("select count(*) from outgoing") && query.next() ? query.value(0).toInt()
                                                                           : -1;
    }
};

}  // namespace zuvelo::test

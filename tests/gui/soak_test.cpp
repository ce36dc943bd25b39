#include "common/SimFormFixture.h"
#include "history/ui/HistoryGrids.h"
#include "messaging/ui/ComposeTab.h"
#include "recipients/ui/RecipientList.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <set>

using namespace zuvelo;

// Everything at once for a bounded time: both trackers on short intervals, a bulk send of 200
// messages in the window, delivery reports and 50 customers' messages arriving, and a grid being
// sorted meanwhile.
class Soak : public test::SimFormFixture
{
protected:
    void adjust(FormOptions& options) override
    {
        options.intervals.delivery = std::chrono::milliseconds(10);
        options.intervals.incoming = std::chrono::milliseconds(10);
    }

    std::multiset<QString> column(const char* statement) const
    {
        std::multiset<QString> values;
        QSqlQuery query(form->history().database());
        EXPECT_TRUE(query.exec(statement));
        while (query.next()) {
            values.insert(query.value(0).toString());
        }
        return values;
    }
};

TEST_F(Soak, EveryMessageHasExactlyOneRow)
{
    start("deliverychb=1\r\nincomingchb=1\r\nvymazatpolechb=0\r\n");
    auto& sim = test::formSim();
    sim.setCredit("100000");
    sim.setDeliverySequence("1000,33:Pozdeji,1:Doruceno");
    std::set<std::string> incomingIds;
    for (int i = 0; i < 50; ++i) {
        incomingIds.insert(sim.enqueueIncoming("zpráva " + std::to_string(i)));
    }

    child<QCheckBox>("hromadnesmschb")->setChecked(true);
    for (int i = 0; i < 199; ++i) {
        form->compose().recipients().add("Zákazník", QString("777%1").arg(i, 6, 10, QChar('0')));
    }
    child<QLineEdit>("phonele")->setText("777999999");
    child<QPlainTextEdit>("smsmemo")->setPlainText("Zakázka je připravena.");

    // The user sorts the history while the messages go out, and the window must keep
    // answering: the longest gap between two ticks of a 5 ms timer is measured.
    int clicks = 0;
    qint64 longestGap = 0;
    QElapsedTimer gap;
    gap.start();
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, gap.restart());
        if (++clicks % 20 == 0) {
            form->grids().titleClick(HistoryGrid::Outgoing, 4);
        }
    });
    user.start(5);
    form->poslatbClick();
    settle();

    // Then until every report is final and every message stored, two minutes at most.
    QElapsedTimer deadline;
    deadline.start();
    while (deadline.elapsed() < 120'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (column("select status from outgoing where status>31").empty() &&
            column("select messageid from incoming").size() >= incomingIds.size()) {
            break;
        }
    }
    user.stop();

    const auto sent = sim.sentMessages();
    EXPECT_EQ(sent.size(), 200u);
    std::multiset<QString> sentIds;
    for (const auto& message : sent) {
        sentIds.insert(QString::fromStdString(message.id));
    }
    EXPECT_EQ(column("select messageid from outgoing"), sentIds);
    EXPECT_TRUE(column("select status from outgoing where status>31").empty());
    std::multiset<QString> expectedIncoming;
    for (const std::string& id : incomingIds) {
        expectedIncoming.insert(QString::fromStdString(id));
    }
    EXPECT_EQ(column("select messageid from incoming"), expectedIncoming);
    for (const auto& box : notifier.boxes) {
        ADD_FAILURE() << "box: " << box.text.toStdString();
    }
    EXPECT_FALSE(notifier.panels[0].contains("locked"));
    EXPECT_FALSE(notifier.panels[1].contains("locked"));
    std::printf("soak: %lld ms, longest gap between two user ticks %lld ms\n",
                static_cast<long long>(deadline.elapsed()), static_cast<long long>(longestGap));
}

#pragma once

#include "app/TForm1.h"
#include "app/context/WindowContext.h"
#include "common/ScriptedDialogs.h"
#include "common/TestClock.h"
#include "common/TestFolder.h"
#include "messaging/ui/ComposeTab.h"
#include "util/Dm.h"
#include "util/NetState.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QThread>
#include <memory>

namespace zuvelo::test {

// The real main window in a temporary program folder, with scripted dialogs and the process
// exit and quit replaced by recorders.
class FormFixture : public ::testing::Test
{
protected:
    // Offline unless a test says otherwise: no test reaches out to the real gateway.
    FormFixture() : dm(QDir(ZUVELO_SOURCE_DIR).filePath("lng")) { setOnlineOverride(false); }
    ~FormFixture() override
    {
        finishWorkers();
        form.reset();
        setOnlineOverride(std::nullopt);
    }

    // Settings text written as the plain zuvelo.ini before the window starts.
    void givenPlainSettings(const QByteArray& text) { folder.write("zuvelo.ini", text); }
    static QByteArray acceptedTerms() { return "[setup]\r\nlic=ano\r\n"; }

    TForm1& makeForm(const QStringList& arguments = {})
    {
        FormOptions options;
        options.arguments = arguments;
        options.executableName = QStringLiteral("zuvelo-sms");
        options.intervals.shutdownGrace = std::chrono::milliseconds(200);
        options.intervals.shutdownTail = std::chrono::milliseconds(50);
        options.dialogs = &dialogs;
        options.clock = &clock;
        options.exitProcess = [this] { ++exits; };
        options.quit = [this] { ++quits; };
        adjust(options);
        finishWorkers();
        form.reset();
        form = std::make_unique<TForm1>(std::move(options));
        return *form;
    }
    virtual void adjust(FormOptions&) {}

    // Lets running workers hand over and end, starting no new ones, so none outlives the test.
    void finishWorkers()
    {
        if (!form) {
            return;
        }
        form->setBackgroundwork(false);
        for (int i = 0; i < 2000 && form->workRunning(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(5);
        }
    }

    // Serves the window's events until its send, its interactive action and a shutdown under
    // way have ended, as the event loop does for the clerk.
    void settle()
    {
        for (int i = 0;
             i < 20000 && form &&
             (form->compose().sending() || form->context().busy() ||
              form->context().jobsRunning() || (form->context().closing() && !form->closed()));
             ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        QCoreApplication::processEvents();
    }

    // A click as the mouse makes it: a press and a release over the control, then what runs
    // after the release.
    static void mouseClick(QWidget* control, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF at = QRectF(control->rect()).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, control->mapToGlobal(at), button,
                              type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(control, &event);
        }
        QCoreApplication::processEvents();
    }

    template <typename T>
    T* child(const char* name) const
    {
        T* found = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    TestFolder folder;
    Dm dm;
    ScriptedDialogs dialogs;
    ScriptedNotifier& notifier = dialogs;  // what the window showed
    TestClock clock;
    std::unique_ptr<TForm1> form;
    int exits = 0;
    int quits = 0;
};

}  // namespace zuvelo::test

#pragma once

#include "app/context/WindowContext.h"
#include "recipients/ListReader.h"
#include "recipients/SezFile.h"
#include "widgets/Dialogs.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QWidget;

namespace zuvelo {

class ListLoad;
class ListLoadProgress;
class RecipientList;

// The list's file actions, and the window the progress box belongs to.
struct RecipientFileControls
{
    QAction* save = nullptr;        // uloitseznampjemc1
    QAction* load = nullptr;        // nastseznampjemc1
    QAction* exportText = nullptr;  // exportcsv3
    QAction* importText = nullptr;  // importcsv1
    QWidget* window = nullptr;
};

// The recipient list's file commands: save and load a list file (".sez") with the check marks,
// export and import a text file (".txt") of one item a line. A load or import reads on a
// thread of its own behind a progress box that can cancel it; the list changes only when the
// whole file was read.
class RecipientFileCommands final : public QObject
{
    Q_OBJECT

public:
    // progressDelay: how long a load runs before its progress box shows.
    RecipientFileCommands(WindowContext& context, const RecipientFileControls& controls,
                          RecipientList& list, std::chrono::milliseconds progressDelay = {},
                          QObject* parent = nullptr);
    ~RecipientFileCommands() override;

    void uloitseznampjemc1Click();
    void nastseznampjemc1Click();
    void exportcsv3Click();
    void importcsv1Click();

    // A load or import is under way.
    bool loading() const { return m_load != nullptr; }
    // The progress box of the load under way; none without one.
    ListLoadProgress* progress() const { return m_progress.get(); }

signals:
    // A load or import ended: read, refused, failed or cancelled.
    void loadEnded();

private:
    // Writes the list through the save dialog; an empty list writes nothing.
    void save(const FileDialogRequest& request,
              const std::function<QByteArray(const QList<ListItem>&)>& encode);

    // Reads the file off the UI thread; replace: the list is emptied before the items go in.
    void startLoad(ListFormat format, const QString& path, bool replace);
    void cancelLoad();
    void loadFinished(const ListReadResult& result);
    void showRefusal(const ListReadResult& result, const ListReader& reader, const QString& path);

    WindowContext& m_context;
    QWidget& m_window;
    RecipientList& m_list;
    std::chrono::milliseconds m_progressDelay;
    std::unique_ptr<ListLoad> m_load;
    std::unique_ptr<ListLoadProgress> m_progress;
    // A load keeps sends and other actions out until the list is whole again.
    std::optional<WindowContext::Busy> m_busy;
    bool m_replace = false;
};

}  // namespace zuvelo

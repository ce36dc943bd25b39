#pragma once

#include "recipients/SezFile.h"
#include "widgets/Dialogs.h"

#include <QObject>
#include <functional>

class QWidget;

namespace zuvelo {

class RecipientList;
class WindowContext;

// The recipient list's file commands: save and load a list file (".sez") with the check marks,
// export and import a text file (".txt") of one item a line.
class RecipientFileCommands final : public QObject
{
    Q_OBJECT

public:
    // window: the form that holds the list's menu actions under their object names.
    RecipientFileCommands(WindowContext& context, QWidget& window, RecipientList& list,
                          QObject* parent = nullptr);

    void uloitseznampjemc1Click();
    void nastseznampjemc1Click();
    void exportcsv3Click();
    void importcsv1Click();

private:
    // Writes the list through the save dialog; an empty list writes nothing.
    void save(const FileDialogRequest& request,
              const std::function<QByteArray(const QList<ListItem>&)>& encode);

    WindowContext& m_context;
    RecipientList& m_list;
};

}  // namespace zuvelo

#include "recipients/ui/RecipientFileCommands.h"

#include "recipients/RecipientFiles.h"
#include "recipients/ui/RecipientList.h"
#include "util/Error.h"
#include "widgets/Dialogs.h"
#include "widgets/NamedChild.h"
#include "widgets/WindowContext.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

namespace zuvelo {
namespace {

FileDialogRequest listFile(const QString& folder = {})
{
    return {QString(), folder, QString(), QStringLiteral("soubory seznam (*.sez)"),
            QStringLiteral("sez")};
}

FileDialogRequest textFile()
{
    return {QString(), QString(), QString(), QStringLiteral("soubory txt (*.txt)"),
            QStringLiteral("txt")};
}

}  // namespace

RecipientFileCommands::RecipientFileCommands(WindowContext& context, QWidget& window,
                                             RecipientList& list, QObject* parent)
    : QObject(parent), m_context(context), m_list(list)
{
    connect(namedChild<QAction>(window, "uloitseznampjemc1"), &QAction::triggered, this,
            &RecipientFileCommands::uloitseznampjemc1Click);
    connect(namedChild<QAction>(window, "nastseznampjemc1"), &QAction::triggered, this,
            &RecipientFileCommands::nastseznampjemc1Click);
    connect(namedChild<QAction>(window, "exportcsv3"), &QAction::triggered, this,
            &RecipientFileCommands::exportcsv3Click);
    connect(namedChild<QAction>(window, "importcsv1"), &QAction::triggered, this,
            &RecipientFileCommands::importcsv1Click);
}

void RecipientFileCommands::save(const FileDialogRequest& request,
                                 const std::function<QByteArray(const QList<ListItem>&)>& encode)
{
    const QList<ListItem> items = m_list.items();
    if (items.isEmpty()) {
        return;
    }
    const QString path = m_context.dialogs().saveFileName(request);
    if (path.isEmpty()) {
        return;
    }
    try {
        writeListFile(path, encode(items));
    } catch (const Error& error) {
        m_context.generalError(error.text());
    }
}

void RecipientFileCommands::uloitseznampjemc1Click()
{
    save(listFile(), encodeRecipientList);
}

void RecipientFileCommands::nastseznampjemc1Click()
{
    const QString path =
        m_context.dialogs().openFileName(listFile(QCoreApplication::applicationDirPath()));
    if (!path.isEmpty()) {
        m_list.clear();
        try {
            for (const ListItem& item : decodeRecipientList(readListFile(path))) {
                m_list.appendItem(item.text, item.checked);
            }
        } catch (const Error& error) {
            m_context.generalError(error.text());
        }
    }
    emit m_list.recountWanted();  // confirmed or not
}

void RecipientFileCommands::exportcsv3Click()
{
    save(textFile(), [](const QList<ListItem>& items) {
        QStringList texts;
        for (const ListItem& item : items) {
            texts.append(item.text);
        }
        return encodeRecipientText(texts);
    });
}

void RecipientFileCommands::importcsv1Click()
{
    const QString path = m_context.dialogs().openFileName(textFile());
    if (path.isEmpty()) {
        return;
    }
    try {
        for (const QString& line : decodeRecipientText(readListFile(path))) {
            m_list.appendItem(line, importedChecked(line));
        }
    } catch (const Error& error) {
        m_context.generalError(error.text());
    }
}

}  // namespace zuvelo

/*
 * Wires the recipient list's four file actions to save, load, export and import. A save encodes
 * the list and writes it at once. A load builds a ListLoad around a ListReader, holds the window
 * busy, connects the load's progress to a ListLoadProgress box, and starts it. loadFinished then
 * tears down the load, the box and the busy state. It applies the items, reports the refusal or
 * error, or does nothing on a cancel. Only one load runs at a time: loading() is true while m_load
 * is set.
 */
#include "recipients/ui/RecipientFileCommands.h"

#include "app/context/WindowContext.h"
#include "recipients/ListLoad.h"
#include "recipients/RecipientFiles.h"
#include "recipients/ui/ListLoadProgress.h"
#include "recipients/ui/RecipientList.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <QDir>
#include <QLocale>
#include <QTimer>
#include <QWidget>

namespace zuvelo {
namespace {

using Outcome = ListReadResult::Outcome;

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

RecipientFileCommands::RecipientFileCommands(WindowContext& context,
                                             const RecipientFileControls& controls,
                                             RecipientList& list,
                                             std::chrono::milliseconds progressDelay,
                                             QObject* parent)
    : QObject(parent),
      m_context(context),
      m_window(*controls.window),
      m_list(list),
      m_progressDelay(progressDelay)
{
    connect(controls.save, &QAction::triggered, this,
            &RecipientFileCommands::uloitseznampjemc1Click);
    connect(controls.load, &QAction::triggered, this,
            &RecipientFileCommands::nastseznampjemc1Click);
    connect(controls.exportText, &QAction::triggered, this,
            &RecipientFileCommands::exportcsv3Click);
    connect(controls.importText, &QAction::triggered, this,
            &RecipientFileCommands::importcsv1Click);
}

// The read stops with the window; its thread is waited for, which takes one block at most.
RecipientFileCommands::~RecipientFileCommands() = default;

void RecipientFileCommands::save(const FileDialogRequest& request,
                                 const std::function<QByteArray(const QList<ListItem>&)>& encode)
{
    // An empty list returns before the save dialog opens.
    const QList<ListItem> items = m_list.items();
    if (items.isEmpty()) {
        return;
    }
    const QString path = m_context.dialogs().saveFileName(request);
    // A cancelled dialog gives an empty path, and a path the context refuses as a program file
    // writes nothing.
    if (path.isEmpty() || m_context.refusedProgramFile(path)) {
        return;
    }
    try {
        // writeListFile either replaces the file whole or throws, and the error goes to the
        // general error report.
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
    // Refuses a second load while one runs, while the window is busy with something else, or while
    // the window closes.
    if (loading() || m_context.busy() || m_context.closing()) {
        return;
    }
    const QString path = m_context.dialogs().openFileName(listFile(m_context.programFolder()));
    if (path.isEmpty() || m_context.refusedProgramFile(path)) {
        // The recount is asked for even when no file was chosen.
        emit m_list.recountWanted();  // confirmed or not
        return;
    }
    startLoad(ListFormat::Sez, path, true);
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
    if (loading() || m_context.busy() || m_context.closing()) {
        return;
    }
    const QString path = m_context.dialogs().openFileName(textFile());
    if (path.isEmpty() || m_context.refusedProgramFile(path)) {
        return;
    }
    startLoad(ListFormat::Text, path, false);
}

void RecipientFileCommands::startLoad(ListFormat format, const QString& path, bool replace)
{
    // Kept for loadFinished, which runs after this call has returned.
    m_replace = replace;
    // Takes the window's busy state before the thread starts; loadFinished releases it.
    m_busy.emplace(m_context);
    m_load = std::make_unique<ListLoad>(ListReader(format), path);
    m_progress = std::make_unique<ListLoadProgress>(&m_window);
    // All connections are made before start, so no progress or finish signal is missed.
    connect(m_load.get(), &ListLoad::progressed, m_progress.get(), &ListLoadProgress::setPermille);
    connect(m_load.get(), &ListLoad::finished, this, &RecipientFileCommands::loadFinished);
    connect(m_progress.get(), &ListLoadProgress::cancelRequested, this,
            &RecipientFileCommands::cancelLoad);
    // A small list is read before the box would show; it then never flashes up.
    if (m_progressDelay.count() <= 0) {
        m_progress->show();
    } else {
        // The box is the timer's context object, so if the box is destroyed before the delay ends,
        // it never shows.
        QTimer::singleShot(m_progressDelay, m_progress.get(), &QWidget::show);
    }
    m_load->start();
}

void RecipientFileCommands::cancelLoad()
{
    if (m_load) {
        m_load->cancel();
        // Only hides the box; loadFinished destroys it once the thread reports back.
        m_progress->hide();  // the box goes once the thread has stopped
    }
}

void RecipientFileCommands::loadFinished(const ListReadResult& result)
{
    // The load object is inside its own signal: it goes once that has returned.
    std::unique_ptr<ListLoad> load = std::move(m_load);
    // The reader and path are copied out before the object is handed to deleteLater.
    const ListReader reader = load->reader();
    const QString path = load->path();
    load.release()->deleteLater();
    m_progress.reset();
    m_busy.reset();
    // A window that closes takes nothing in and shows nothing more.
    const Outcome outcome = m_context.closing() ? Outcome::Cancelled : result.outcome;
    switch (outcome) {
        case Outcome::Read:
            // Only a .sez load replaces the list; a text import adds to it.
            if (m_replace) {
                m_list.clear();
            }
            m_list.appendItems(result.items);
            break;
        case Outcome::Cancelled:
            break;
        case Outcome::Failed:
            m_context.generalError(result.failure);
            break;
        default:
            // NotText, TooManyEntries and TooLarge each come here and are shown with the file's
            // path.
            showRefusal(result, reader, path);
            break;
    }
    // Only .sez loads ask for a recount, whatever the outcome, unless the window is closing.
    if (reader.format() == ListFormat::Sez && !m_context.closing()) {
        emit m_list.recountWanted();
    }
    // Emitted last, once the load state has been fully torn down.
    emit loadEnded();
}

void RecipientFileCommands::showRefusal(const ListReadResult& result, const ListReader& reader,
                                        const QString& path)
{
    QString text;
    switch (result.outcome) {
        case Outcome::NotText:
            text = dmText(Txt::ListNotText);
            break;
        case Outcome::TooManyEntries:
            // The limit is shown in the user's locale, with its digit grouping.
            text = dmText(Txt::ListTooManyEntries).arg(QLocale().toString(reader.maxEntries()));
            break;
        case Outcome::TooLarge:
            // Bytes are shown as whole mebibytes: the default 16 * 1024 * 1024 shows as 16.
            text = dmText(Txt::ListTooLarge).arg(reader.maxBytes() / (1024 * 1024));
            break;
        default:
            // Other outcomes show nothing here.
            return;
    }
    m_context.notifier().message(dmText(Txt::ErrorCaption),
                                 text + QLatin1Char(' ') + QDir::toNativeSeparators(path),
                                 BoxIcon::Error);
}

}  // namespace zuvelo

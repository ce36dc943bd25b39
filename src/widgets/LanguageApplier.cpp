/*
 * Walks a window and every object below it, setting each named object's caption properties to
 * texts looked up by "objectName.property". The first visit saves each property's existing value
 * in a dynamic property prefixed "_czech_". Later calls fall back to that saved value when the
 * table lacks the key, so an empty table restores the originals. Objects without an object name or
 * tagged kUntranslatedTag are skipped. A QTabWidget's tab titles are keyed by each page's object
 * name, and their originals are saved on the page.
 */
#include "widgets/LanguageApplier.h"

#include "widgets/ValueLabel.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

namespace zuvelo {
namespace {

// The captions a control carries; the text of an edit is the user's, never a caption.
QList<const char*> captionProperties(const QObject* object, bool isWindow)
{
    QList<const char*> properties;
    // ValueLabel is also a QLabel, so it is tested first; only its name is translated, since its
    // text is the composed name and value.
    if (qobject_cast<const ValueLabel*>(object)) {
        properties.append("name");
    } else if (qobject_cast<const QLabel*>(object) ||
               qobject_cast<const QAbstractButton*>(object) ||
               qobject_cast<const QAction*>(object)) {
        properties.append("text");
    }
    if (qobject_cast<const QGroupBox*>(object) || qobject_cast<const QMenu*>(object)) {
        properties.append("title");
    }
    if (object->isWidgetType() || qobject_cast<const QAction*>(object)) {
        properties.append("toolTip");
    }
    // An empty accessible name is left alone rather than given a translation.
    if (object->isWidgetType() &&
        !static_cast<const QWidget*>(object)->accessibleName().isEmpty()) {
        properties.append("accessibleName");
    }
    // A read-only note is a caption; any other edit holds the user's text.
    if (const auto* note = qobject_cast<const QPlainTextEdit*>(object);
        note && note->isReadOnly()) {
        properties.append("plainText");
    }
    if (isWindow) {
        properties.append("windowTitle");
    }
    return properties;
}

void translate(QObject* object, const char* property, const QString& key,
               const QHash<QString, QString>& texts)
{
    // One saved original per property, e.g. "_czech_text" beside "text".
    const QByteArray czechKey = QByteArray("_czech_") + property;
    QVariant czech = object->property(czechKey.constData());
    // Invalid only on the first visit; after that the saved value is reused, so a translated
    // caption is never taken for the original.
    if (!czech.isValid()) {
        czech = object->property(property);
        object->setProperty(czechKey.constData(), czech);
    }
    const auto it = texts.constFind(key);
    object->setProperty(property, it != texts.constEnd() ? QVariant(*it) : czech);
}

bool untranslated(const QObject* object)
{
    // The tag is the dynamic property "tag"; only a value converting to -799 exempts the object.
    const QVariant tag = object->property("tag");
    return tag.isValid() && tag.toInt() == LanguageApplier::kUntranslatedTag;
}

}  // namespace

void LanguageApplier::apply(QWidget* window, const QHash<QString, QString>& texts)
{
    // Setting a caption may delete helper children of a control (a label's text layout), so the
    // walk holds guarded pointers.
    QList<QPointer<QObject>> objects{window};
    // findChildren searches recursively, so nested controls and actions are included.
    for (QObject* child : window->findChildren<QObject*>()) {
        objects.append(child);
    }
    for (QObject* object : objects) {
        // A QPointer turns null when its object is deleted during the walk.
        if (object == nullptr) {
            continue;
        }
        const QString name = object->objectName();
        if (name.isEmpty() || untranslated(object)) {
            continue;
        }
        // Only the window itself gets its windowTitle translated.
        for (const char* property : captionProperties(object, object == window)) {
            translate(object, property, name + QLatin1Char('.') + QLatin1String(property), texts);
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
            for (int i = 0; i < tabs->count(); ++i) {
                QWidget* page = tabs->widget(i);
                const QString key = page->objectName() + QLatin1String(".tabText");
                QVariant czech = page->property("_czech_tabText");
                if (!czech.isValid()) {
                    czech = tabs->tabText(i);
                    page->setProperty("_czech_tabText", czech);
                }
                tabs->setTabText(i, texts.value(key, czech.toString()));
            }
        }
    }
}

}  // namespace zuvelo

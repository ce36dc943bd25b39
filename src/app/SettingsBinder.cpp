/*
 * Copies every entry of the settings-key table between a SettingsStore and the form's controls,
 * which it finds by object name: nactiini reads the store into the controls and ulozini writes the
 * controls back. Splitter dividers are the one stateful case. nactiini keeps their fractions per
 * key and per splitter, installs itself as an event filter so that each resize reapplies them, and
 * records a splitter once the user drags its divider. ulozini then writes the kept fraction for an
 * unmoved splitter and measures the live pane sizes of a moved one.
 */
#include "app/SettingsBinder.h"

#include "app/SettingsKeys.h"
#include "util/Dm.h"
#include "util/Scrambler.h"
#include "widgets/ColorMarker.h"
#include "widgets/ValueLabel.h"
#include "widgets/WindowsColor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QWidget>
#include <algorithm>

namespace zuvelo {
namespace {

// Lower bound both for a stored fraction and for each pane's share, so no pane collapses to zero
// size.
constexpr double kSmallestPane = 0.02;

QString fractionId(const SettingsKey& key)
{
    // Keys a fraction by splitter name and pane, e.g. "OMultiPanel1/1", so the panes of one
    // splitter do not overwrite each other.
    return key.control + QLatin1Char('/') + QString::number(key.pane);
}

QString controlText(QObject* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        return edit->text();
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        return combo->currentText();
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        return memo->toPlainText();
    }
    if (auto* label = qobject_cast<ValueLabel*>(control)) {
        return label->value();
    }
    // A missing control, or one of another type, yields an empty text, and ulozini stores that
    // empty text.
    return QString();
}

void setControlText(QObject* control, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // setEditText sets the combo's edit text and does not select a list item.
        combo->setEditText(text);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->setPlainText(text);
    } else if (auto* label = qobject_cast<ValueLabel*>(control)) {
        label->setValue(text);
    }
}

}  // namespace

SettingsBinder::SettingsBinder(QWidget* form) : m_form(form) {}

bool SettingsBinder::eventFilter(QObject* watched, QEvent* event)
{
    auto* splitter = qobject_cast<QSplitter*>(watched);
    // Only resizes of splitters the user has not dragged reapply the read proportions; after a
    // drag the user's layout stands.
    if (event->type() == QEvent::Resize && splitter != nullptr &&
        !m_moved.contains(splitter->objectName())) {
        applyPanes(*splitter);
    }
    // The event is never consumed, so the splitter still handles its own resize.
    return QObject::eventFilter(watched, event);
}

void SettingsBinder::applyPanes(QSplitter& splitter) const
{
    const QList<double> edges = m_panes.value(splitter.objectName());
    const int total = splitter.orientation() == Qt::Vertical ? splitter.height() : splitter.width();
    // A splitter with no proportions read, or one not laid out yet, keeps its current sizes.
    if (edges.isEmpty() || total <= 0) {
        return;
    }
    QList<int> sizes;
    double previous = 0;
    for (const double edge : edges) {
        // Edges are cumulative lower-edge fractions; each pane gets the gap to the previous edge,
        // at least kSmallestPane, times the total, rounded. With edges 0.5 and 1 on a 400-pixel
        // splitter the sizes are 200 and 200; with 0.2 and 1 they are 80 and 320.
        sizes.append(static_cast<int>(std::max(edge - previous, kSmallestPane) * total + 0.5));
        // Keeping the larger edge means an out-of-order edge cannot pull the reference back down
        // for the next pane.
        previous = std::max(previous, edge);
    }
    splitter.setSizes(sizes);
}

void SettingsBinder::nactiini(const SettingsStore& store)
{
    QHash<QString, QList<double>> panes;  // splitter -> divider fractions
    for (const SettingsKey& key : settingsKeys()) {
        // When no control has this name the pointer is null, and the qobject_cast in each case
        // then skips it.
        QObject* control = m_form->findChild<QObject*>(key.control);
        switch (key.kind) {
            case SettingsKey::Kind::Text:
                setControlText(control, store.value(key.section, key.key));
                break;
            case SettingsKey::Kind::Rotated:
                // Rotated values go through rotatetext both when read here and when written in
                // ulozini.
                setControlText(control, rotatetext(store.value(key.section, key.key)));
                break;
            case SettingsKey::Kind::Bool:
                if (auto* box = qobject_cast<QAbstractButton*>(control)) {
                    box->setChecked(store.readBool(key.section, key.key, key.defaultNumber != 0));
                }
                break;
            case SettingsKey::Kind::Fraction: {
                // A stored value outside 0.02 to 1 is clamped, e.g. 0 becomes 0.02 and 1.5 becomes
                // 1.
                const double value = std::clamp(
                    store.readDouble(key.section, key.key, key.defaultNumber), kSmallestPane, 1.0);
                m_fractions.insert(fractionId(key), value);
                // Values collect in table order, so applyPanes treats the table's first row for a
                // splitter as the top pane's edge.
                panes[key.control].append(value);
                break;
            }
            case SettingsKey::Kind::Color:
                if (auto* marker = qobject_cast<ColorMarker*>(control)) {
                    marker->setColor(fromWindowsColor(
                        store.readInt(key.section, key.key, static_cast<int>(key.defaultNumber))));
                }
                break;
            case SettingsKey::Kind::Language:
                Dm::instance().setCurrentLanguage(store.value(key.section, key.key));
                break;
        }
    }
    // A splitter has no height of its own until the window is laid out: the panes take their
    // proportions whenever it gets one, until the user moves a divider.
    for (auto it = panes.cbegin(); it != panes.cend(); ++it) {
        auto* splitter = m_form->findChild<QSplitter*>(it.key());
        if (splitter == nullptr) {
            continue;
        }
        // The filter and the drag handler are installed once per splitter; a later read only
        // replaces the proportions.
        if (!m_panes.contains(it.key())) {
            splitter->installEventFilter(this);
            connect(splitter, &QSplitter::splitterMoved, this,
                    [this, name = it.key()] { m_moved.insert(name); });
        }
        m_panes.insert(it.key(), it.value());
        // A new read forgets an earlier drag, so the read proportions apply again at the next
        // resize.
        m_moved.remove(it.key());
        applyPanes(*splitter);
    }
}

void SettingsBinder::ulozini(SettingsStore& store) const
{
    for (const SettingsKey& key : settingsKeys()) {
        QObject* control = m_form->findChild<QObject*>(key.control);
        switch (key.kind) {
            case SettingsKey::Kind::Text:
                store.setValue(key.section, key.key, controlText(control));
                break;
            case SettingsKey::Kind::Rotated:
                store.setValue(key.section, key.key, rotatetext(controlText(control)));
                break;
            case SettingsKey::Kind::Bool:
                if (auto* box = qobject_cast<QAbstractButton*>(control)) {
                    store.writeBool(key.section, key.key, box->isChecked());
                }
                break;
            case SettingsKey::Kind::Fraction: {
                // An unmoved splitter writes the fraction read, or the key's default when nactiini
                // never ran for it.
                double value = m_fractions.value(fractionId(key), key.defaultNumber);
                auto* splitter = qobject_cast<QSplitter*>(control);
                if (splitter != nullptr && m_moved.contains(splitter->objectName())) {
                    const QList<int> sizes = splitter->sizes();
                    int total = 0;
                    int upTo = 0;
                    for (int i = 0; i < sizes.size(); ++i) {
                        total += sizes.at(i);
                        // The value is the share of the panes up to and including this one: sizes
                        // 150 and 250 give 150/400 = 0.375 for pane 0 and 400/400 = 1 for pane 1.
                        upTo += i <= key.pane ? sizes.at(i) : 0;
                    }
                    // A splitter whose sizes add up to zero keeps the fraction read.
                    if (total > 0) {
                        value = static_cast<double>(upTo) / total;
                    }
                }
                store.writeDouble(key.section, key.key, value);
                break;
            }
            case SettingsKey::Kind::Color:
                if (auto* marker = qobject_cast<ColorMarker*>(control)) {
                    // The colour goes to the store as an integer through toWindowsColor, the
                    // counterpart of fromWindowsColor used when reading.
                    store.writeInt(key.section, key.key, toWindowsColor(marker->color()));
                }
                break;
            case SettingsKey::Kind::Language:
                store.setValue(key.section, key.key, Dm::instance().currentLanguage());
                break;
        }
    }
}

}  // namespace zuvelo

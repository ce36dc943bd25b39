/*
 * Keeps a durable, line-based journal of messages in flight. Each line is a compact JSON change
 * ("add", "accept" or "clear"), preceded by the first 16 hex characters of its SHA-256 and a
 * space. The constructor replays the file into m_records and m_nextId. add and accept write and
 * sync their line before they change the records. clear erases the record first, then deletes the
 * file when nothing is left, or appends a line and compacts through rewrite once the line count
 * outgrows the records. m_lines tracks the lines in the file for that compaction.
 */
#include "store/SendJournal.h"

#include "util/Error.h"
#include "util/PlainFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zuvelo {
namespace {

// read takes at most this many bytes; a longer file adds one skipped line.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
// 16 hex characters are the first 8 bytes of the digest.
constexpr int kChecksumLength = 16;
// Applied to the file that rewrite writes, so only its owner can read or write it.
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QByteArray checksum(const QByteArray& json)
{
    return QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex().left(kChecksumLength);
}

QByteArray line(const QJsonObject& object)
{
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // Compact JSON escapes newlines inside strings, so each change takes exactly one line:
    // checksum, space, JSON, newline.
    return checksum(json) + ' ' + json + '\n';
}

QString dateText(const QDateTime& value)
{
    // An invalid time is written as empty text, which dateFrom parses back as an invalid time, so
    // the value round-trips.
    return value.isValid() ? value.toString(Qt::ISODateWithMs) : QString();
}

QDateTime dateFrom(const QJsonValue& value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

QJsonValue numberOrNull(const QVariant& value)
{
    // A null price or credit is written as JSON null, and numberFrom turns anything that is not a
    // number back into a null double.
    return value.isNull() ? QJsonValue() : QJsonValue(value.toDouble());
}

QVariant numberFrom(const QJsonValue& value)
{
    return value.isDouble() ? QVariant(value.toDouble()) : QVariant(QMetaType(QMetaType::Double));
}

// Makes what was written survive a power loss, not only a crash of the program.
void syncToDisk(QFileDevice& file, const QString& path)
{
#ifdef Q_OS_UNIX
    // On Unix a failed fsync throws, as a failed write does; on other systems this function does
    // nothing after the flush.
    if (::fsync(file.handle()) != 0) {
        throw Error(QStringLiteral("%1: the journal could not be written to the disk.")
                        .arg(QDir::toNativeSeparators(path)));
    }
#else
    Q_UNUSED(file);
    Q_UNUSED(path);
#endif
}

void syncFolder(const QString& path)
{
#ifdef Q_OS_UNIX
    // Syncing the folder makes the file's directory entry (its creation or removal) survive a
    // power loss. A folder that cannot be opened is ignored.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#else
    Q_UNUSED(path);
#endif
}

QByteArray addLine(const SendJournal::Record& record)
{
    // The add line carries every field of the record except the accepted state.
    return line({{QLatin1String("op"), QLatin1String("add")},
                 {QLatin1String("id"), record.id},
                 {QLatin1String("name"), record.name},
                 {QLatin1String("phone"), record.phone},
                 {QLatin1String("sms"), record.sms},
                 {QLatin1String("at"), dateText(record.at)}});
}

QByteArray acceptLine(qint64 id, const historytables::SentRow& row)
{
    // The accept line leaves out the name and text; read takes them from the record's add line.
    return line({{QLatin1String("op"), QLatin1String("accept")},
                 {QLatin1String("id"), id},
                 {QLatin1String("phone"), row.phone},
                 {QLatin1String("sent"), dateText(row.sent)},
                 {QLatin1String("messageid"), row.messageid},
                 {QLatin1String("price"), numberOrNull(row.price)},
                 {QLatin1String("credit"), numberOrNull(row.credit)},
                 {QLatin1String("status"), row.status}});
}

}  // namespace

SendJournal::SendJournal(QString path) : m_path(std::move(path))
{
    read();
}

void SendJournal::read()
{
    std::unique_ptr<QFile> opened;
    try {
        // A null result is taken as no journal: there is nothing to replay and no problem is
        // reported.
        opened = openPlainForRead(m_path);
    } catch (const Error&) {
        m_problem =
            QStringLiteral("%1: the journal cannot be read.").arg(QDir::toNativeSeparators(m_path));
        return;
    }
    if (!opened) {
        return;
    }
    QFile& file = *opened;
    const QByteArray bytes = file.read(kMaxFileBytes);
    int skipped = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        // Trailing bytes with no newline, such as a write cut short by a crash, count as one
        // skipped line.
        if (end < 0) {
            ++skipped;  // the last line was cut short
            break;
        }
        const QByteArray text = bytes.mid(start, end - start);
        start = end + 1;
        // Damaged lines are counted too, since they still take up room in the file.
        ++m_lines;
        const QByteArray json = text.mid(kChecksumLength + 1);
        // A valid line is longer than 17 bytes, has a space at index 16, and has a checksum that
        // matches the JSON after it.
        if (text.size() <= kChecksumLength + 1 || text.at(kChecksumLength) != ' ' ||
            checksum(json) != text.left(kChecksumLength)) {
            ++skipped;
            continue;
        }
        // A line with a matching checksum but no JSON object gives an empty object: its id is 0
        // and its op is empty, so it is counted as skipped.
        const QJsonObject change = QJsonDocument::fromJson(json).object();
        const qint64 id = change.value(QLatin1String("id")).toInteger();
        const QString op = change.value(QLatin1String("op")).toString();
        // Ids of cleared records still raise m_nextId. After "add 3" and "clear 3" the next id is
        // 4, so ids are not reused while the file lasts.
        m_nextId = std::max(m_nextId, id + 1);
        if (op == QLatin1String("add")) {
            Record& record = m_records[id];
            record.id = id;
            record.name = change.value(QLatin1String("name")).toString();
            record.phone = change.value(QLatin1String("phone")).toString();
            record.sms = change.value(QLatin1String("sms")).toString();
            record.at = dateFrom(change.value(QLatin1String("at")));
        } else if (op == QLatin1String("accept") && m_records.count(id) > 0) {
            Record& record = m_records[id];
            record.accepted = true;
            // The name and text come from the add record, as accept() does in memory.
            record.row.name = record.name;
            record.row.phone = change.value(QLatin1String("phone")).toString();
            record.row.sms = record.sms;
            record.row.sent = dateFrom(change.value(QLatin1String("sent")));
            record.row.messageid = change.value(QLatin1String("messageid")).toString();
            record.row.price = numberFrom(change.value(QLatin1String("price")));
            record.row.credit = numberFrom(change.value(QLatin1String("credit")));
            record.row.status = change.value(QLatin1String("status")).toInt();
        } else if (op == QLatin1String("clear")) {
            m_records.erase(id);
        } else {
            ++skipped;
        }
    }
    // More bytes than were read means the tail of the file was ignored.
    if (file.size() > kMaxFileBytes) {
        ++skipped;
    }
    if (skipped > 0) {
        m_problem = QStringLiteral(
                        "%1: %2 damaged or incomplete line(s) of the journal were "
                        "skipped; %3 message(s) in flight were read.")
                        .arg(QDir::toNativeSeparators(m_path))
                        .arg(skipped)
                        .arg(m_records.size());
    }
}

std::vector<SendJournal::Record> SendJournal::records() const
{
    std::vector<Record> records;
    // std::map iterates by ascending id, and ids grow with each add, so this is oldest first.
    for (const auto& [id, record] : m_records) {
        records.push_back(record);
    }
    return records;
}

void SendJournal::append(const QByteArray& text)
{
    // Checked before opening, because opening for append may create the file.
    const bool created = !QFileInfo::exists(m_path);
    // A link, a pipe or a device in the journal's place refuses the send like a full disk.
    const std::unique_ptr<QFile> opened = openPlainForAppend(m_path);
    QFile& file = *opened;
    // A short write or failed flush throws with the file's error text; m_lines is not counted for
    // it.
    if (file.write(text) != text.size() || !file.flush()) {
        throw Error(
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path), file.errorString()));
    }
    syncToDisk(file, m_path);
    // A newly created file needs its folder synced as well, or the whole file could be lost after
    // a power loss.
    if (created) {
        syncFolder(m_path);
    }
    ++m_lines;
}

qint64 SendJournal::add(const QString& name, const QString& phone, const QString& sms,
                        const QDateTime& at)
{
    Record record;
    record.id = m_nextId;
    record.name = name;
    record.phone = phone;
    record.sms = sms;
    // Whole seconds: every database keeps them exactly.
    record.at = at.addMSecs(-at.time().msec());
    // The line is written before the record is stored and before the id advances, so a failed
    // write leaves memory as it was.
    append(addLine(record));
    m_records[record.id] = record;
    ++m_nextId;
    return record.id;
}

void SendJournal::accept(qint64 id, const historytables::SentRow& row)
{
    const auto it = m_records.find(id);
    // An unknown id writes nothing.
    if (it == m_records.end()) {
        return;
    }
    // If the write throws, the record stays unaccepted in memory.
    append(acceptLine(id, row));
    // The name and the text are the record's own, as the file keeps them.
    it->second.accepted = true;
    it->second.row = row;
    it->second.row.name = it->second.name;
    it->second.row.sms = it->second.sms;
}

void SendJournal::clear(qint64 id)
{
    // An id that is unknown or already cleared writes nothing.
    if (m_records.erase(id) == 0) {
        return;
    }
    if (m_records.empty()) {
        // Nothing in flight: the file goes, so it never grows.
        if (QFile::remove(m_path) || !QFile::exists(m_path)) {
            m_lines = 0;
            syncFolder(m_path);
            return;
        }
    }
    append(line({{QLatin1String("op"), QLatin1String("clear")}, {QLatin1String("id"), id}}));
    // Records that stay (a history that cannot be written) must not let the file grow.
    if (m_lines > 64 + 4 * static_cast<int>(m_records.size())) {
        rewrite();
    }
}

void SendJournal::rewrite()
{
    // QSaveFile writes to a temporary file and replaces the journal only on commit, so a crash
    // during the rewrite leaves the old file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        return;  // the longer file still reads the same
    }
    file.setPermissions(kOwnerOnly);
    int lines = 0;
    for (const auto& [id, record] : m_records) {
        // The rewritten file holds an add line for each record and an accept line for each
        // accepted one; clear lines are dropped.
        file.write(addLine(record));
        ++lines;
        if (record.accepted) {
            file.write(acceptLine(id, record.row));
            ++lines;
        }
    }
    // If the commit fails, the old file and m_lines stay, so a later clear tries again.
    if (file.commit()) {
        m_lines = lines;
    }
}

}  // namespace zuvelo

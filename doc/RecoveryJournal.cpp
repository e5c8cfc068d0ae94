// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/RecoveryJournal.h"

#include "app/CCalvoraApp.h"
#include "doc/InPlaceSave.h"
#include "platform/MessageBox.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <system_error>

namespace {

bool g_enabled = true;
std::int64_t g_snapshotMinimum = std::int64_t{64} << 20;
// A command that wrote more than this is flushed to disk at once.
constexpr std::int64_t kSyncAtOnce = std::int64_t{1} << 20;
constexpr int kSyncDelayMs = 1000;
const std::string kSuffix = ".journal";

// The path must end in the suffix, which is cut off by length without a check.
std::string Stem(const std::string& journalPath) { return journalPath.substr(0, journalPath.size() - kSuffix.size()); }

// The generation is part of the name, so a new snapshot never overwrites the one in use:
// "/r/ab.journal" with generation 2 gives "/r/ab.2.snapshot".
std::string SnapshotPathFor(const std::string& journalPath, std::uint32_t generation)
{
    return Stem(journalPath) + "." + std::to_string(generation) + ".snapshot";
}

// Removes every generation, including one that an interrupted change of snapshots left over. The
// dot at the end of the prefix keeps a stem from matching a longer one that starts the same.
void RemoveSnapshotsOf(const std::string& journalPath)
{
    const std::string folder = journalPath.substr(0, journalPath.rfind('/'));
    const std::string prefix = Stem(journalPath).substr(folder.size() + 1) + ".";
    for (const std::string& name : FilesEndingWith(folder, ".snapshot"))
        if (name.starts_with(prefix))
            std::remove((folder + "/" + name).c_str());
}

void Report(const QString& text)
{
    ShowMessageBox({nullptr, text, QString::fromLatin1(CCalvoraApp::kTitle), MbButtons::Ok, MbIcon::Exclamation});
}

QString Shown(const std::string& name) { return QDir::toNativeSeparators(QFile::decodeName(name.c_str())); }

// Empty when errno tells it.
QString FolderProblem(FolderStatus status, const std::string& folder)
{
    switch (status) {
    case FolderStatus::NotAFolder: return QStringLiteral("%1 is not a folder.").arg(Shown(folder));
    case FolderStatus::Link:
        return QStringLiteral("The folder %1 is a symbolic link, which is not followed.").arg(Shown(folder));
    case FolderStatus::OtherOwner: return QStringLiteral("The folder %1 belongs to another user.").arg(Shown(folder));
    default: return {};
    }
}

} // namespace

// Generation 0 stands for no snapshot, since WriteSnapshot numbers them from 1.
std::string LeftJournal::SnapshotPath() const { return SnapshotPathFor(file->Path(), head.snapshot.value_or(0)); }

// The journal goes first: an interruption then leaves at most a snapshot without a journal, not a
// journal whose base is gone.
void LeftJournal::Remove()
{
    file->Remove();
    RemoveSnapshotsOf(file->Path());
}

RecoveryJournal::RecoveryJournal()
{
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(kSyncDelayMs);
    QObject::connect(&m_syncTimer, &QTimer::timeout, [this] {
        if (m_file)
            m_file->SyncSoon();
        m_unsynced = 0;
    });
}

// A document that goes away in the normal course leaves no journal, so one found later comes from
// a program that did not get this far.
RecoveryJournal::~RecoveryJournal() { Discard(); }

std::string RecoveryJournal::Folder()
{
    return QFile::encodeName(CCalvoraApp::XdgHome("XDG_STATE_HOME", QStringLiteral("/.local/state"))).toStdString()
           + "/calvora/recovery";
}

std::optional<std::string> RecoveryJournal::PrivateFolder(QString& why)
{
    const std::string folder = Folder();
    if (const FolderStatus status = MakePrivateFolder(folder); status != FolderStatus::Ok) {
        why = FolderProblem(status, folder);
        if (why.isEmpty())
            why = FileErrorText(errno);
        return std::nullopt;
    }
    return folder;
}

void RecoveryJournal::SetEnabled(bool on) { g_enabled = on; }
void RecoveryJournal::SetSnapshotMinimum(std::int64_t bytes) { g_snapshotMinimum = bytes; }

bool RecoveryJournal::Prepare(const Base& base, ByteStore& bytes)
{
    if (m_file)
        return true;
    // A change the journal never heard of would make every later record
    // apply to the wrong bytes: none until the next save.
    if (!g_enabled)
        m_failed = true;
    if (m_failed)
        return false;
    JournalHead head;
    head.name = base.name;
    head.untitled = base.untitled;
    head.stamp = base.stamp;
    // An untitled document starts from no bytes at all; a large one's
    // records keep the base's bytes they overwrite.
    if (base.untitled || base.large)
        return Begin(head, std::nullopt);
    if (base.fileHash)
        head.hash = base.fileHash->Value();
    if (head.hash)
        return Begin(head, std::nullopt);
    // The file no longer gives back what was loaded: the journal starts from the bytes as they are.
    Begin(head, bytes.Whole());
    return false;
}

bool RecoveryJournal::Begin(JournalHead head, std::optional<std::span<const std::uint8_t>> snapshot)
{
    m_head = head;  // names the document in a failure's message
    QString why;
    const std::optional<std::string> folder = PrivateFolder(why);
    if (!folder) {
        Fail(why);
        return false;
    }
    const auto id = QRandomGenerator::global()->generate64();
    char name[32];
    std::snprintf(name, sizeof name, "/%016llx", static_cast<unsigned long long>(id));
    const std::string path = *folder + name + kSuffix;
    if (snapshot && !WriteSnapshot(head, path, *snapshot)) {
        Fail();
        return false;
    }
    m_file = JournalFile::Create(path, EncodeHead(head));
    if (!m_file) {
        RemoveSnapshotsOf(path);
        Fail();
        return false;
    }
    m_head = std::move(head);
    return true;
}

// The head changes only once the file is written, so after a failure it still describes the old
// snapshot. Generations go from none to 1, then 2 and so on.
bool RecoveryJournal::WriteSnapshot(JournalHead& head, const std::string& journalPath,
                                    std::span<const std::uint8_t> bytes)
{
    const std::uint32_t generation = head.snapshot.value_or(0) + 1;
    if (!WritePrivateFile(SnapshotPathFor(journalPath, generation), bytes))
        return false;
    head.snapshot = generation;
    head.snapshotSize = static_cast<std::int64_t>(bytes.size());
    head.snapshotHash = ContentHash(bytes);
    return true;
}

void RecoveryJournal::Commit(ByteStore& bytes)
{
    const auto pending = m_writer.Pending();
    if (!m_file || pending.empty()) {
        m_writer.Clear();
        return;
    }
    const bool written = m_file->Append(pending);
    m_unsynced += static_cast<std::int64_t>(pending.size());
    m_writer.Clear();
    if (!written) {
        Fail();
        return;
    }
    if (!bytes.IsLarge() && m_file->Size() > SnapshotSize(bytes.Size())) {
        Snapshot(bytes.Whole());
        return;
    }
    if (m_unsynced > kSyncAtOnce) {
        m_file->SyncSoon();
        m_unsynced = 0;
        m_syncTimer.stop();
    } else if (!m_syncTimer.isActive()) {
        m_syncTimer.start();
    }
}

// A snapshot costs a write of the whole document, so the records must outgrow it first. With the
// default minimum a 10 MiB document waits for 64 MiB of journal, a 200 MiB one for 200 MiB.
std::int64_t RecoveryJournal::SnapshotSize(std::int64_t documentSize)
{
    return std::max(g_snapshotMinimum, documentSize);
}

void RecoveryJournal::Snapshot(std::span<const std::uint8_t> bytes)
{
    if (!m_file)
        return;
    // First the snapshot, then the journal that names it, and only then
    // does the old snapshot go: a crash between leaves one that works.
    JournalHead head = m_head;
    if (!WriteSnapshot(head, m_file->Path(), bytes) || !m_file->Replace(EncodeHead(head))) {
        Fail();
        return;
    }
    // m_head still names the previous generation here, which is why the new head was built in a
    // copy.
    if (m_head.snapshot)
        std::remove(SnapshotPathFor(m_file->Path(), *m_head.snapshot).c_str());
    m_head = std::move(head);
    m_unsynced = 0;
    m_syncTimer.stop();
}

void RecoveryJournal::BeginOnSnapshot(const Base& base, std::span<const std::uint8_t> bytes)
{
    Discard();
    JournalHead head;
    head.name = base.name;
    head.untitled = base.untitled;
    head.stamp = base.stamp;
    Begin(std::move(head), bytes);
}

// Discard comes first because it would delete the adopted journal if that were already in m_file.
// The tail after validEnd is cut so that new records follow the last good one; left behind a
// damaged record, they could not be reached by a replay.
void RecoveryJournal::Adopt(LeftJournal&& left, std::size_t validEnd)
{
    Discard();
    m_file = std::move(left.file);
    m_head = std::move(left.head);
    if (m_file->Size() > static_cast<std::int64_t>(validEnd) && !m_file->Truncate(static_cast<std::int64_t>(validEnd)))
        Fail();
}

// Also clears the failure mark, even without a journal, so the next change may start a new one.
void RecoveryJournal::Discard()
{
    m_syncTimer.stop();
    m_writer.Clear();
    m_unsynced = 0;
    m_failed = false;
    if (!m_file)
        return;
    m_file->Remove();
    RemoveSnapshotsOf(m_file->Path());
    m_file.reset();
}

void RecoveryJournal::Keep()
{
    m_syncTimer.stop();
    if (m_file)
        m_file->SyncNow();
    m_file.reset();
}

// Keeps just the head, whose length is found by encoding it again. The caller must have the
// document back at the journal's base, or later records would apply to the wrong bytes.
void RecoveryJournal::Rewind()
{
    if (m_file && (!m_file->Truncate(static_cast<std::int64_t>(EncodeHead(m_head).size())) || !m_file->SyncNow()))
        Fail();
}

void RecoveryJournal::Fail(const QString& why)
{
    const int error = errno;
    const bool reported = m_failed;
    const std::string name = m_head.name;
    Discard();
    m_failed = true;
    if (reported)
        return;
    // Not in the middle of the change that failed to be written.
    const QString text = QStringLiteral("Unsaved changes to %1 cannot be kept for recovery after a crash.\n%2")
                             .arg(Shown(name), why.isEmpty() ? FileErrorText(error) : why);
    QTimer::singleShot(0, [text] { Report(text); });
}

namespace {

// No journal this program writes is longer: it is made a snapshot once it
// outgrows the document (at most 2^31 - 1 bytes, or the 64 MiB least size),
// so before a command's records it is at most that long, and one command
// writes at most the largest document again (a paste of it, or a Replace
// all's offsets, which a snapshot replaces past that) and a little framing.
constexpr std::int64_t kLargestJournal =
    JournalHead::kMaxLength + 2 * std::int64_t{std::numeric_limits<std::int32_t>::max()} + (1 << 20);

// Reads a left journal's head and then its records; false with the reason
// when it cannot be. The head comes first, so a file that is not one of
// ours is never read whole.
bool ReadLeft(LeftJournal& left, QString& why)
{
    const std::int64_t size = left.file->Size();
    if (size > kLargestJournal) {
        why = QStringLiteral("It is larger than any journal Calvora writes.");
        return false;
    }
    try {
        left.bytes.resize(static_cast<std::size_t>(std::min<std::int64_t>(size, JournalHead::kMaxLength)));
        std::optional<JournalHead> head;
        if (left.file->ReadAt(0, left.bytes))
            head = DecodeHead(left.bytes, &left.headLength);
        if (!head) {
            why = QStringLiteral("It is damaged or not a journal.");
            return false;
        }
        left.head = std::move(*head);
        // The records are read a piece at a time and held up to the end of
        // the last whole one, so a tail of zeros (written, or a sparse one
        // however long) is looked at but never held.
        constexpr std::int64_t kPiece = std::int64_t{64} << 20;
        std::size_t whole = left.headLength;
        for (;;) {
            JournalReader reader(std::span(left.bytes).subspan(whole));
            JournalRecord record;
            JournalReader::Status status;
            while ((status = reader.Next(record)) == JournalReader::Status::Record) {
            }
            whole += reader.Consumed();
            const auto held = static_cast<std::int64_t>(left.bytes.size());
            if (status == JournalReader::Status::Corrupt || held == size)
                break;
            std::int64_t wanted = held + kPiece;
            if (status == JournalReader::Status::TornTail) {
                const auto end = static_cast<std::int64_t>(whole + reader.Wanted());
                // Only zeros after a record that fails: the rest of the file
                // tells a torn tail from damage.
                if (reader.Wanted() == 0)
                    left.damagedTail = !left.file->ZerosFrom(held);
                if (reader.Wanted() == 0 || end > size) {
                    left.bytes.resize(whole);
                    break;
                }
                wanted = std::max(wanted, end);
            }
            wanted = std::min(wanted, size);
            left.bytes.resize(static_cast<std::size_t>(wanted));
            if (!left.file->ReadAt(held, std::span(left.bytes).subspan(static_cast<std::size_t>(held)))) {
                why = FileErrorText(errno);
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        left.bytes = {};
        why = QStringLiteral("There is not enough memory to read it.");
        return false;
    }
    return true;
}

// The path with its links resolved, or as it stands when it cannot be.
std::string Resolved(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    std::string result = resolved ? resolved : path;
    std::free(resolved);
    return result;
}

struct RollbackOutcomes {
    std::vector<std::string> saved;       // files that hold the new bytes of their save
    std::vector<std::string> rolledBack;  // files that hold their old bytes again
};

RollbackOutcomes TakeUpRollbacks(const std::string& folder)
{
    RollbackOutcomes outcomes;
    for (const std::string& name : FilesEndingWith(folder, kRollbackSuffix)) {
        const std::string path = folder + "/" + name;
        const RollbackReport report = RecoverRollback(path);
        const QString file = report.path.empty() ? Shown(path) : Shown(report.path);
        switch (report.status) {
        case RollbackStatus::Completed: outcomes.saved.push_back(report.path); break;
        case RollbackStatus::RolledBack: outcomes.rolledBack.push_back(report.path); break;
        case RollbackStatus::OtherFile:
            Report(QStringLiteral("A save of %1 was stopped before it finished, and the file is no longer the one "
                                  "it was writing.\nIt was left as it is.").arg(file));
            break;
        case RollbackStatus::Failed:
            Report(QStringLiteral("A save of %1 was stopped before it finished, and its old bytes cannot be put "
                                  "back.\n%2\nThe record %3 stays for the next start.")
                       .arg(file, FileErrorText(errno), Shown(path)));
            break;
        case RollbackStatus::Nothing: break;
        }
    }
    return outcomes;
}

} // namespace

std::vector<LeftJournal> RecoveryJournal::FindLeft()
{
    std::vector<LeftJournal> found;
    const std::string folder = Folder();
    if (MakePrivateFolder(folder) != FolderStatus::Ok)
        return found;
    RemoveStaleTemporaries(folder);
    const RollbackOutcomes rollbacks = TakeUpRollbacks(folder);
    const auto names = [](const std::vector<std::string>& files, const std::string& path) {
        return !files.empty() && std::find(files.begin(), files.end(), Resolved(path)) != files.end();
    };
    for (const std::string& name : FilesEndingWith(folder, kSuffix)) {
        LeftJournal left;
        const std::string path = folder + "/" + name;
        if (JournalFile::Open(path, left.file) != JournalFile::OpenStatus::Ok)
            continue;
        QString why;
        bool readable = ReadLeft(left, why);
        JournalRecord first;
        auto firstStatus = readable ? JournalReader(std::span(left.bytes).subspan(left.headLength)).Next(first)
                                    : JournalReader::Status::Corrupt;
        if (firstStatus == JournalReader::Status::End && left.damagedTail)
            firstStatus = JournalReader::Status::Corrupt;
        if (readable && !left.head.snapshot && firstStatus == JournalReader::Status::Corrupt) {
            readable = false;
            why = QStringLiteral("Its first change is damaged.");
        }
        if (!readable) {
            const std::string aside = Stem(path) + ".unreadable";
            std::rename(path.c_str(), aside.c_str());
            Report(QStringLiteral("The recovery journal %1 cannot be read,\nso nothing was recovered from it.\n"
                                  "%2\nIt was moved to %3.").arg(Shown(path), why, Shown(aside)));
            continue;
        }
        // Without a snapshot or a whole record nothing was left unsaved;
        // a file whose save went through holds what there was.
        if ((!left.head.snapshot && firstStatus != JournalReader::Status::Record)
            || (!left.head.untitled && names(rollbacks.saved, left.head.name))) {
            left.Remove();
            continue;
        }
        left.rolledBack = !left.head.untitled && names(rollbacks.rolledBack, left.head.name);
        found.push_back(std::move(left));
    }
    std::stable_sort(found.begin(), found.end(), [](const LeftJournal& a, const LeftJournal& b) {
        return a.file->ModifiedTime() < b.file->ModifiedTime();
    });
    return found;
}

JournalReplay RecoveryJournal::Replay(const LeftJournal& left, std::int32_t baseSize, ReplayOutcome& outcome)
{
    std::size_t applied = 0;
    JournalReplay replay =
        ReplayRecords(std::span(left.bytes).subspan(left.headLength), baseSize, applied, outcome.damaged);
    outcome.damaged = outcome.damaged || left.damagedTail;
    outcome.validEnd = left.headLength + applied;
    return replay;
}

std::optional<std::uint64_t> HashOfFile(const QString& path, const FileStamp& stamp, const std::atomic<bool>* stop)
{
    QFile file;
    FileStamp now;
    QString error;
    if (!OpenRegularFile(path, file, &now, &error) || now != stamp)
        return std::nullopt;
    ContentHasher hasher;
    // Small enough to stay in the cache between the read and the hash: a
    // piece of 256 KiB or more read three times slower here.
    std::vector<std::uint8_t> chunk(std::size_t{128} << 10);
    std::int64_t total = 0;
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            return std::nullopt;
        const qint64 got = file.read(reinterpret_cast<char*>(chunk.data()), static_cast<qint64>(chunk.size()));
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        hasher.Add(std::span(chunk).first(static_cast<std::size_t>(got)));
        total += got;
    }
    const auto after = StampOf(path);
    if (total != stamp.size || !after || *after != stamp)
        return std::nullopt;
    return hasher.Value();
}

FileHash::FileHash(const QString& path, const FileStamp& stamp) : m_path(path), m_stamp(stamp)
{
    try {
        m_thread = std::thread([this] { m_value = HashOfFile(m_path, m_stamp, &m_stop); });
    } catch (const std::system_error&) {
        // No thread to be had: Value reads the file itself.
    }
}

FileHash::~FileHash()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<std::uint64_t> FileHash::Value()
{
    if (m_thread.joinable())
        m_thread.join();
    else if (!m_done)
        m_value = HashOfFile(m_path, m_stamp);
    m_done = true;
    return m_value;
}

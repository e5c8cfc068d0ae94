// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "doc/ByteStore.h"
#include "doc/JournalFormat.h"
#include "doc/JournalReplay.h"
#include "doc/UndoHistory.h"
#include "platform/FileStamp.h"
#include "platform/JournalFile.h"

#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

// A journal that a program which did not end left behind, held locked.
struct LeftJournal {
    std::unique_ptr<JournalFile> file;
    JournalHead head;
    // The head and the records, up to the end of the last whole one when
    // the file goes on with a torn or damaged tail.
    std::vector<std::uint8_t> bytes;
    std::size_t headLength = 0;
    bool damagedTail = false;  // what follows the records held is damage, not a torn tail
    // A save in place of its file was stopped and its old bytes put back
    // at this start, which gave the file a time stamp of its own.
    bool rolledBack = false;

    // The file the records apply to: the snapshot's when there is one.
    std::string SnapshotPath() const;
    // Deletes the journal and its snapshot.
    void Remove();
};

struct ReplayOutcome {
    bool damaged = false;      // a record failed its checks: those after it are lost
    std::size_t validEnd = 0;  // the journal's length up to the last record applied
};

class FileHash;

// The journal of one document's unsaved changes, in the recovery folder:
// made at the first change, told of each change after it, deleted when the
// document is saved or closed. Write failures are reported once; the
// document then goes on without a journal until it is next saved.
class RecoveryJournal {
public:
    // What the records of a new journal apply to.
    struct Base {
        std::string name;         // the path, or an untitled document's title
        bool untitled = false;
        FileStamp stamp;
        // Set while the file still holds the bytes that were loaded or
        // saved, as far as is known: its hash, which the journal names.
        FileHash* fileHash = nullptr;
        // A large document's file, which is never read whole: its records
        // keep the base's bytes under the changes instead.
        bool large = false;
    };

    RecoveryJournal();
    ~RecoveryJournal();
    RecoveryJournal(const RecoveryJournal&) = delete;
    RecoveryJournal& operator=(const RecoveryJournal&) = delete;

    // The folder of every journal ($XDG_STATE_HOME/calvora/recovery).
    static std::string Folder();
    // Folder(), made when missing; nullopt with the reason in `why` when it
    // is not a private folder of the user's own.
    static std::optional<std::string> PrivateFolder(QString& why);
    // Test and benchmark seams: journals on or off for documents changed
    // from now on; the least size at which a journal is made a snapshot.
    static void SetEnabled(bool on);
    static void SetSnapshotMinimum(std::int64_t bytes);

    bool Active() const { return m_file != nullptr; }

    // Before recording a change: makes the journal on `base` when there is
    // none. `bytes` are the document's, the change already made; when the
    // file cannot give the base back they become the journal's snapshot,
    // which holds the change too, and false says to record nothing.
    bool Prepare(const Base& base, ByteStore& bytes);
    JournalWriter& Writer() { return m_writer; }
    // Writes what the writer holds; `bytes` are the document's after the
    // change. A journal grown past SnapshotSize starts again on a snapshot.
    void Commit(ByteStore& bytes);
    static std::int64_t SnapshotSize(std::int64_t documentSize);
    // The journal starts again on a snapshot of `bytes`, the document's now.
    void Snapshot(std::span<const std::uint8_t> bytes);

    // Starts on a snapshot of `bytes` at once (recovered bytes of an untitled document).
    void BeginOnSnapshot(const Base& base, std::span<const std::uint8_t> bytes);
    // Carries on the left journal of a recovered document, cut after its last good record.
    void Adopt(LeftJournal&& left, std::size_t validEnd);
    // The bytes are saved or gone: deletes the journal.
    void Discard();
    // The program ends with the changes unsaved: the journal is put on disk
    // and closed, and stays for the next start, which finds it unlocked.
    void Keep();
    // Drops every record: the bytes are those the journal started from.
    // Waits until that is on disk.
    void Rewind();

    // The unlocked journals in the folder, oldest first. Those that cannot
    // be read are reported and moved aside; those without a record deleted.
    // First the rollback records that unfinished saves in place left are
    // taken up: a file found wholly saved drops its journals, whose changes
    // it holds; one put back to its old bytes marks them rolledBack.
    static std::vector<LeftJournal> FindLeft();
    // A left journal's records laid over a base of baseSize bytes, up to the
    // first that is damaged or does not fit; the replay then makes the bytes.
    static JournalReplay Replay(const LeftJournal& left, std::int32_t baseSize, ReplayOutcome& outcome);

private:
    // Makes the journal file, on a snapshot of `snapshot` when given.
    bool Begin(JournalHead head, std::optional<std::span<const std::uint8_t>> snapshot);
    // Writes the snapshot of the next generation and puts it in head.
    static bool WriteSnapshot(JournalHead& head, const std::string& journalPath, std::span<const std::uint8_t> bytes);
    // Reports once why the journal is given up: `why`, or else errno.
    void Fail(const QString& why = {});

    std::unique_ptr<JournalFile> m_file;
    JournalHead m_head;
    JournalWriter m_writer;
    std::int64_t m_unsynced = 0;
    bool m_failed = false;
    QTimer m_syncTimer;
};

// The content hash of the file at path, provided it is still the file
// `stamp` describes before and after it was read; nullopt too once `stop` is set.
std::optional<std::uint64_t> HashOfFile(const QString& path, const FileStamp& stamp,
                                        const std::atomic<bool>* stop = nullptr);

// HashOfFile worked out on a thread of its own from construction on, so
// that nobody waits for a big file to be read again. Destroying it stops
// the thread.
class FileHash {
public:
    FileHash(const QString& path, const FileStamp& stamp);
    ~FileHash();
    FileHash(const FileHash&) = delete;
    FileHash& operator=(const FileHash&) = delete;
    // Waits for the thread, if it is still reading.
    std::optional<std::uint64_t> Value();

private:
    const QString m_path;
    const FileStamp m_stamp;
    std::atomic<bool> m_stop{false};
    std::optional<std::uint64_t> m_value;
    bool m_done = false;
    std::thread m_thread;
};

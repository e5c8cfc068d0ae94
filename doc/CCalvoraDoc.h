// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "doc/ByteStore.h"
#include "doc/RecoveryJournal.h"
#include "doc/UndoHistory.h"
#include "platform/CmdTarget.h"
#include "platform/WholeFile.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CCalvoraView;
class QIODevice;

// One open file: whole in memory, or a large one read where it lies.
class CCalvoraDoc : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    CCalvoraDoc();
    ~CCalvoraDoc() override;

    ByteStore m_hData;  // exactly m_lSize bytes; no block in a new document
    std::int64_t m_lSize = 0;
    bool m_bBackupDone = false;
    bool m_bReadOnly = false;

    bool OnCmdMsg(int id, CCmdUI* ui) override;

    // A new, empty, untitled document.
    bool OnNewDocument();
    // Loads the whole file; on failure reports it and returns false. A long
    // load may be cancelled by the user: false then too, with no message.
    bool OnOpenDocument(const QString& path);
    // The bytes a left journal holds, modified and unsaved: under its file's
    // path while that file is still the base the changes were made to, else
    // as a new untitled document (the file is left alone), as also when
    // `pathOpen` says another document holds that path. The document
    // carries on the journal. On failure reports it and returns false, and
    // the journal stays where it is.
    bool OnRecoverDocument(LeftJournal& left, bool pathOpen = false);
    // Whether the last OnOpenDocument ended because the user cancelled it.
    bool LoadCancelled() const { return m_bLoadCancelled; }
    // Writes the whole buffer to path so that a failed save leaves the old file
    // whole and changes no flag. Asks first when another program changed the
    // file since we read or wrote it. With the backup setting on, the first
    // save keeps the file it replaces as the backup. Reports failures.
    bool OnSaveDocument(const QString& path);

    // Save: to the current path, or through Save As when there is none.
    bool DoFileSave();
    // Save As when path is empty (asks for a name), else a save under path that
    // becomes the document's path.
    bool DoSave(const QString& path = {});
    // Asks whether to save a modified document. False when the user cancels
    // or the save fails, so whatever asked must not go on.
    bool SaveModified();

    QString GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path);
    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title);
    // Modified whenever the bytes may differ from what was last loaded or saved.
    bool IsModified() const { return m_content.current != m_nSavedContent; }
    // True: the bytes changed without a record that could revert them.
    // False: the bytes count as unmodified from here, as after MarkSaved.
    void SetModifiedFlag(bool modified = true);
    // The bytes now equal what is on disk, after a load or a save. The one
    // place that learns of it; Undo and Redo back to here clear the modified state.
    void MarkSaved();
    // Which contents the bytes have; every change and revert moves it.
    ContentState& Content() { return m_content; }

    // Tells every view but the sender that the bytes changed.
    void UpdateAllViews(CCalvoraView* sender, long hint = 0);
    // Tells every view but the sender, for its histories, that bytes moved:
    // delta inserted before the byte at offset, or -delta removed from it.
    void BytesMoved(CCalvoraView* sender, std::int64_t offset, std::int64_t delta);
    void AddView(CCalvoraView* view);
    void RemoveView(CCalvoraView* view);
    const std::vector<CCalvoraView*>& Views() const { return m_views; }

    // Reads the whole file from an open device. Reports running out of memory
    // itself; gives the reason of a ReadError in readError. A file of at least
    // kParallelLoadFrom stated bytes is read by several threads, and a long
    // read of it, shown by its name, can be cancelled (see WaitForLoad).
    enum class LoadResult { Ok, NoMemory, TooLarge, ReadError, Cancelled };
    static constexpr qint64 kParallelLoadFrom = qint64{16} << 20;
    LoadResult SerializeLoad(QIODevice& file, qint64 length, const QString& shownName = {},
                             QString* readError = nullptr);

    // The name a new document gets: the base name and a running number.
    static QString NextUntitledName();

    // The journal of unsaved changes hears of each change to the bytes right
    // after it is made, from the few places that make one.
    void JournalOverwrite(std::int64_t offset, std::int64_t count);
    // A run of fill, or without one the bytes now at offset.
    void JournalInsert(std::int32_t offset, std::int32_t count, std::optional<std::uint8_t> fill);
    void JournalDelete(std::int32_t offset, std::int32_t count);
    // count bytes replaced by newCount zeros.
    void JournalReplace(std::int32_t offset, std::int32_t count, std::int32_t newCount);
    // The change that applying a history record of this kind made (Undo, Redo).
    void JournalRecordApplied(int kind, std::int64_t offset, std::int64_t length);
    // Replace all: `made` replacements of findLength bytes by `replace`, the
    // first ones at `starts`, in order, each in the bytes as they were when
    // it was made. Fewer starts than that (the caller keeps no more than
    // JournalReplacementsKept) make a snapshot instead. A large document
    // journals its changed ranges instead and keeps no starts.
    void JournalReplacements(std::span<const std::int32_t> starts, std::int64_t made, std::int32_t findLength,
                             std::span<const std::uint8_t> replace);
    std::size_t JournalReplacementsKept() const;
    // Test and benchmark seam: the bytes are those the journal started
    // from again, so it drops its records (and waits for the disk).
    void JournalRewind() { m_journal.Rewind(); }
    // The program ends without asking about the changes: the journal stays
    // on disk for the next start to offer them back.
    void KeepJournal() { m_journal.Keep(); }

    // A large document whose file another program made shorter says so,
    // once: the bytes past the new end read as zeros from then on.
    void CheckFileStillWhole();

    void OnUpdateFileSave(CCmdUI* ui);
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();

signals:
    void titleChanged();

private:
    // A file too large to hold whole, or a block device, as a large document.
    bool OpenLarge(const QString& path);
    // Save and Save As of a large document, after the questions.
    bool SaveLarge(const QString& path, bool backupStep);
    bool RecoverLarge(LeftJournal& left, bool pathOpen);
    // Writes bytes at offset as large overwrites, with the file's bytes
    // under those that no record of this journal overwrote before.
    void JournalLargeRun(JournalWriter& writer, std::int64_t offset, std::span<const std::uint8_t> bytes);
    bool ChangedOnDisk(const QString& path) const;
    // Reads the whole file at path into the bytes; false with the reason.
    bool ReadWhole(const QString& path, FileStamp& stamp, QString& error);
    RecoveryJournal::Base JournalBase() const;
    // Makes the journal when needed, has `record` write the change (made
    // already) to the journal's writer and writes it out.
    template <class Record>
    void Journal(Record&& record);

    // How the file stood when it was last read or written by us.
    std::optional<FileStamp> m_stamp;
    // Set while the file gave the bytes whole when it was last read or
    // written: its hash, for the journal.
    std::unique_ptr<FileHash> m_fileHash;
    RecoveryJournal m_journal;
    // Of a large document: the ranges whose base bytes its journal holds,
    // start to end.
    std::map<std::int64_t, std::int64_t> m_baseKept;
    // The rollback record of the last save in place, once one succeeded.
    std::string m_rollbackPath;

    QString m_strPathName;
    QString m_strTitle;
    ContentState m_content;
    std::uint64_t m_nSavedContent = 0;
    bool m_bLoadCancelled = false;
    bool m_bShortReported = false;
    std::vector<CCalvoraView*> m_views;
};

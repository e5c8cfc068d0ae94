// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/CCalvoraDoc.h"

#include "app/CCalvoraApp.h"
#include "app/CommandTable.h"
#include "doc/BackupName.h"
#include "doc/InPlaceSave.h"
#include "doc/JournalFormat.h"
#include "doc/LargeReplay.h"
#include "doc/LoadWait.h"
#include "platform/JournalFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/FileSource.h"
#include "platform/ParallelRead.h"
#include "platform/WholeFile.h"
#include "view/CCalvoraView.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens, saves, closes and recovers one document, whose bytes lie in m_hData with their count in
// m_lSize. A file of up to 2147483647 bytes is loaded into memory; a larger one, or a block
// device, is read where it lies, and SaveLarge writes such documents. m_stamp remembers the file
// as last read or written, so that a save can notice a change on disk. The Journal methods record
// edits as they are made; a finished save discards that journal, and OnRecoverDocument replays one
// that was left behind.
const MessageEntry<CCalvoraDoc> kMessageMap[] = {
    OnCommand(ID_FILE_SAVE, &CCalvoraDoc::OnFileSave, &CCalvoraDoc::OnUpdateFileSave),
    OnCommand(ID_FILE_SAVE_AS, &CCalvoraDoc::OnFileSaveAs),
    OnCommand(ID_FILE_CLOSE, &CCalvoraDoc::OnFileClose),
};

void ReportFileError(const QString& text)
{
    ShowMessageBox({nullptr, text, QString::fromLatin1(CCalvoraApp::kTitle), MbButtons::Ok, MbIcon::Exclamation});
}

void ReportOwnError(const QString& text, MbIcon icon)
{
    ShowMessageBox({nullptr, text, QStringLiteral("Error"), MbButtons::Ok, icon});
}

// Qt keeps override cursors on a stack, so each one set needs one restore. The destructor gives it
// on every way out of the scope.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Counts up for the life of the process: the first name is calvora1. Recovered documents draw from
// the same count, so no number is given twice.
int g_untitledCount = 0;

} // namespace

CCalvoraDoc::CCalvoraDoc() = default;

CCalvoraDoc::~CCalvoraDoc()
{
    // Marked done by the save that wrote it; one it could not mark is never
    // kept here, and stays for recovery.
    if (!m_rollbackPath.empty())
        unlink(m_rollbackPath.c_str());
}

bool CCalvoraDoc::OnCmdMsg(int id, CCmdUI* ui)
{
    return DispatchCommand<CCalvoraDoc>(*this, kMessageMap, id, ui);
}

QString CCalvoraDoc::NextUntitledName() { return QStringLiteral("calvora%1").arg(++g_untitledCount); }

bool CCalvoraDoc::OnNewDocument()
{
    m_hData = ByteStore();
    m_lSize = 0;
    SetTitle(NextUntitledName());
    SetModifiedFlag(false);
    return true;
}

// Reads in two stages: in parallel for a regular file of at least kParallelLoadFrom bytes, then in
// a plain loop that finds out whether the file is longer or shorter than stated. m_hData and
// m_lSize are assigned at the very end, so each earlier return leaves the document's bytes as they
// were. readError may be null and is filled for ReadError only.
CCalvoraDoc::LoadResult CCalvoraDoc::SerializeLoad(QIODevice& file, qint64 length, const QString& shownName,
                                                   QString* readError)
{
    constexpr qint64 kLimit = std::numeric_limits<std::int32_t>::max();
    if (length > kLimit)
        return LoadResult::TooLarge;
    // The file goes in after room for insertions in front of it, where the caret starts.
    const std::int32_t stated = static_cast<std::int32_t>(std::max<qint64>(length, 0));
    std::int32_t room = ByteStore::RoomInFront(stated);
    auto block = MovableBlock::Alloc(room + stated, stated);
    if (!block) {
        ReportOwnError(QStringLiteral("Insufficient memory, cannot load!"), MbIcon::Stop);
        return LoadResult::NoMemory;
    }
    const auto fail = [&](const QString& why) {
        if (readError)
            *readError = why;
        return LoadResult::ReadError;
    };
    qint64 done = 0;
    auto* regular = qobject_cast<QFile*>(&file);
    if (regular && regular->handle() >= 0 && length >= kParallelLoadFrom) {
        MovableBlock::Lock lock(*block);
        ParallelRead read(regular->handle(), lock.Bytes().subspan(static_cast<std::size_t>(room)));
        const bool finished = WaitForLoad(read, shownName);
        const ParallelRead::Outcome outcome = read.Finish();
        if (!finished || outcome.cancelled)
            return LoadResult::Cancelled;
        if (outcome.error != 0)
            return fail(FileErrorText(outcome.error));
        done = outcome.length;
        // The parallel read works on the handle, not through QFile, so QFile's own position must
        // be set before the loop below reads on.
        if (!file.seek(done))
            return fail(file.errorString());
    }
    // The stated length is only a first guess: the file may have changed since,
    // and some files state none or a wrong one. The document is what is read.
    for (;;) {
        // The block is full, so one more byte is asked for: none means the end of the file, one
        // means it is longer than stated.
        if (done == block->Size() - room) {
            char probe;
            const qint64 got = file.read(&probe, 1);
            if (got < 0)
                return fail(file.errorString());
            if (got == 0)
                break;
            if (done == kLimit)
                return LoadResult::TooLarge;
            // Longer than it said: the room gives way rather than limit the bytes read.
            if (room > 0) {
                const auto bytes = MovableBlock::Lock(*block).Bytes();
                std::memmove(bytes.data(), bytes.data() + room, static_cast<std::size_t>(done));
                room = 0;
            }
            // Doubling keeps regrowing rare: a file that states 0 bytes but holds more gets 64
            // KiB, then 128 KiB, 256 KiB and so on up to the limit.
            const qint64 grown = std::min(kLimit, std::max<qint64>(done * 2, 64 * 1024));
            if (!block->Resize(static_cast<std::int32_t>(grown))) {
                ReportOwnError(QStringLiteral("Insufficient memory, cannot load!"), MbIcon::Stop);
                return LoadResult::NoMemory;
            }
            // The probe took this byte from the file, so it must be stored before reading goes on.
            // room is 0 by now.
            MovableBlock::Lock(*block).Bytes()[static_cast<std::size_t>(room + done++)] =
                static_cast<std::uint8_t>(probe);
            continue;
        }
        MovableBlock::Lock lock(*block);
        char* data = reinterpret_cast<char*>(lock.Bytes().data()) + room;
        const qint64 got = file.read(data + done, block->Size() - room - done);
        if (got < 0)
            return fail(file.errorString());
        if (got == 0)
            break;
        done += got;
    }
    // The file was shorter than stated, or the block was grown past its end. The excess must go,
    // because ByteStore takes the block from room to its end as the document.
    if (done != block->Size() - room
        && !block->Resize(room + static_cast<std::int32_t>(done), static_cast<std::int32_t>(done)))
        return LoadResult::NoMemory;
    m_hData = ByteStore(std::move(*block), room);
    m_lSize = static_cast<std::int32_t>(done);
    return LoadResult::Ok;
}

// The bytes stay in the file and ByteStore fetches them on demand. m_lSize is fixed at the size
// the file has now; CheckFileStillWhole and SaveLarge later compare the file with it.
bool CCalvoraDoc::OpenLarge(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const std::shared_ptr<const FileSource> source = FileSource::Open(QFile::encodeName(path).toStdString());
    if (!source) {
        ReportFileError(QStringLiteral("Cannot open %1.\n%2").arg(shown, FileErrorText(errno)));
        return false;
    }
    m_hData = ByteStore(source);
    m_lSize = m_hData.Size();
    // Writing to a device is not offered.
    if (source->IsBlockDevice())
        m_bReadOnly = true;
    m_stamp = source->Stamp();
    SetPathName(QFileInfo(path).absoluteFilePath());
    MarkSaved();
    return true;
}

// Path and stamp are set after the load has succeeded, so a failed one does not touch them.
// m_bLoadCancelled tells the caller that the user stopped the load, which shows no message here,
// from a failure that was reported.
bool CCalvoraDoc::OnOpenDocument(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    m_bLoadCancelled = false;
    // Too large to hold whole, or a device: read where it lies.
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) == 0
        && (S_ISBLK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_size > std::numeric_limits<std::int32_t>::max())))
        return OpenLarge(path);
    QFile file;
    FileStamp stamp;
    QString error;
    if (!OpenRegularFile(path, file, &stamp, &error)) {
        ReportFileError(QStringLiteral("Cannot open %1.\n%2").arg(shown, error));
        return false;
    }
    switch (SerializeLoad(file, stamp.size, shown, &error)) {
    case LoadResult::Ok:
        break;
    case LoadResult::Cancelled:
        m_bLoadCancelled = true;
        return false;
    case LoadResult::NoMemory:
        ReportFileError(QStringLiteral("Failed to open document."));
        return false;
    case LoadResult::TooLarge:
        // Grown past the limit while it was read.
        ReportFileError(QStringLiteral("Cannot open %1.\nThe file is 2 GB or larger; the editor holds files "
                                       "of up to 2147483647 bytes.").arg(shown));
        return false;
    case LoadResult::ReadError:
        ReportFileError(QStringLiteral("Cannot read %1.\n%2").arg(shown, error));
        return false;
    }
    // What was read is what the file held when it was opened; a later change
    // on disk makes Save ask first.
    m_stamp = stamp;
    SetPathName(QFileInfo(path).absoluteFilePath());
    // Another length means the file changed while it was read, and a hash of the file would then
    // not describe the bytes in m_hData.
    if (m_lSize == stamp.size)
        m_fileHash = std::make_unique<FileHash>(m_strPathName, stamp);
    MarkSaved();
    return true;
}

// Another path, a document without a stamp and a file that is gone all count as unchanged. Only a
// different stamp on the document's own file makes OnSaveDocument ask.
bool CCalvoraDoc::ChangedOnDisk(const QString& path) const
{
    if (path != m_strPathName || !m_stamp)
        return false;
    const auto now = StampOf(path);
    return now && *now != *m_stamp;
}

// The refusals come first, before anything is written. A large document then goes to SaveLarge;
// any other is written whole by WholeFileWriter, with Begin, Commit and a look at BackupOutcome in
// that order. The path is not stored here: DoSave calls SetPathName once this returns true. On
// false, MarkSaved has not run and the journal is kept.
bool CCalvoraDoc::OnSaveDocument(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (CCalvoraApp::NameCannotBeRepresented(path)) {
        ReportFileError(QStringLiteral("Cannot save %1.\nThe file name %1 cannot be represented.").arg(shown));
        return false;
    }
    if (ChangedOnDisk(path)
        && ShowMessageBox({nullptr,
                           QStringLiteral("%1 was changed on disk since it was opened.\n"
                                          "Do you want to overwrite it?").arg(shown),
                           QString::fromLatin1(CCalvoraApp::kTitle), MbButtons::YesNo, MbIcon::Exclamation})
               != MbResult::Yes)
        return false;
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable()) {
        ReportFileError(QStringLiteral("Cannot save %1.\nAccess denied.").arg(shown));
        return false;
    }
    // The backup keeps the file this save replaces, under the name of that file.
    std::optional<std::string> backup;
    // m_bBackupDone limits this to one backup for the document: later saves leave the copy of the
    // earlier file alone.
    const bool backupStep = AfxGetApp()->m_bBackup && !m_bBackupDone;
    if (m_hData.IsLarge())
        return SaveLarge(path, backupStep);
    if (backupStep)
        backup = BackupPathFor(path.toStdString());
    QString error;
    WholeFileWriter writer;
    if (!writer.Begin(path, {backup ? QString::fromStdString(*backup) : QString()}, &error)) {
        ReportFileError(QStringLiteral("Cannot save %1.\n%2").arg(shown, error));
        return false;
    }
    if (backupStep && !backup)
        m_bBackupDone = true;
    // Whole() may move the gap, and its span holds until the next Insert or Erase, so the document
    // must not be edited before Commit returns.
    const std::span<const std::uint8_t> bytes = m_hData.Whole();
    bool saved;
    {
        WaitCursor wait;
        saved = writer.Commit(bytes, &error);
    }
    if (writer.BackupOutcome() == WholeFileWriter::Backup::Failed)
        ReportOwnError(QStringLiteral("Cannot create backup file!"), MbIcon::Exclamation);
    // A save that did not replace the file leaves the old version on disk,
    // so the next one still owes its backup, whatever this one managed.
    if (saved && writer.BackupOutcome() != WholeFileWriter::Backup::NotReached)
        m_bBackupDone = true;
    if (!saved) {
        ReportFileError(QStringLiteral("Cannot save %1.\n%2").arg(shown, error));
        return false;
    }
    m_stamp = StampOf(path);
    m_fileHash.reset();
    if (m_stamp)
        m_fileHash = std::make_unique<FileHash>(path, *m_stamp);
    // The saved file is the new base: nothing is left unsaved.
    m_journal.Discard();
    MarkSaved();
    return true;
}

namespace {

// The rollback record of saves of the file open as fd, in the recovery
// folder: one name for each file, so that a left one is found before the next save.
std::optional<std::string> RollbackPathFor(int fd, QString& error)
{
    const std::optional<std::string> folder = RecoveryJournal::PrivateFolder(error);
    struct stat st {};
    if (!folder)
        return std::nullopt;
    if (fstat(fd, &st) != 0) {
        error = FileErrorText(errno);
        return std::nullopt;
    }
    char name[48];
    // Device and inode name the file whatever path led to it. A 64-bit number takes at most 16 hex
    // digits, so the text has at most 34 characters and its end mark, which fits in 48.
    std::snprintf(name, sizeof name, "/%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return *folder + name + kRollbackSuffix;
}

} // namespace

// Writes a large document in one of two ways. In place, the changed ranges go into the file it was
// opened from, guarded by a rollback record. Otherwise a complete new file is made from the source
// and the ranges, and the document reads from that one afterwards. Both ways end by clearing
// m_baseKept, discarding the journal and calling MarkSaved; each return of false comes before
// that, so the changes and their journal stay.
bool CCalvoraDoc::SaveLarge(const QString& path, bool backupStep)
{
    const QString shown = QDir::toNativeSeparators(path);
    const std::shared_ptr<const FileSource> source = m_hData.Source();
    std::vector<ChangedRange> ranges;
    // The spans point into the changed ranges of m_hData, so the document must not be edited while
    // ranges is in use.
    m_hData.ForEachChange([&](std::int64_t offset, std::span<const std::uint8_t> bytes) {
        ranges.push_back({offset, bytes});
    });
    const auto now = StampOf(path);
    // The file it was read from takes the changes in place; any other file
    // under that name (Save As, or one put there since) is written anew.
    const bool inPlace = now && now->device == source->Stamp().device && now->inode == source->Stamp().inode;
    // The ranges belong at their offsets in a file of m_lSize bytes. With 3000000000 bytes opened
    // and 2999999999 found now, the save stops before anything is written.
    if (inPlace && now->size != m_lSize) {
        ReportFileError(QStringLiteral("Cannot save %1.\nAnother program changed its size from %2 to %3 bytes.")
                            .arg(shown)
                            .arg(m_lSize)
                            .arg(now->size));
        return false;
    }
    const std::optional<std::string> backup = backupStep ? BackupPathFor(path.toStdString()) : std::nullopt;
    if (backupStep && !backup)
        m_bBackupDone = true;
    std::atomic<bool> cancel{false};
    BusyWait wait(QStringLiteral("Saving"));
    const CopyControl control{[&](std::int64_t done, std::int64_t total) {
                                  if (!wait.Step(done, total))
                                      cancel = true;
                              },
                              &cancel};
    QString error;
    // A cancelled save returns false without a message, since the user asked for it.
    const auto failed = [&](CopyStatus status) {
        if (status != CopyStatus::Cancelled)
            ReportFileError(QStringLiteral("Cannot save %1.\n%2").arg(shown, error));
        return false;
    };
    if (!inPlace) {
        // Save As, or a file that another program put in place of ours.
        WholeFileWriter writer;
        if (!writer.Begin(path, {backup ? QString::fromStdString(*backup) : QString()}, &error))
            return failed(CopyStatus::Failed);
        if (const CopyStatus status = writer.CommitLarge(source->Handle(), m_lSize, ranges, control, &error);
            status != CopyStatus::Done)
            return failed(status);
        if (writer.BackupOutcome() == WholeFileWriter::Backup::Failed)
            ReportOwnError(QStringLiteral("Cannot create backup file!"), MbIcon::Exclamation);
        // The new file holds every change: the document reads it from here on.
        std::shared_ptr<const FileSource> saved = FileSource::Open(QFile::encodeName(path).toStdString());
        if (!saved) {
            ReportFileError(QStringLiteral("Cannot open %1.\n%2").arg(shown, FileErrorText(errno)));
            return false;
        }
        // This drops the old changes and with them the bytes that ranges points to, so ranges must
        // not be read from here on.
        m_hData = ByteStore(saved);
        m_stamp = saved->Stamp();
        if (writer.BackupOutcome() != WholeFileWriter::Backup::NotReached)
            m_bBackupDone = true;
    } else {
        // The backup must be finished before the first changed byte goes into the file, since
        // writing in place destroys the old version.
        if (backup) {
            if (const CopyStatus status = WholeFileWriter::KeepLargeBackup(path, QString::fromStdString(*backup),
                                                                           control, &error);
                status != CopyStatus::Done)
                return failed(status);
            m_bBackupDone = true;
        }
        const QByteArray name = QFile::encodeName(path);
        const int fd = open(name.constData(), O_RDWR | O_CLOEXEC);
        // realpath follows symbolic links to the file itself and allocates its result, which is
        // freed below. A failed open leaves resolved null as well, so one test covers both errors.
        char* resolved = fd >= 0 ? realpath(name.constData(), nullptr) : nullptr;
        std::optional<std::string> rollback = resolved ? RollbackPathFor(fd, error) : std::nullopt;
        if (!resolved)
            error = FileErrorText(errno);
        bool saved = false;
        if (rollback) {
            saved = SaveRangesInPlace(fd, resolved, ranges, *rollback);
            // errno is read before free and close, which could change it.
            if (!saved)
                error = FileErrorText(errno);
        }
        std::free(resolved);
        if (fd >= 0)
            close(fd);
        // A record that a failed save left may be needed by recovery.
        m_rollbackPath = saved ? *rollback : std::string();
        if (!saved)
            return failed(CopyStatus::Failed);
        m_hData.ChangesSaved();
        m_stamp = StampOf(path);
    }
    // The base bytes noted here belong to the file as it was before this save; the next journal
    // has to collect them anew.
    m_baseKept.clear();
    m_journal.Discard();
    MarkSaved();
    return true;
}

// An empty path asks the user for a name. SetPathName runs after the save has succeeded, so a
// failed or cancelled Save As leaves the document under its old name.
bool CCalvoraDoc::DoSave(const QString& path)
{
    QString target = path;
    if (target.isEmpty()) {
        QFileDialog dialog(nullptr, QStringLiteral("Save As"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QStringLiteral("All files (*)"));
        if (!m_strPathName.isEmpty())
            dialog.selectFile(m_strPathName);
        else
            dialog.selectFile(m_strTitle);
        if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        target = dialog.selectedFiles().constFirst();
    }
    target = QFileInfo(target).absoluteFilePath();
    if (!OnSaveDocument(target))
        return false;
    SetPathName(target);
    return true;
}

bool CCalvoraDoc::DoFileSave()
{
    return DoSave(m_strPathName);
}

// True lets the caller go on and drop the document: it was unmodified, has been saved, or the user
// chose No. Cancel gives false, and so does a save that failed or was itself cancelled.
bool CCalvoraDoc::SaveModified()
{
    if (!IsModified())
        return true;
    const QString name = m_strPathName.isEmpty() ? m_strTitle : QDir::toNativeSeparators(m_strPathName);
    switch (ShowMessageBox({nullptr, QStringLiteral("Save changes to %1?").arg(name),
                            QString::fromLatin1(CCalvoraApp::kTitle), MbButtons::YesNoCancel,
                            MbIcon::Exclamation})) {
    // A read-only file is never written over: its changes can go to another name.
    case MbResult::Yes: return m_bReadOnly ? DoSave() : DoFileSave();
    case MbResult::No: return true;
    default: return false;
    }
}

void CCalvoraDoc::SetPathName(const QString& path)
{
    m_strPathName = path;
    SetTitle(QFileInfo(path).fileName());
    AfxGetApp()->AddToRecentFileList(path);
}

void CCalvoraDoc::SetTitle(const QString& title)
{
    m_strTitle = title;
    emit titleChanged();
}

void CCalvoraDoc::SetModifiedFlag(bool modified)
{
    if (modified)
        m_content.Changed();
    else
        MarkSaved();
}

// Notes which content state is the saved one instead of clearing a plain flag:
// JournalRecordApplied counts on undo being able to come back to it.
void CCalvoraDoc::MarkSaved() { m_nSavedContent = m_content.current; }

// The sender is passed over; with a null sender every view in the list is updated.
void CCalvoraDoc::UpdateAllViews(CCalvoraView* sender, long hint)
{
    for (CCalvoraView* view : m_views)
        if (view != sender)
            view->OnUpdate(sender, hint);
}

void CCalvoraDoc::BytesMoved(CCalvoraView* sender, std::int64_t offset, std::int64_t delta)
{
    for (CCalvoraView* view : m_views)
        if (view != sender)
            view->FollowBytesMoved(offset, delta);
}

void CCalvoraDoc::AddView(CCalvoraView* view) { m_views.push_back(view); }

void CCalvoraDoc::RemoveView(CCalvoraView* view) { std::erase(m_views, view); }

// Tells the user at most once that a large document's file was cut short. Either sign is enough: a
// read that met missing bytes, or a present size below m_lSize.
void CCalvoraDoc::CheckFileStillWhole()
{
    const auto& source = m_hData.Source();
    if (!source || m_bShortReported)
        return;
    const std::int64_t now = source->CurrentSize();
    if (!m_hData.Gone() && now >= m_lSize)
        return;
    // Set before the box opens, so a call that arrives while it is shown returns at once.
    m_bShortReported = true;
    ReportFileError(QStringLiteral("%1 was made shorter by another program: it now has %2 of its %3 bytes.\n"
                                   "The bytes past its new end are gone and show as zeros.")
                        .arg(QDir::toNativeSeparators(m_strPathName))
                        .arg(std::max<std::int64_t>(now, 0))
                        .arg(m_lSize));
}

void CCalvoraDoc::OnUpdateFileSave(CCmdUI* ui) { ui->Enable(IsModified() && !m_bReadOnly); }

void CCalvoraDoc::OnFileSave()
{
    // Tested here as well as in OnUpdateFileSave, so a command that arrives while the item is
    // disabled still writes nothing over a read-only file.
    if (!m_bReadOnly)
        DoFileSave();
}

void CCalvoraDoc::OnFileSaveAs() { DoSave(); }

void CCalvoraDoc::OnFileClose()
{
    if (!SaveModified())
        return;
    AfxGetApp()->CloseDocument(this);
}

// ---- the journal of unsaved changes

RecoveryJournal::Base CCalvoraDoc::JournalBase() const
{
    RecoveryJournal::Base base;
    base.untitled = m_strPathName.isEmpty();
    // OnRecoverDocument decodes the name the same way: UTF-8 for the title of an untitled
    // document, the file system's encoding for a path.
    base.name = (base.untitled ? m_strTitle.toUtf8() : QFile::encodeName(m_strPathName)).toStdString();
    if (m_stamp)
        base.stamp = *m_stamp;
    if (m_stamp)
        base.fileHash = m_fileHash.get();
    base.large = m_hData.IsLarge();
    return base;
}

// Puts each record through the same steps: Prepare with the present base, the caller's record if
// Prepare returns true, then Commit in either case. The edit must already be in m_hData, since the
// records of overwrites and of inserted bytes read the new bytes from there.
template <class Record>
void CCalvoraDoc::Journal(Record&& record)
{
    // A journal that starts anew holds no base bytes yet.
    if (!m_journal.Active())
        m_baseKept.clear();
    if (m_journal.Prepare(JournalBase(), m_hData))
        record(m_journal.Writer());
    m_journal.Commit(m_hData);
}

namespace {

// Adds [begin, end) to the disjoint ranges `kept`; whether any of it was new.
bool Cover(std::map<std::int64_t, std::int64_t>& kept, std::int64_t begin, std::int64_t end)
{
    // With [0, 10) and [20, 30) kept, adding [5, 20) begins at the first range, takes in both
    // because touching is enough, and leaves [0, 30). Adding [2, 8) instead finds it covered,
    // changes nothing and returns false.
    auto it = kept.upper_bound(begin);
    if (it != kept.begin() && std::prev(it)->second >= begin)
        --it;
    if (it != kept.end() && it->first <= begin && it->second >= end)
        return false;
    std::int64_t from = begin;
    std::int64_t to = end;
    while (it != kept.end() && it->first <= end) {
        from = std::min(from, it->first);
        to = std::max(to, it->second);
        it = kept.erase(it);
    }
    kept.emplace(from, to);
    return true;
}

} // namespace

// Records new bytes of a large document together with the file's old bytes wherever a piece is not
// yet covered by m_baseKept; for a covered piece, base stays empty. The old bytes are read from
// the file, because m_hData already shows the new ones.
void CCalvoraDoc::JournalLargeRun(JournalWriter& writer, std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> base;
    for (std::size_t done = 0; done < bytes.size();) {
        const auto piece = bytes.subspan(done, std::min(bytes.size() - done, JournalWriter::kMaxLargeOverwrite));
        const std::int64_t at = offset + static_cast<std::int64_t>(done);
        base.clear();
        // A piece that is only partly new has its base read in full. The file keeps its old bytes
        // until a save, so reading the covered part again gives the same ones.
        if (Cover(m_baseKept, at, at + static_cast<std::int64_t>(piece.size()))) {
            // What a file cut short no longer has reads as zeros, which recovery tells from the base.
            base.assign(piece.size(), 0);
            m_hData.Source()->ReadAt(at, base);
        }
        writer.OverwriteLarge(at, piece, base);
        done += piece.size();
    }
}

void CCalvoraDoc::JournalOverwrite(std::int64_t offset, std::int64_t count)
{
    Journal([&](JournalWriter& writer) {
        // A piece at a time, so the gap stays where it is.
        std::int64_t at = offset;
        m_hData.ForEachPiece(offset, count, [&](std::span<const std::uint8_t> piece) {
            if (m_hData.IsLarge())
                JournalLargeRun(writer, at, piece);
            else
                writer.Overwrite(static_cast<std::int32_t>(at), piece);
            at += static_cast<std::int64_t>(piece.size());
        });
    });
}

// With fill, the record needs one value and a count. Without it the inserted bytes are read from
// m_hData, so they must already be in place.
void CCalvoraDoc::JournalInsert(std::int32_t offset, std::int32_t count, std::optional<std::uint8_t> fill)
{
    Journal([&](JournalWriter& writer) {
        if (fill) {
            writer.InsertFill(offset, count, *fill);
            return;
        }
        std::int32_t at = offset;
        m_hData.ForEachPiece(offset, count, [&](std::span<const std::uint8_t> piece) {
            writer.Insert(at, piece);
            at += static_cast<std::int32_t>(piece.size());
        });
    });
}

void CCalvoraDoc::JournalDelete(std::int32_t offset, std::int32_t count)
{
    Journal([&](JournalWriter& writer) { writer.Delete(offset, count); });
}

// The new bytes are recorded as zeros: newCount of them take the place of the deleted ones.
// Content other than zeros needs a record of its own after this.
void CCalvoraDoc::JournalReplace(std::int32_t offset, std::int32_t count, std::int32_t newCount)
{
    Journal([&](JournalWriter& writer) {
        writer.Delete(offset, count);
        writer.InsertFill(offset, newCount, 0);
    });
}

// Writes the effect of an applied undo record as an ordinary edit. An UNDO_INSERT of 4 bytes at
// offset 10, for example, becomes a journal deletion of 4 bytes at 10.
void CCalvoraDoc::JournalRecordApplied(int kind, std::int64_t offset, std::int64_t length)
{
    // Only overwrites reach past 32 bits: a large document changes no length.
    const auto offset32 = static_cast<std::int32_t>(offset);
    const auto length32 = static_cast<std::int32_t>(length);
    switch (kind) {
    case UNDO_BYTE: JournalOverwrite(offset, 1); break;
    case UNDO_BLOCK: JournalOverwrite(offset, length); break;
    // Applying an insertion's record removes it; a deletion's puts its bytes back.
    case UNDO_INSERT: JournalDelete(offset32, length32); break;
    case UNDO_DELETE: JournalInsert(offset32, length32, std::nullopt); break;
    default: break;
    }
    // Back at the bytes last opened or saved: nothing is left to recover.
    if (!IsModified())
        m_journal.Discard();
}

// The most replacement offsets worth collecting: beyond this many, their records would take more
// room than a snapshot of the whole document. A large document gives 0, as its changed ranges are
// written instead.
std::size_t CCalvoraDoc::JournalReplacementsKept() const
{
    if (m_hData.IsLarge())
        return 0;
    return static_cast<std::size_t>(RecoveryJournal::SnapshotSize(m_lSize)) / JournalWriter::kReplaceEachPerOffset;
}

void CCalvoraDoc::JournalReplacements(std::span<const std::int32_t> starts, std::int64_t made,
                                      std::int32_t findLength, std::span<const std::uint8_t> replace)
{
    // Fewer starts than replacements made means that the list is incomplete, and replaying it
    // would miss some of them.
    const bool snapshot = static_cast<std::int64_t>(starts.size()) < made;
    Journal([&](JournalWriter& writer) {
        // Its changed ranges hold every replacement, and no offsets need keeping.
        if (m_hData.IsLarge()) {
            m_hData.ForEachChange([&](std::int64_t offset, std::span<const std::uint8_t> bytes) {
                JournalLargeRun(writer, offset, bytes);
            });
            return;
        }
        // Records of so many would only be followed by a snapshot: that alone.
        if (snapshot) {
            m_journal.Snapshot(m_hData.Whole());
            return;
        }
        if (!starts.empty())
            writer.ReplaceEach(starts, findLength, replace);
    });
}

// Loads a file's bytes into m_hData and m_lSize but sets neither path nor stamp: what it reads is
// a recovery snapshot, not the document's own file.
bool CCalvoraDoc::ReadWhole(const QString& path, FileStamp& stamp, QString& error)
{
    QFile file;
    if (!OpenRegularFile(path, file, &stamp, &error))
        return false;
    switch (SerializeLoad(file, stamp.size, {}, &error)) {
    case LoadResult::Ok: return true;
    case LoadResult::ReadError: break;
    default: error = QStringLiteral("It cannot be held in memory."); break;
    }
    return false;
}

// Finds the base bytes (a snapshot, the file on disk, or none for an untitled document without a
// snapshot), replays the journal over them, and then decides where the result goes. An untitled
// document, or one whose file is unchanged and not open elsewhere, goes on with the same journal.
// Any other becomes a new untitled document with a journal of its own. Each return of false comes
// before left is adopted or removed.
bool CCalvoraDoc::OnRecoverDocument(LeftJournal& left, bool pathOpen)
{
    const JournalHead& head = left.head;
    const QString name = head.untitled ? QString::fromUtf8(head.name) : QFile::decodeName(head.name.c_str());
    const QString shown = head.untitled ? name : QDir::toNativeSeparators(name);
    // The journal of a large document: overwrites of a file never read whole.
    if (!head.untitled && !head.snapshot && head.stamp.size > std::numeric_limits<std::int32_t>::max())
        return RecoverLarge(left, pathOpen);
    const QString cannot = QStringLiteral("Cannot recover the unsaved changes to %1.\n%2");
    QString error;
    // The file now, and whether it still is the base of the changes.
    std::optional<FileStamp> stamp;
    bool sameFile = false;
    std::optional<FileHash> fileHash;
    QFile base;
    if (head.snapshot) {
        FileStamp ignored;
        const QString snapshot = QFile::decodeName(left.SnapshotPath().c_str());
        if (!ReadWhole(snapshot, ignored, error) || m_lSize != head.snapshotSize
            || ContentHash(m_hData.Whole()) != head.snapshotHash) {
            ReportFileError(cannot.arg(shown, QStringLiteral("Their snapshot %1 cannot be read.")
                                                  .arg(QDir::toNativeSeparators(snapshot))));
            return false;
        }
        // The snapshot holds the bytes in full, so the file on disk decides only whether they may
        // go back under its name. stamp stays empty when there is no such file.
        if (!head.untitled && (stamp = StampOf(name)))
            sameFile = head.hash ? HashOfFile(name, *stamp) == head.hash : *stamp == head.stamp;
    } else if (!head.untitled) {
        // The file is not loaded whole: each of its runs is read into its place.
        FileStamp now;
        if (!OpenRegularFile(name, base, &now, &error)) {
            ReportFileError(cannot.arg(shown, error));
            return false;
        }
        if (now.size > std::numeric_limits<std::int32_t>::max()) {
            ReportFileError(cannot.arg(shown, QStringLiteral("The file is 2 GB or larger.")));
            return false;
        }
        stamp = now;
        // Read beside the replay. A file changed with its time stamp put back
        // is told by its bytes: the records apply to the bytes the hash names.
        if (head.hash)
            fileHash.emplace(name, now);
        else
            sameFile = now == head.stamp;
    }
    ReplayOutcome outcome;
    const JournalReplay replay =
        RecoveryJournal::Replay(left, base.isOpen() ? static_cast<std::int32_t>(stamp->size) : m_lSize, outcome);
    if (base.isOpen()) {
        // If Build fails without setting errno, the message below then speaks of a lack of memory.
        errno = ENOMEM;
        auto block = replay.Build([fd = base.handle()](std::int64_t from, std::span<std::uint8_t> to) {
            return ReadFully(fd, from, to);
        });
        if (!block) {
            ReportFileError(cannot.arg(shown, FileErrorText(errno)));
            return false;
        }
        m_hData = ByteStore(std::move(*block), 0);
        m_lSize = static_cast<std::int32_t>(replay.Size());
        if (fileHash)
            sameFile = fileHash->Value() == head.hash;
    } else if (!replay.Materialize({m_hData, m_lSize})) {
        ReportOwnError(QStringLiteral("Insufficient memory, cannot load!"), MbIcon::Stop);
        return false;
    }
    SetModifiedFlag(true);
    if (head.untitled || (sameFile && !pathOpen)) {
        if (head.untitled) {
            SetTitle(NextUntitledName());
        } else {
            m_stamp = stamp;
            SetPathName(name);
        }
        m_journal.Adopt(std::move(left), outcome.validEnd);
    } else {
        // Nothing goes over the file: the bytes become a document of their
        // own, whose journal starts on them.
        SetTitle(NextUntitledName());
        m_journal.BeginOnSnapshot(JournalBase(), m_hData.Whole());
        // The old journal goes only once the new one is active, so the changes always have one of
        // the two on disk.
        if (m_journal.Active())
            left.Remove();
        // Never two documents of one path.
        const QString why = sameFile ? QStringLiteral("it is already open, with other recovered changes.")
                            : !stamp ? QStringLiteral("it no longer exists.")
                                     : QStringLiteral("it was changed on disk after they were made.");
        // A snapshot or an unchanged file gives back the exact bytes. Records laid over a changed
        // file can mix two versions, and the second text warns of that.
        const QString where = head.snapshot || sameFile
                                  ? QStringLiteral("The recovered bytes are in the new document %1.")
                                            : QStringLiteral("The new document %1 holds them laid over the file as "
                                                             "it is now,\nwhich may not be what you had.");
        ReportFileError(QStringLiteral("The unsaved changes to %1 were not applied to it:\n%2\n%3")
                            .arg(shown, why, where.arg(m_strTitle)));
    }
    if (outcome.damaged)
        ReportFileError(QStringLiteral("Part of the journal of the unsaved changes to %1 is damaged:\n"
                                       "only the changes made before it were recovered.").arg(shown));
    return true;
}

// Works out the changed ranges first, then tests whether the file still is their base, and only
// then opens the document on it and lays the ranges over it. Every refusal goes through cannot
// before m_hData is touched, and left is not adopted, so its journal remains.
bool CCalvoraDoc::RecoverLarge(LeftJournal& left, bool pathOpen)
{
    const JournalHead& head = left.head;
    const QString name = QFile::decodeName(head.name.c_str());
    const QString shown = QDir::toNativeSeparators(name);
    // Its bytes are the file's with the changes over them: without the file
    // as it was there is nothing to lay them over, so the journal stays for
    // a later start (No deletes it).
    const auto cannot = [&](const QString& why) {
        ReportFileError(QStringLiteral("Cannot recover the unsaved changes to %1.\n%2\n"
                                       "Their journal %3 is kept.")
                            .arg(shown, why, QDir::toNativeSeparators(QFile::decodeName(left.file->Path().c_str()))));
        return false;
    };
    if (pathOpen)
        return cannot(QStringLiteral("It is already open, with other recovered changes."));
    const std::shared_ptr<const FileSource> source = FileSource::Open(head.name);
    if (!source)
        return cannot(errno == ENOENT ? QStringLiteral("It no longer exists.") : FileErrorText(errno));
    std::size_t applied = 0;
    bool damaged = false;
    const LargeReplay replay =
        ReplayLargeRecords(std::span(left.bytes).subspan(left.headLength), source->Size(), applied, damaged);
    FileStamp now = source->Stamp();
    // Putting the old bytes back wrote the file, and so gave it a time stamp of its own.
    if (left.rolledBack)
        now.mtimeNs = head.stamp.mtimeNs;
    const bool same = replay.BaseUnchanged(head.stamp, now, [&](std::int64_t from, std::span<std::uint8_t> to) {
        return source->ReadAt(from, to) == static_cast<std::int64_t>(to.size());
    });
    if (!same)
        return cannot(QStringLiteral("It was changed on disk after they were made, and a file of 2 GB or more "
                                     "cannot become a new document."));
    m_hData = ByteStore(source);
    m_lSize = m_hData.Size();
    for (const ChangedRange& range : replay.Ranges()) {
        m_hData.Overwrite(range.offset, range.bytes);
        // The adopted journal already holds the base bytes of these ranges, so later edits inside
        // them need not store them again.
        m_baseKept.emplace(range.offset, range.offset + static_cast<std::int64_t>(range.bytes.size()));
    }
    m_stamp = source->Stamp();
    SetPathName(name);
    SetModifiedFlag(true);
    const std::size_t validEnd = left.headLength + applied;
    // Copied out first, because Adopt takes left by move.
    const bool damagedTail = left.damagedTail;
    m_journal.Adopt(std::move(left), validEnd);
    if (damaged || damagedTail)
        ReportFileError(QStringLiteral("Part of the journal of the unsaved changes to %1 is damaged:\n"
                                       "only the changes made before it were recovered.").arg(shown));
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ChangedRange.h"
#include "platform/FileStamp.h"
#include "platform/LargeCopy.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

class QFile;
class TemporaryRecord;

// The stamp of the file at path, or nullopt when there is none.
std::optional<FileStamp> StampOf(const QString& path);

// Opens a regular file for reading into `file`, never blocking on a FIFO or a
// device. On failure `error` gives the real reason in the user's words.
bool OpenRegularFile(const QString& path, QFile& file, FileStamp* stamp, QString* error);

// The user's words for an errno value met while opening or saving a file.
QString FileErrorText(int error);

// Writes a whole file so that a failure at any point leaves the old file whole.
// Begin creates the target's temporary file, or opens the file itself for
// writing in place when the new file could not keep its links or its owner and
// group; nothing on disk changes before it succeeds but the removal of the
// temporaries that killed saves left in that folder, known by the records
// each save keeps of its temporaries in the user's state folder. A target that exists and
// is not a regular file (a device, a FIFO, a folder) is refused. Commit writes,
// flushes and puts the file in place. A writer that is not committed removes
// its temporary file.
class WholeFileWriter {
public:
    struct Options {
        // Where the file as it stood on disk goes at commit, replacing whatever
        // holds that name (a link is replaced, never followed), with no set-id
        // bit and no capabilities; empty for none.
        QString backupPath;
        // Always put the new file in place by rename, even where that cannot
        // keep the old file's other links or its owner: for a writer that
        // fills the temporary file by name.
        bool replaceOnly = false;
    };
    enum class Backup { NotReached, Made, Failed };

    WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;
    ~WholeFileWriter();

    // A symbolic link at path is saved through to its target.
    bool Begin(const QString& path, const Options& options, QString* error);
    bool Commit(std::span<const std::uint8_t> bytes, QString* error);
    // Commit for a large document saved under another name: the new file
    // holds the `size` bytes of the open file `source` with the ranges over
    // them, the unchanged bytes copied in the kernel (reflinked where the file
    // system can, holes kept), the ranges written from memory. Anything but
    // Done leaves the old file as it was and says why in `error`; written in
    // place, the backup comes first and a backup without room or cancelled
    // stops the save before any old byte is overwritten.
    // REQUIRES: ranges in order, disjoint, inside size; the target is not `source`.
    CopyStatus CommitLarge(int source, std::int64_t size, std::span<const ChangedRange> ranges,
                           const CopyControl& control, QString* error);
    // The backup of a large file about to be saved in place, made before any
    // of it is overwritten: the file at path kept under backupPath as at
    // commit, by a reflink clone where the file system can make one, else by
    // a copy. A backup name that leads to the file itself makes none, which
    // counts as done. NoRoom, Cancelled and Failed say why in `error`.
    static CopyStatus KeepLargeBackup(const QString& path, const QString& backupPath, const CopyControl& control,
                                      QString* error);
    // How the backup step went: not reached when the save failed before it,
    // made also when the save replaces no file and so backs up nothing.
    Backup BackupOutcome() const { return m_backupOutcome; }
    // The temporary file Commit puts in place; empty when writing in place.
    // Whoever fills it by name commits with no bytes.
    QString TempPath() const;

private:
    // The file the save replaces, as it stood at Begin.
    struct OldFile {
        std::uint64_t device;
        std::uint64_t inode;
        unsigned uid;
        unsigned gid;
        unsigned mode;
    };

    bool Fail(QString* error, int code);
    bool NamesOldFile(const std::string& name) const;
    bool OpenInPlace(QString* error);
    // Gives fd the old file's owner and group; true also where it has them already.
    bool GiveOldOwner(int fd) const;
    bool KeepOldFile(const CopyControl& control);
    // Sets m_copyStatus.
    std::string CopyOldFileInto(const std::string& folder, TemporaryRecord& record, const CopyControl& control);
    void BackUp(const CopyControl& control);
    // The written file flushed and given its name and mode.
    bool PutInPlace(QString* error);
    void Discard();

    std::string m_target;
    std::string m_temp;    // empty when writing in place
    std::unique_ptr<TemporaryRecord> m_tempRecord;
    std::string m_backup;  // empty for no backup
    std::optional<OldFile> m_old;
    Backup m_backupOutcome = Backup::NotReached;
    CopyStatus m_copyStatus = CopyStatus::Done;  // of the last copy of the old file
    int m_fd = -1;
    int m_held = -1;  // keeps the temporary locked after m_fd is closed
};

// Test seam: the next `count` commits fail as a full disk would: half-way
// through a temporary file, before any byte of a file written in place.
void FailNextWholeFileWrites(int count);

// Test seam: the next `count` reservations of room for a file written in
// place meet a full disk, after the bytes past its old end were written
// where the file system cannot preallocate.
void FailNextRoomReservations(int count);

// Test seam: while on, fallocate answers EOPNOTSUPP and fchown and fchmod
// answer ENOSYS, as on a FAT file system through FUSE.
void SimulateBareFileSystem(bool on);

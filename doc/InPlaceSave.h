// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Saving a large document by writing only its changed ranges into the file,
// so that a crash at any moment leaves the file, after recovery, either
// wholly old or wholly new. Before the first range is overwritten the old
// bytes of every range go to a rollback record, flushed; the record is
// removed once the new bytes are on disk. A record found later means the
// save did not finish: recovery puts the old bytes back.

#include "platform/ChangedRange.h"

#include <functional>
#include <span>
#include <string>

// Writes the ranges into the open file fd (O_RDWR), which path names for
// recovery (absolute, links resolved), in place, with the rollback record at rollbackPath (in a folder of the user's own) for as
// long as the file may hold a mix. False with errno set when a step failed:
// before the first range is written the file is untouched; after it the
// old bytes are put back before returning, and where even that fails the
// record stays for recovery. The file keeps its size.
// REQUIRES: ranges in order of offset, disjoint, inside the file; a record
// left at rollbackPath by an unfinished save taken up by RecoverRollback.
bool SaveRangesInPlace(int fd, const std::string& path, std::span<const ChangedRange> ranges,
                       const std::string& rollbackPath);

enum class RollbackStatus {
    Nothing,     // no record, one marked done, or one cut short by the crash: the
                 // file is whole, old or new
    Completed,   // every range held its new bytes: the file is the new one
    RolledBack,  // the old bytes are back, the file as it was before the save
    OtherFile,   // the path no longer names the file the record was made for (another
                 // inode, device or size): left as it is
    Failed,      // the old bytes could not be put back (errno); the record stays
};
struct RollbackReport {
    RollbackStatus status = RollbackStatus::Nothing;
    std::string path;  // the file the record names, when it could be read
};

// Takes up the rollback record at rollbackPath that an unfinished save left.
// Every outcome but Failed removes the record.
// REQUIRES: no save of that file is running.
RollbackReport RecoverRollback(const std::string& rollbackPath);

// The name ending of rollback records, to tell them in the recovery folder.
inline constexpr char kRollbackSuffix[] = ".rollback";

// Test seam: called at each step of SaveRangesInPlace, so that a test can
// kill the saving process there.
enum class SaveStep {
    Begin,
    RecordHalfWritten,
    RecordFlushed,
    FirstRangeWritten,
    RangesWritten,
    FileFlushed,
    RecordMarked,
};
void SetSaveStepHook(std::function<void(SaveStep)> hook);

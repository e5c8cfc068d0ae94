// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Copies of files too large to pass through memory: in the kernel, by
// reflink where the file system shares blocks, holes kept as holes.

#include <atomic>
#include <cstdint>
#include <functional>

// How a long copy shows its progress and learns that it is to stop.
struct CopyControl {
    // Called between pieces with the bytes done so far of `total`; may be empty.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    const std::atomic<bool>* cancel = nullptr;
};

enum class CopyStatus {
    Done,
    Cancelled,
    NoRoom,  // the disk has no room for the copy, found before it began or by ENOSPC
    Failed,  // errno says why
};

// Counts the bytes of one copy made of several pieces against its total.
class CopyProgress {
public:
    CopyProgress(const CopyControl& control, std::int64_t total) : m_control(control), m_total(total) {}
    // Adds bytes done and reports them; false once the copy is to stop.
    bool Advance(std::int64_t bytes);
    bool Cancelled() const { return m_control.cancel && m_control.cancel->load(); }

private:
    const CopyControl& m_control;
    std::int64_t m_total;
    std::int64_t m_done = 0;
};

enum class CopyHoles {
    Skip,     // `to` reads as zeros there already (grown by ftruncate) and keeps them as holes
    AsZeros,  // written as zeros, over what `to` holds there
};
// Copies the bytes of `from` in [offset, offset + length) to the same place in `to`.
CopyStatus CopyFileRange(int from, int to, std::int64_t offset, std::int64_t length, CopyProgress& progress,
                         CopyHoles holes = CopyHoles::Skip);

// Makes `to`, open for writing and empty, a copy of the whole of `from`:
// a reflink clone (FICLONE) where the file system can make one, else a copy
// of its data, after checking that the disk of `to` has room for what
// `from` takes on its own. A copy cut short is left to the caller to remove.
CopyStatus CopyWholeFile(int from, int to, const CopyControl& control = {});

// Test seam: while on, FICLONE is refused and the disk of every copy
// reported as having no room left.
void SimulateFullDisk(bool on);

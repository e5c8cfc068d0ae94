// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ChangedRange.h"
#include "doc/JournalFormat.h"
#include "platform/FileStamp.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

// A journal's records laid over a large document, which is its file with
// overwrites: the changed ranges they leave, and the base's bytes that the
// records kept of what they overwrote first, to tell whether the file is
// still the base without reading it whole. The records' bytes must outlive
// the replay.
class LargeReplay {
public:
    explicit LargeReplay(std::int64_t fileSize) : m_size(fileSize) {}

    // False, with nothing changed, for a record that is no overwrite or
    // reaches past the file's end.
    bool Apply(const JournalRecord& record);

    // The changed ranges in order of offset, disjoint and never adjoining.
    std::vector<ChangedRange> Ranges() const;

    // Whether the file now, stamped `now` and read through `read`, is still
    // the base the journal names by `journaled`: the same inode, size and
    // time stamp, and under every change the base's bytes the records kept.
    using FileReader = std::function<bool(std::int64_t from, std::span<std::uint8_t> to)>;
    bool BaseUnchanged(const FileStamp& journaled, const FileStamp& now, const FileReader& read) const;

private:
    std::int64_t m_size;
    std::map<std::int64_t, std::vector<std::uint8_t>> m_ranges;
    std::vector<ChangedRange> m_base;
};

// The records read in turn and laid over a file of fileSize bytes, up to
// the first that is damaged or does not fit; `applied` and `damaged` as
// ReplayRecords gives them.
LargeReplay ReplayLargeRecords(std::span<const std::uint8_t> records, std::int64_t fileSize, std::size_t& applied,
                               bool& damaged);

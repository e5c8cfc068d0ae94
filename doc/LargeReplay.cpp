// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/LargeReplay.h"

#include "doc/JournalReplay.h"

#include <algorithm>

// Lays overwrites over a file whose size never changes, keeping the new bytes in a map from each
// range's start. Apply merges a record with the ranges it touches, so they stay disjoint with a
// gap between them, and Ranges hands them out in that order. The base bytes that came with the
// records are kept apart, for BaseUnchanged to compare with the file. ReplayLargeRecords drives it
// through the same ApplyRecords loop as the smaller documents' replay.
bool LargeReplay::Apply(const JournalRecord& record)
{
    if (record.type != RecordType::OverwriteLarge && record.type != RecordType::Overwrite)
        return false;
    const std::int64_t begin = record.offset;
    const std::int64_t end = begin + record.count;
    if (end > m_size)
        return false;
    if (record.count == 0)
        return true;
    if (!record.base.empty())
        m_base.push_back({begin, record.base});

    // The ranges that overlap or adjoin the new one become one with it.
    auto first = m_ranges.upper_bound(begin);
    // upper_bound finds the first range that starts after begin, so only the one before it can
    // reach begin. A range of 20 bytes at 100 adjoins a record at 120 and is joined.
    if (first != m_ranges.begin()) {
        const auto before = std::prev(first);
        if (before->first + static_cast<std::int64_t>(before->second.size()) >= begin)
            first = before;
    }
    auto last = first;
    std::int64_t from = begin;
    std::int64_t to = end;
    // With ranges 100 to 120 and 130 to 140, a record from 120 to 130 takes in both and gives 40
    // bytes from 100.
    for (; last != m_ranges.end() && last->first <= end; ++last) {
        from = std::min(from, last->first);
        to = std::max(to, last->first + static_cast<std::int64_t>(last->second.size()));
    }
    std::vector<std::uint8_t> merged(static_cast<std::size_t>(to - from));
    for (auto it = first; it != last; ++it)
        std::copy(it->second.begin(), it->second.end(), merged.begin() + (it->first - from));
    // Copied after the old ranges, so that the newer bytes win where they overlap.
    std::copy(record.bytes.begin(), record.bytes.end(), merged.begin() + (begin - from));
    // The old ranges go first: emplace would leave an existing one that starts at from as it was.
    m_ranges.erase(first, last);
    m_ranges.emplace(from, std::move(merged));
    return true;
}

std::vector<ChangedRange> LargeReplay::Ranges() const
{
    std::vector<ChangedRange> ranges;
    ranges.reserve(m_ranges.size());
    for (const auto& [offset, bytes] : m_ranges)
        ranges.push_back({offset, bytes});
    return ranges;
}

bool LargeReplay::BaseUnchanged(const FileStamp& journaled, const FileStamp& now, const FileReader& read) const
{
    // A different stamp settles it without reading the file.
    if (!(journaled == now))
        return false;
    std::vector<std::uint8_t> file;
    for (const ChangedRange& base : m_base) {
        file.resize(base.bytes.size());
        if (!read(base.offset, file) || !std::equal(file.begin(), file.end(), base.bytes.begin()))
            return false;
    }
    return true;
}

LargeReplay ReplayLargeRecords(std::span<const std::uint8_t> records, std::int64_t fileSize, std::size_t& applied,
                               bool& damaged)
{
    LargeReplay replay(fileSize);
    ApplyRecords(replay, records, applied, damaged);
    return replay;
}

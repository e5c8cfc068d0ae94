// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "doc/JournalFormat.h"
#include "doc/UndoHistory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// A journal's records laid over its base as a table of pieces (runs of the
// base, of the records' bytes, of one repeated byte), then made into the
// document's bytes in one pass. So a replay costs little more than a load
// however many insertions and deletions it holds, where applying them one
// by one would move the whole document each time.
// The records' bytes must outlive the replay.
class JournalReplay {
public:
    explicit JournalReplay(std::int32_t baseSize);

    // False, with nothing changed, when the record does not fit the bytes
    // as they are by then (a journal that cannot be trusted beyond it).
    bool Apply(const JournalRecord& record);
    std::int64_t Size() const { return m_size; }

    // Turns the base's bytes in buffer into the replayed ones, in place.
    // False, with the base unchanged, when the block cannot grow.
    // REQUIRES: buffer holds the base (baseSize bytes).
    bool Materialize(ByteBuffer buffer) const;
    // Makes the replayed bytes in a new block, reading each run of the base
    // straight into its place: `readBase` fills `to` with the base's bytes
    // from `from`, from a few threads at once. Nullopt when there is no
    // memory or a read fails.
    using BaseReader = std::function<bool(std::int64_t from, std::span<std::uint8_t> to)>;
    std::optional<MovableBlock> Build(const BaseReader& readBase) const;

private:
    struct Piece {
        enum Kind : std::uint8_t { Base, Bytes, Fill };
        Kind kind = Base;
        std::uint8_t fill = 0;
        std::int64_t length = 0;
        std::int64_t from = 0;                  // Base: where it lies in the base
        const std::uint8_t* bytes = nullptr;    // Bytes
        Piece Part(std::int64_t skip, std::int64_t length) const;
    };
    struct Chunk {
        std::vector<Piece> pieces;
        std::int64_t length = 0;
    };
    struct Pos {
        std::size_t chunk;
        std::size_t piece;
    };

    // The place of the first piece starting at offset, a piece split there when needed.
    Pos Split(std::int64_t offset);
    void Erase(std::int64_t offset, std::int64_t count);
    void Insert(std::int64_t offset, const Piece& piece);

    // The lengths of the chunks as a Fenwick tree, to find an offset's chunk.
    void Rebuild();
    void Grow(std::size_t chunk, std::int64_t delta);

    std::vector<Chunk> m_chunks;
    std::vector<std::int64_t> m_tree;
    std::int64_t m_size = 0;
};

// The records read in turn and laid over a base of baseSize bytes, up to the
// first that is damaged or does not fit. `applied`: the length of the records
// applied, where the journal can be cut and carried on; `damaged`: a record
// stopped it, where a torn tail does not.
JournalReplay ReplayRecords(std::span<const std::uint8_t> records, std::int32_t baseSize, std::size_t& applied,
                            bool& damaged);

// Applies the records to `replay` in turn, up to the first that is damaged
// or that its Apply refuses; `applied` and `damaged` as ReplayRecords gives them.
template <class Replay>
void ApplyRecords(Replay& replay, std::span<const std::uint8_t> records, std::size_t& applied, bool& damaged)
{
    JournalReader reader(records);
    JournalRecord record;
    applied = 0;
    JournalReader::Status status;
    while ((status = reader.Next(record)) == JournalReader::Status::Record) {
        if (!replay.Apply(record)) {
            status = JournalReader::Status::Corrupt;
            break;
        }
        applied = reader.Consumed();
    }
    damaged = status == JournalReader::Status::Corrupt;
}

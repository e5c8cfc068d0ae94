#pragma once

#include <QString>

#include <cstdint>
#include <span>

// Writes a whole file through a temporary file in the target's folder that is
// renamed over the target only once every byte is written, so a failed write
// leaves the old file whole. On failure `error` says why.
bool WriteWholeFile(const QString& path, std::span<const std::uint8_t> bytes, QString* error);

// Test seam: the next `count` writes fail half-way through, as a full disk would.
void FailNextWholeFileWrites(int count);

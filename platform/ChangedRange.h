// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

// Bytes of a large document that differ from its file, from offset on.
struct ChangedRange {
    std::int64_t offset = 0;
    std::span<const std::uint8_t> bytes;
};

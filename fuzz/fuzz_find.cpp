// SPDX-License-Identifier: GPL-3.0-or-later
// FindPattern against a plain scan, on arbitrary data, patterns, starts and directions.
#include "FuzzCheck.h"

#include "search/FindPattern.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Only 'a' to 'z' change, to upper case by subtracting 32 (97 gives 65). Bytes from 0x80 up
// compare exactly even when case is ignored.
std::uint8_t Fold(std::uint8_t b, int ignoreCase) { return ignoreCase && b >= 'a' && b <= 'z' ? b - 32 : b; }

// Does no bounds check of its own: q must be at least 0 and q + pattern.size() at most
// data.size(), which both loops in PlainFind keep to.
bool PlainMatch(const std::vector<std::uint8_t>& data, std::int64_t q, const std::vector<std::uint8_t>& pattern,
                int ignoreCase)
{
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (Fold(data[static_cast<std::size_t>(q) + i], ignoreCase) != Fold(pattern[i], ignoreCase))
            return false;
    return true;
}

std::int32_t PlainFind(const std::vector<std::uint8_t>& pattern, const std::vector<std::uint8_t>& data,
                       int direction, int ignoreCase, std::int32_t start)
{
    const std::int64_t n = static_cast<std::int64_t>(pattern.size());
    // Signed, so that a pattern longer than the data gives a negative last start and neither loop
    // runs. With 5 bytes of data and a pattern of 2, the last start is 3.
    const std::int64_t last = static_cast<std::int64_t>(data.size()) - n;
    if (n == 0)
        return -1;
    // The directions treat a start outside the data differently. Forward, a negative start counts
    // as 0 and one beyond the last start finds nothing; backward, a negative start finds nothing
    // and one beyond it is pulled back to it.
    if (direction == 0) {
        for (std::int64_t q = start < 0 ? 0 : start; q <= last; ++q)
            if (PlainMatch(data, q, pattern, ignoreCase))
                return static_cast<std::int32_t>(q);
    } else if (start >= 0) {
        for (std::int64_t q = start > last ? last : start; q >= 0; --q)
            if (PlainMatch(data, q, pattern, ignoreCase))
                return static_cast<std::int32_t>(q);
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider in(bytes, size);
    const int direction = in.ConsumeBool() ? 1 : 0;
    const int ignoreCase = in.ConsumeBool() ? 1 : 0;
    const bool fromData = in.ConsumeBool();
    const std::uint8_t flipCase = in.ConsumeIntegral<std::uint8_t>();
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 300);
    const std::size_t at = in.ConsumeIntegral<std::uint16_t>();
    const int startKind = in.ConsumeIntegralInRange(0, 2);
    const std::int32_t near = in.ConsumeIntegralInRange<std::int32_t>(-70, 70);
    const std::int32_t anyStart = in.ConsumeIntegral<std::int32_t>();
    std::vector<std::uint8_t> pattern = fromData ? std::vector<std::uint8_t>{} : in.ConsumeBytes<std::uint8_t>(n);
    // Exactly as long as the data, so a read past either end is caught.
    const std::vector<std::uint8_t> data = in.ConsumeRemainingBytes<std::uint8_t>();
    if (fromData && !data.empty()) {
        // A piece of the data itself, so there are matches to find, some in the other case.
        const std::size_t from = at % data.size();
        // The data offset, not the place in the pattern, picks the bit of flipCase: 0x01 flips
        // offsets 0, 8, 16 and so on. XOR with 0x20 swaps the case of a letter but turns other
        // bytes into different ones, so the piece need not match where it came from.
        for (std::size_t i = from; i < data.size() && pattern.size() < n; ++i)
            pattern.push_back(data[i] ^ ((flipCase >> (i % 8)) & 1 ? 0x20 : 0));
    }
    // Starts cluster around the data's ends, with the whole range now and then.
    const std::int32_t start = startKind == 0   ? anyStart
                               : startKind == 1 ? near
                                                : static_cast<std::int32_t>(data.size() - pattern.size()) + near;

    const std::int32_t found = FindPattern(pattern.data(), static_cast<std::int32_t>(pattern.size()), data.data(),
                                           static_cast<std::int32_t>(data.size()), direction, ignoreCase, start);
    FUZZ_CHECK(found == PlainFind(pattern, data, direction, ignoreCase, start));
    // The comparison above has already shown that the whole match lies inside the data, so MatchAt
    // can be given a pointer to it.
    if (found >= 0)
        FUZZ_CHECK(MatchAt(data.data() + found, pattern.data(), static_cast<std::int32_t>(pattern.size()), ignoreCase) ==
                   1);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// A "Binary Data" block from another program, and text pasted from anywhere.
#include "FuzzCheck.h"

#include "codec/Cp1252.h"
#include "doc/ClipboardData.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void CheckBinaryData(std::span<const std::uint8_t> block)
{
    const std::optional<std::span<const std::uint8_t>> bytes = BinaryDataBytes(block);
    std::uint64_t count = 0;
    if (block.size() >= 4)
        count = block[0] | block[1] << 8 | block[2] << 16 | std::uint64_t{block[3]} << 24;
    FUZZ_CHECK(bytes.has_value() == (block.size() >= 4 && count <= block.size() - 4));
    if (!bytes)
        return;
    FUZZ_CHECK(bytes->data() == block.data() + 4 && bytes->size() == count);

    // What we put on the clipboard reads back as these bytes, in the same layout.
    std::vector<std::uint8_t> out(4);
    out.insert(out.end(), bytes->begin(), bytes->end());
    FUZZ_CHECK(WriteBinaryDataCount(out));
    FUZZ_CHECK(out.size() == count + 4 && std::equal(out.begin(), out.end(), block.begin()));
    const auto again = BinaryDataBytes(out);
    FUZZ_CHECK(again && std::equal(again->begin(), again->end(), bytes->begin(), bytes->end()));
}

void CheckTextPaste(const std::uint8_t* data, std::size_t size)
{
    std::u32string text;
    for (std::size_t i = 0; i + 4 <= size; i += 4)
        text += static_cast<char32_t>(data[i] | data[i + 1] << 8 | data[i + 2] << 16 | std::uint32_t{data[i + 3]} << 24);
    const std::vector<std::uint8_t> bytes = TextPasteBytes(text);

    // One byte per character up to the first U+0000, then the one zero byte.
    const std::size_t end = std::min(text.find(U'\0'), text.size());
    FUZZ_CHECK(bytes.size() == end + 1 && bytes.back() == 0);
    for (std::size_t i = 0; i < end; ++i) {
        const std::optional<std::uint8_t> mapped = UnicodeToCp1252(text[i]);
        FUZZ_CHECK(bytes[i] != 0);
        FUZZ_CHECK(bytes[i] == mapped.value_or('?'));
        FUZZ_CHECK(!mapped || Cp1252ToUnicode(*mapped) == text[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckBinaryData({data, size});
    CheckTextPaste(data, size);
    return 0;
}

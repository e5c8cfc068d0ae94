// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The bytes at the caret read as numbers, characters and a time, and a typed
// value turned back into bytes. Texts are UTF-8.

enum class ByteOrder { Little, Big };

// In the order the panel lists them.
enum class ValueRow {
    Binary, Octal, Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64,
    Float32, Float64, Utf8, Utf16, UnixTime, Selection,
};
constexpr int kValueRowCount = static_cast<int>(ValueRow::Selection) + 1;
// The most bytes any row reads from the caret.
constexpr std::size_t kValueBytesNeeded = 8;

const char* RowName(ValueRow row);
// The number and character rows, which a typed value writes.
bool RowEditable(ValueRow row);

// What a row shows for bytes that run past the end of the document.
inline constexpr std::string_view kPastEnd = "\u2014";

struct SelectionSpan {
    std::int64_t start = 0;
    std::int64_t length = 0;
};

using ValueTexts = std::array<std::string, kValueRowCount>;

// Every row's text. `atCaret` holds the bytes from the caret on, at most
// kValueBytesNeeded of them (fewer near the end, none at or past it).
void DecodeRows(std::span<const std::uint8_t> atCaret, ByteOrder order, std::optional<SelectionSpan> selection,
                ValueTexts& texts);

// A typed value as the bytes its row writes, or the reason it cannot be.
struct ParsedValue {
    std::vector<std::uint8_t> bytes;
    std::string error;  // empty when bytes holds the value
};
// Integers are decimal, or hexadecimal after 0x, with an optional sign;
// Binary and Octal take digits of their base; floats take what C++ reads,
// and "nan(P)" writes the quiet NaN whose fraction below the quiet bit is P
// (decimal, or hexadecimal after 0x). A character row takes one character,
// or U+ and its hex code, alone or with that character after a blank.
// REQUIRES: RowEditable(row).
ParsedValue ParseRow(ValueRow row, std::string_view text, ByteOrder order);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

// The Windows-1252 code page: what glyph a byte of the character column shows,
// and which byte a typed character stores.

// The Unicode code point of byte b. The five bytes that code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value.
char16_t Cp1252ToUnicode(std::uint8_t b);

// The byte for a Unicode code point, or nullopt when the code page lacks it.
// Code points below 0x80 and 0xA0..0xFF map to themselves.
std::optional<std::uint8_t> UnicodeToCp1252(char32_t c);

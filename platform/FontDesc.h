// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

#include <optional>
#include <string>

// A font as the profile describes it: face, height in logical units (negative:
// the character height, positive: the cell height), weight (100..900),
// character set and pitch-and-family (low two bits: 1 fixed, 2 variable pitch;
// bits 4..7: the family).
struct FontDesc {
    std::string face;
    int height = -12;
    int weight = 400;
    int charSet = 0;
    int pitchAndFamily = 1;
};

// The nearest font the system has. A fixed-pitch request always yields a
// fixed-pitch face. nullopt only when the system has no usable font at all.
std::optional<QFont> CreateFontFrom(const FontDesc& desc);

// A font object for a font as the chooser returned it, its styles (italic)
// included. nullopt when the system cannot make it.
std::optional<QFont> CreateFontLike(const QFont& font);

// The profile's description of a font: its family name, its character height
// in pixels as a negative height, its weight, and pitch-and-family.
FontDesc DescribeFont(const QFont& font);

// Whether every character of the font advances by the same width.
bool IsFixedPitch(const QFont& font);

// Test seam: while set, every font creation fails.
void SetFontCreationFails(bool fails);

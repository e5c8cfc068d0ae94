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

// Whether every character of the font advances by the same width.
bool IsFixedPitch(const QFont& font);

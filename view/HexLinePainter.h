// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QRect>

#include <optional>
#include <string>

class QFont;
class QPainter;
class QPaintDevice;

// The cell grid a font gives on a device: lines lineHeight apart, cells
// charWidth wide, text on the baseline at ascent below the line's top.
struct LineMetrics {
    int charWidth = 1;
    int lineHeight = 1;
    int ascent = 0;
    // The font's own advance is exactly charWidth, so runs of cells may be drawn at once.
    bool exactAdvance = false;
};
LineMetrics LineMetricsFor(const QFont& font, QPaintDevice* device);

struct LineStyle {
    QColor text;
    std::optional<QColor> background;  // none: the cells are not filled
    QColor highlight;
    QColor highlightText;
};

// Bytes [first, last) of the line drawn highlighted.
struct ByteSpan {
    int first = 0;
    int last = 0;
};

// Draws a line made by FormatHexLine for bytesPerLine bytes at (0, y), `cells`
// of it (the whole line when -1), every cell at its own x = cell * charWidth
// whatever the font's pitch. The font is the painter's, without fallback to
// other fonts: a byte it has no glyph for shows its missing-glyph mark. What
// a cell draws stays inside it, and with a clip the drawing stays inside that.
void DrawHexLine(QPainter& painter, const std::string& line, int bytesPerLine, int cells, const LineMetrics& metrics,
                 int y, const LineStyle& style, std::optional<ByteSpan> highlight = {},
                 std::optional<QRect> clip = {});

// On a raster device lines are copied together from pictures of their cells,
// drawn once per font and colours. Off, every cell is drawn as a glyph: tests
// hold the two to the same pixels.
void DrawLinesFromCellPictures(bool on);

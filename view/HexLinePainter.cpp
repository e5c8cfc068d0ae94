#include "view/HexLinePainter.h"

#include "codec/Cp1252.h"
#include "platform/FontDesc.h"
#include "view/HexLine.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

QString ToDisplayText(const std::string& cells, int first, int count)
{
    QString text(count, QChar(' '));
    for (int i = 0; i < count; ++i)
        text[i] = QChar(Cp1252ToUnicode(static_cast<std::uint8_t>(cells[static_cast<std::size_t>(first + i)])));
    return text;
}

// The glyph of each cell value in one font, looked up once: drawing glyphs
// needs no text shaping, which is most of the cost of drawing text. 0 for a
// value the font has no glyph for, and for control characters, which text
// drawing shows in its own way: such a cell is drawn as text on its own.
struct CellGlyphs {
    QFont font;
    QRawFont raw;
    std::array<quint32, 256> index{};
};

const CellGlyphs& GlyphsFor(const QFont& font)
{
    static CellGlyphs glyphs;
    static bool made = false;
    if (!made || glyphs.font != font) {
        made = true;
        glyphs.font = font;
        glyphs.raw = QRawFont::fromFont(font);
        QString all;
        for (int b = 0; b < 256; ++b)
            all += QChar(Cp1252ToUnicode(static_cast<std::uint8_t>(b)));
        const QList<quint32> index = glyphs.raw.isValid() ? glyphs.raw.glyphIndexesForString(all) : QList<quint32>();
        for (int b = 0; b < 256; ++b) {
            const bool control = all[b].category() == QChar::Other_Control;
            glyphs.index[static_cast<std::size_t>(b)] = index.size() == 256 && !control ? index[b] : 0;
        }
    }
    return glyphs;
}

// Draws the cells as glyphs of the painter's font, each at its own x; blanks
// draw nothing. False, with nothing drawn, off a raster device (printers and
// files keep their text).
bool DrawCellGlyphs(QPainter& painter, const std::string& line, int first, int count, const LineMetrics& m, int y)
{
    if (painter.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const CellGlyphs& glyphs = GlyphsFor(painter.font());
    const int baseline = y + m.ascent;
    QList<quint32> index;
    QList<QPointF> positions;
    index.reserve(count);
    positions.reserve(count);
    for (int i = first; i < first + count; ++i) {
        const auto cell = static_cast<std::uint8_t>(line[static_cast<std::size_t>(i)]);
        if (cell == ' ')
            continue;
        if (const quint32 glyph = glyphs.index[cell]) {
            index.push_back(glyph);
            positions.push_back(QPointF(i * m.charWidth, 0));
        } else {
            painter.drawText(QPoint(i * m.charWidth, baseline), QString(QChar(Cp1252ToUnicode(cell))));
        }
    }
    if (index.isEmpty())
        return true;
    QGlyphRun run;
    run.setRawFont(glyphs.raw);
    run.setGlyphIndexes(index);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(0, baseline), run);
    return true;
}

void DrawCells(QPainter& painter, const std::string& line, int first, int count, const LineMetrics& m, int y)
{
    if (count <= 0 || DrawCellGlyphs(painter, line, first, count, m, y))
        return;
    const QString text = ToDisplayText(line, first, count);
    const int baseline = y + m.ascent;
    if (m.exactAdvance) {
        painter.drawText(QPoint(first * m.charWidth, baseline), text);
        return;
    }
    // Fractional or varying advances would drift off the cell grid: place every cell.
    for (int i = 0; i < count; ++i)
        painter.drawText(QPoint((first + i) * m.charWidth, baseline), QString(text[i]));
}

} // namespace

LineMetrics LineMetricsFor(const QFont& font, QPaintDevice* device)
{
    const QFontMetricsF metrics(font, device);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('0'));
    LineMetrics m;
    m.lineHeight = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    m.charWidth = std::max(1, static_cast<int>(std::lround(advance)));
    m.ascent = static_cast<int>(std::lround(metrics.ascent()));
    m.exactAdvance = std::abs(advance - m.charWidth) < 1.0 / 64 && IsFixedPitch(font);
    return m;
}

void DrawHexLine(QPainter& painter, const std::string& line, int bytesPerLine, int cells, const LineMetrics& m,
                 int y, const LineStyle& style, std::optional<ByteSpan> highlight, std::optional<QRect> clip)
{
    const int total = static_cast<int>(line.size());
    cells = cells < 0 ? total : std::min(cells, total);
    painter.save();
    if (clip)
        painter.setClipRect(*clip, Qt::IntersectClip);
    if (style.background)
        painter.fillRect(QRect(0, y, cells * m.charWidth, m.lineHeight), *style.background);
    painter.setPen(style.text);

    auto piece = [&](int first, int count, bool selected) {
        count = std::min(count, cells - first);
        if (count <= 0)
            return;
        if (selected) {
            painter.fillRect(QRect(first * m.charWidth, y, count * m.charWidth, m.lineHeight), style.highlight);
            painter.setPen(style.highlightText);
        }
        DrawCells(painter, line, first, count, m, y);
        if (selected)
            painter.setPen(style.text);
    };
    if (!highlight) {
        piece(0, cells, false);
    } else {
        const int b = bytesPerLine;
        const int s = std::clamp(highlight->first, 0, b);
        const int e = std::clamp(highlight->last, s, b);
        piece(0, 10, false);
        piece(10, 3 * s, false);
        piece(10 + 3 * s, 3 * (e - s), true);
        piece(10 + 3 * e, 3 * (b - e), false);
        const int ascii = AsciiColumnCell(b);
        piece(ascii, s, false);
        piece(ascii + s, e - s, true);
        piece(ascii + e, b - e, false);
        piece(ascii + b, 1, false);
    }
    painter.restore();
}

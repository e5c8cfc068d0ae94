// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/HexLinePainter.h"

#include "codec/Cp1252.h"
#include "platform/FontDesc.h"
#include "view/HexLine.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

QString ToDisplayText(const std::string& cells, int first, int count)
{
    QString text(count, QChar(' '));
    for (int i = 0; i < count; ++i)
        text[i] = QChar(Cp1252ToUnicode(static_cast<std::uint8_t>(cells[static_cast<std::size_t>(first + i)])));
    return text;
}

// The window's font alone: a byte it has no glyph for shows its own
// missing-glyph mark, never a glyph of another font that may not fit the cell.
const QFont& Unmerged(const QFont& font)
{
    static QFont from;
    static QFont alone;
    if (!(from == font) || from.styleStrategy() != font.styleStrategy()) {
        from = font;
        alone = font;
        alone.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    }
    return alone;
}

// The glyph of each cell value in one font, looked up once: drawing glyphs
// needs no text shaping, which is most of the cost of drawing text. Glyph 0
// is the font's missing-glyph mark.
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
        for (int b = 0; b < 256; ++b)
            glyphs.index[static_cast<std::size_t>(b)] = index.size() == 256 ? index[b] : 0;
    }
    return glyphs;
}

// The cell values whose drawing in a font on a device reaches out of the
// cell, found from the glyphs' boxes once per font and cell grid.
struct CellOverflow {
    QFont font;
    int dpiX = 0;
    int dpiY = 0;
    int charWidth = 0;
    int lineHeight = 0;
    int ascent = 0;
    std::bitset<256> reaches;
};

const std::bitset<256>& OverflowFor(const QFont& font, QPaintDevice* device, const LineMetrics& m)
{
    static CellOverflow overflow;
    if (overflow.dpiX == device->logicalDpiX() && overflow.dpiY == device->logicalDpiY()
        && overflow.charWidth == m.charWidth && overflow.lineHeight == m.lineHeight && overflow.ascent == m.ascent
        && overflow.font == font)
        return overflow.reaches;
    overflow = {font, device->logicalDpiX(), device->logicalDpiY(), m.charWidth, m.lineHeight, m.ascent, {}};
    const QFontMetricsF metrics(font, device);
    const QRectF cell(0, -m.ascent, m.charWidth, m.lineHeight);
    for (int b = 0; b < 256; ++b) {
        const QRectF box = metrics.boundingRect(QChar(Cp1252ToUnicode(static_cast<std::uint8_t>(b))));
        overflow.reaches[static_cast<std::size_t>(b)] =
            b != ' ' && !box.isEmpty() && (box.left() < cell.left() || box.right() > cell.right()
                                           || box.top() < cell.top() || box.bottom() > cell.bottom());
    }
    return overflow.reaches;
}

// The cells as `glyphs`, each at its own x; blanks draw nothing. With
// `clipped`, only the cells that reach out of their own, each clipped to it;
// else only the others.
void DrawCellGlyphs(QPainter& painter, const CellGlyphs& glyphs, const std::string& line, int first, int count,
                    const LineMetrics& m, int y, const std::bitset<256>& reaches, bool clipped)
{
    QList<quint32> index;
    QList<QPointF> positions;
    index.reserve(count);
    positions.reserve(count);
    QGlyphRun run;
    run.setRawFont(glyphs.raw);
    const QPointF baseline(0, y + m.ascent);
    for (int i = first; i < first + count; ++i) {
        const auto cell = static_cast<std::uint8_t>(line[static_cast<std::size_t>(i)]);
        if (cell == ' ' || reaches.test(cell) != clipped)
            continue;
        if (!clipped) {
            index.push_back(glyphs.index[cell]);
            positions.push_back(QPointF(i * m.charWidth, 0));
            continue;
        }
        run.setGlyphIndexes({glyphs.index[cell]});
        run.setPositions({QPointF(i * m.charWidth, 0)});
        painter.save();
        painter.setClipRect(QRect(i * m.charWidth, y, m.charWidth, m.lineHeight), Qt::IntersectClip);
        painter.drawGlyphRun(baseline, run);
        painter.restore();
    }
    if (index.isEmpty())
        return;
    run.setGlyphIndexes(index);
    run.setPositions(positions);
    painter.drawGlyphRun(baseline, run);
}

// Off a raster device (printers and files keep their text) the cells are
// drawn as text.
void DrawCellText(QPainter& painter, const std::string& line, int first, int count, const LineMetrics& m, int y,
                  const std::bitset<256>& reaches)
{
    const QString text = ToDisplayText(line, first, count);
    const int baseline = y + m.ascent;
    const auto reachesOut = [&](int i) {
        return reaches.test(static_cast<std::uint8_t>(line[static_cast<std::size_t>(first + i)]));
    };
    bool oneRun = m.exactAdvance;
    for (int i = 0; i < count && oneRun; ++i)
        oneRun = !reachesOut(i);
    if (oneRun) {
        painter.drawText(QPoint(first * m.charWidth, baseline), text);
        return;
    }
    // Cell by cell: fractional or varying advances would drift off the grid,
    // and a cell that reaches out of its own is cut to it.
    for (int i = 0; i < count; ++i) {
        const QPoint at((first + i) * m.charWidth, baseline);
        if (!reachesOut(i)) {
            painter.drawText(at, QString(text[i]));
            continue;
        }
        painter.save();
        painter.setClipRect(QRect(at.x(), y, m.charWidth, m.lineHeight), Qt::IntersectClip);
        painter.drawText(at, QString(text[i]));
        painter.restore();
    }
}

void DrawCells(QPainter& painter, const std::string& line, int first, int count, const LineMetrics& m, int y)
{
    if (count <= 0)
        return;
    const std::bitset<256>& reaches = OverflowFor(painter.font(), painter.device(), m);
    if (painter.paintEngine()->type() != QPaintEngine::Raster) {
        DrawCellText(painter, line, first, count, m, y, reaches);
        return;
    }
    const CellGlyphs& glyphs = GlyphsFor(painter.font());
    DrawCellGlyphs(painter, glyphs, line, first, count, m, y, reaches, false);
    DrawCellGlyphs(painter, glyphs, line, first, count, m, y, reaches, true);
}

// Every cell value drawn once in one font and pair of colours, each onto its
// own background and cut to its cell, so that a line is copied together from
// them: blending glyph masks is most of the cost of drawing a screen full of
// bytes.
struct CellTiles {
    QFont font;
    QRgb text = 0;
    QRgb background = 0;
    int charWidth = 0;
    int lineHeight = 0;
    int ascent = 0;
    QImage atlas;  // the 256 cells side by side, one line high
};

// Cells of more pixels than this are drawn glyph by glyph: their pictures
// would take megabytes, and few of them fill a screen.
constexpr int kMaxTileArea = 64 * 64;
// Pixels copied at a time when a line is put together; the pictures and the
// line have this many more at their ends.
constexpr int kChunk = 8;
bool g_tilesOn = true;

CellTiles MakeTiles(const QFont& font, QRgb text, QRgb background, const LineMetrics& m)
{
    CellTiles tiles{font, text, background, m.charWidth, m.lineHeight, m.ascent, {}};
    const int cw = m.charWidth;
    tiles.atlas = QImage(256 * cw + kChunk, m.lineHeight, QImage::Format_RGB32);
    tiles.atlas.fill(background);
    // The glyphs come from the screen's font: set on the picture, a font may
    // pick other hinting.
    const CellGlyphs& glyphs = GlyphsFor(font);
    QPainter painter(&tiles.atlas);
    painter.setPen(QColor(text));
    std::string cells(256, ' ');
    for (int v = 0; v < 256; ++v)
        cells[static_cast<std::size_t>(v)] = static_cast<char>(v);
    std::bitset<256> all;
    all.set();
    DrawCellGlyphs(painter, glyphs, cells, 0, 256, m, 0, all, true);
    return tiles;
}

// The pictures of the plain and the highlighted cells of a style, the second
// made when first needed.
struct StyleTiles {
    CellTiles plain;
    CellTiles selected;
};

// The pictures for the painter's font and this style; null where lines are
// drawn cell by cell: off a raster device, scaled, with a background that lets
// the page through, or with cells too large to keep pictures of.
StyleTiles* TilesFor(QPainter& painter, const LineStyle& style, const LineMetrics& m)
{
    const QTransform t = painter.deviceTransform();
    if (!g_tilesOn || !style.background || style.background->alpha() != 255 || style.highlight.alpha() != 255
        || painter.paintEngine()->type() != QPaintEngine::Raster || t.type() > QTransform::TxTranslate
        || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || m.charWidth * m.lineHeight > kMaxTileArea)
        return nullptr;
    // A few styles cover a change of colours or font without drawing the
    // pictures again and again.
    static std::array<StyleTiles, 3> cache;
    static std::size_t next = 0;
    const QRgb fg = style.text.rgb();
    const QRgb bg = style.background->rgb();
    for (StyleTiles& tiles : cache) {
        const CellTiles& p = tiles.plain;
        if (!p.atlas.isNull() && p.text == fg && p.background == bg && p.charWidth == m.charWidth
            && p.lineHeight == m.lineHeight && p.ascent == m.ascent && p.font == painter.font()
            && (tiles.selected.atlas.isNull()
                || (tiles.selected.text == style.highlightText.rgb()
                    && tiles.selected.background == style.highlight.rgb())))
            return &tiles;
    }
    StyleTiles& made = cache[next];
    next = (next + 1) % cache.size();
    made.plain = MakeTiles(painter.font(), fg, bg, m);
    made.selected = {};
    return &made;
}

struct Piece {
    int first;
    int count;
    bool selected;
};

// Copies the line's cells from their pictures.
void DrawFromTiles(QPainter& painter, const std::string& line, const std::vector<Piece>& pieces, int cells,
                   const LineMetrics& m, int y, const CellTiles& plain, const CellTiles& selected)
{
    const int cw = m.charWidth;
    const bool anySelected = std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.selected; });
    if (!anySelected && line.find_first_not_of(' ') >= static_cast<std::size_t>(cells)) {
        // The rows below the data: a plain fill is quicker than a copy.
        painter.fillRect(QRect(0, y, cells * cw, m.lineHeight), QColor(plain.background));
        return;
    }
    static QImage image;
    if (image.width() < cells * cw + kChunk || image.height() != m.lineHeight)
        image = QImage(std::max(cells * cw + kChunk, image.width()), m.lineHeight, QImage::Format_RGB32);
    // Cells outside every piece are blanks on the plain background.
    static std::vector<const uchar*> sources;
    sources.assign(static_cast<std::size_t>(cells), plain.atlas.constBits() + std::ptrdiff_t{' '} * cw * 4);
    for (const Piece& piece : pieces) {
        const CellTiles& tiles = piece.selected ? selected : plain;
        for (int i = piece.first; i < piece.first + piece.count; ++i) {
            const auto cell = static_cast<std::uint8_t>(line[static_cast<std::size_t>(i)]);
            sources[static_cast<std::size_t>(i)] = tiles.atlas.constBits() + std::ptrdiff_t{cell} * cw * 4;
        }
    }
    // A cell's row is a few pixels: copies of a fixed kChunk pixels, each
    // cell's overrun written over by the next cell (both images have room
    // for it), beat a call to memcpy of cw.
    const qsizetype stride = plain.atlas.bytesPerLine();
    const int chunks = (cw + kChunk - 1) / kChunk;
    for (int r = 0; r < m.lineHeight; ++r) {
        uchar* out = image.scanLine(r);
        const qsizetype at = r * stride;
        for (const uchar* source : sources) {
            for (int k = 0; k < chunks; ++k)
                std::memcpy(out + k * kChunk * 4, source + at + k * kChunk * 4, kChunk * 4);
            out += cw * 4;
        }
    }
    painter.drawImage(QPoint(0, y), image, QRect(0, 0, cells * cw, m.lineHeight));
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
    std::vector<Piece> pieces;
    auto piece = [&](int first, int count, bool selected) {
        count = std::min(count, cells - first);
        if (count > 0)
            pieces.push_back({first, count, selected});
    };
    if (!highlight) {
        piece(0, cells, false);
    } else {
        const int b = bytesPerLine;
        const int s = std::clamp(highlight->first, 0, b);
        const int e = std::clamp(highlight->last, s, b);
        // The line's length tells how wide its offset field is.
        const int field = static_cast<int>(line.size()) - HexLineCells(b, 0) + OffsetFieldCells(0);
        piece(0, field, false);
        piece(field, 3 * s, false);
        piece(field + 3 * s, 3 * (e - s), true);
        piece(field + 3 * e, 3 * (b - e), false);
        const int ascii = field + 3 * b + 2;
        piece(ascii, s, false);
        piece(ascii + s, e - s, true);
        piece(ascii + e, b - e, false);
        piece(ascii + b, 1, false);
    }

    painter.save();
    painter.setFont(Unmerged(painter.font()));
    if (clip)
        painter.setClipRect(*clip, Qt::IntersectClip);
    if (StyleTiles* tiles = TilesFor(painter, style, m)) {
        if (highlight && tiles->selected.atlas.isNull())
            tiles->selected = MakeTiles(painter.font(), style.highlightText.rgb(), style.highlight.rgb(), m);
        DrawFromTiles(painter, line, pieces, cells, m, y, tiles->plain, highlight ? tiles->selected : tiles->plain);
        painter.restore();
        return;
    }
    if (style.background)
        painter.fillRect(QRect(0, y, cells * m.charWidth, m.lineHeight), *style.background);
    for (const Piece& p : pieces) {
        if (p.selected) {
            painter.fillRect(QRect(p.first * m.charWidth, y, p.count * m.charWidth, m.lineHeight), style.highlight);
            painter.setPen(style.highlightText);
        } else {
            painter.setPen(style.text);
        }
        DrawCells(painter, line, p.first, p.count, m, y);
    }
    painter.restore();
}

void DrawLinesFromCellPictures(bool on)
{
    g_tilesOn = on;
}

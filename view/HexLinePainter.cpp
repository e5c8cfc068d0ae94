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

// Draws the cells as glyphs of `font`, each at its own x; blanks draw
// nothing. False, with nothing drawn, off a raster device (printers and files
// keep their text).
bool DrawCellGlyphs(QPainter& painter, const QFont& font, const std::string& line, int first, int count,
                    const LineMetrics& m, int y)
{
    if (painter.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const CellGlyphs& glyphs = GlyphsFor(font);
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
    if (count <= 0 || DrawCellGlyphs(painter, painter.font(), line, first, count, m, y))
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

// Every cell value drawn once in one font and pair of colours, each onto its
// own background, so that a line is copied together from them: blending glyph
// masks is most of the cost of drawing a screen full of bytes. A value whose
// drawing reaches outside its cell gets a blank picture and is drawn over the
// copied line as before.
struct CellTiles {
    QFont font;
    QRgb text = 0;
    QRgb background = 0;
    int charWidth = 0;
    int lineHeight = 0;
    int ascent = 0;
    QImage atlas;  // the 256 cells side by side, one line high
    std::bitset<256> spills;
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
    CellTiles tiles{font, text, background, m.charWidth, m.lineHeight, m.ascent, {}, {}};
    const int cw = m.charWidth;
    const int lh = m.lineHeight;
    // Room around the cell for what a glyph may draw outside it.
    const int padX = std::max(cw, lh);
    const int padY = lh;
    const QRect cellRect(padX, padY, cw, lh);
    QImage scratch(cw + 2 * padX, lh + 2 * padY, QImage::Format_RGB32);
    tiles.atlas = QImage(256 * cw + kChunk, lh, QImage::Format_RGB32);
    tiles.atlas.fill(background);
    // The glyphs come from the screen's font: set on the picture, a font may
    // pick other hinting. A cell without a glyph is drawn as text on the screen.
    const CellGlyphs& glyphs = GlyphsFor(font);
    QPainter painter(&scratch);
    painter.setPen(QColor(text));
    painter.translate(padX, 0);
    const LineMetrics one{cw, lh, m.ascent, true};
    for (int v = 0; v < 256; ++v) {
        if (v == ' ')
            continue;
        if (!glyphs.index[static_cast<std::size_t>(v)]) {
            tiles.spills.set(static_cast<std::size_t>(v));
            continue;
        }
        painter.fillRect(QRect(-padX, 0, scratch.width(), scratch.height()), QColor(background));
        DrawCellGlyphs(painter, font, std::string(1, static_cast<char>(v)), 0, 1, one, padY);
        bool inside = true;
        for (int y = 0; y < scratch.height() && inside; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
            for (int x = 0; x < scratch.width(); ++x)
                if (row[x] != background && !cellRect.contains(x, y)) {
                    inside = false;
                    break;
                }
        }
        if (!inside) {
            tiles.spills.set(static_cast<std::size_t>(v));
            continue;
        }
        for (int y = 0; y < lh; ++y)
            std::memcpy(tiles.atlas.scanLine(y) + static_cast<std::ptrdiff_t>(v) * cw * 4,
                        scratch.constScanLine(padY + y) + static_cast<std::ptrdiff_t>(padX) * 4,
                        static_cast<std::size_t>(cw) * 4);
    }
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

// Copies the line's cells from their pictures and draws over it what did not
// fit in one.
void DrawFromTiles(QPainter& painter, const std::string& line, const std::vector<Piece>& pieces, int cells,
                   const LineMetrics& m, int y, const CellTiles& plain, const CellTiles& selected,
                   const LineStyle& style)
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
    // The cells that did not fit, one run of glyphs a piece. A highlighted
    // piece covers what earlier pieces drew into it, as its fill would.
    static std::string over;
    over.assign(static_cast<std::size_t>(cells), ' ');
    bool drawnOver = false;
    for (const Piece& piece : pieces) {
        const CellTiles& tiles = piece.selected ? selected : plain;
        if (piece.selected && drawnOver) {
            const QRect rect(piece.first * cw, 0, piece.count * cw, m.lineHeight);
            painter.drawImage(rect.topLeft() + QPoint(0, y), image, rect);
        }
        bool any = false;
        for (int i = piece.first; i < piece.first + piece.count; ++i) {
            const auto cell = static_cast<std::uint8_t>(line[static_cast<std::size_t>(i)]);
            if (tiles.spills.test(cell)) {
                over[static_cast<std::size_t>(i)] = static_cast<char>(cell);
                any = true;
            }
        }
        if (any) {
            painter.setPen(piece.selected ? style.highlightText : style.text);
            DrawCells(painter, over, piece.first, piece.count, m, y);
            drawnOver = true;
        }
    }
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

    painter.save();
    if (clip)
        painter.setClipRect(*clip, Qt::IntersectClip);
    if (StyleTiles* tiles = TilesFor(painter, style, m)) {
        if (highlight && tiles->selected.atlas.isNull())
            tiles->selected = MakeTiles(painter.font(), style.highlightText.rgb(), style.highlight.rgb(), m);
        DrawFromTiles(painter, line, pieces, cells, m, y, tiles->plain, highlight ? tiles->selected : tiles->plain,
                      style);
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

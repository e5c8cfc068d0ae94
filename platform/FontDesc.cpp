// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FontDesc.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

namespace {

// Turns a stored font description into a font the system has, and a font back into such a
// description. CreateFontFrom builds a font from face, family hint, weight and height, then
// measures the outcome; a fixed-pitch request that fails the check goes through a list of other
// families. DescribeFont sets the pitch bits by the same measurement, so both directions agree on
// what counts as fixed. One flag shared by the file makes both creating functions return nullopt.
constexpr int kFixedPitch = 1;
constexpr int kVariablePitch = 2;
constexpr int kFamilyModern = 0x30;  // fixed stroke width, the family of fixed-pitch faces

bool g_creationFails = false;

QFont::StyleHint HintForFamily(int family)
{
    switch (family & 0xF0) {
    case 0x10: return QFont::Serif;
    case 0x20: return QFont::SansSerif;
    case 0x30: return QFont::Monospace;
    case 0x40: return QFont::Cursive;
    case 0x50: return QFont::Decorative;
    default: return QFont::AnyStyle;
    }
}

void ApplyHeight(QFont& font, int height)
{
    if (height == 0)
        return;
    if (height < 0) {
        font.setPixelSize(-height);
        return;
    }
    // A positive height is the whole cell: take the largest size that fits it.
    int size = height;
    font.setPixelSize(size);
    // The loop stops at size 1 even if that is still too tall. If a face measures 19 at 16 pixels
    // and first gets down to 16 at 13 pixels, a height of 16 ends at size 13.
    while (size > 1 && QFontMetrics(font).height() > height)
        font.setPixelSize(--size);
}

} // namespace

bool IsFixedPitch(const QFont& font)
{
    // Measured, not taken from the font's own flag, which some monospaced faces leave unset.
    const QFontMetricsF metrics(font);
    // A narrow letter, a wide one and a digit stand for the whole font. A zero width would make
    // all three equal, so it is ruled out first.
    const qreal w = metrics.horizontalAdvance(QLatin1Char('W'));
    return w > 0 && metrics.horizontalAdvance(QLatin1Char('i')) == w && metrics.horizontalAdvance(QLatin1Char('0')) == w;
}

void SetFontCreationFails(bool fails) { g_creationFails = fails; }

std::optional<QFont> CreateFontLike(const QFont& chosen)
{
    QFont font = chosen;
    font.setHintingPreference(QFont::PreferFullHinting);
    if (g_creationFails || QFontInfo(font).family().isEmpty())
        return std::nullopt;
    return font;
}

FontDesc DescribeFont(const QFont& font)
{
    const QFontInfo info(font);
    FontDesc desc;
    desc.face = font.family().toStdString();
    // The minus sign makes ApplyHeight take the number as the pixel size itself: 16 pixels are
    // stored as -16 and come back as 16, with no cell fitting.
    desc.height = -info.pixelSize();
    desc.weight = font.weight();
    desc.charSet = 0;
    desc.pitchAndFamily = IsFixedPitch(font) ? kFixedPitch | kFamilyModern : kVariablePitch;
    return desc;
}

std::optional<QFont> CreateFontFrom(const FontDesc& desc)
{
    if (g_creationFails)
        return std::nullopt;
    QFont font(QString::fromStdString(desc.face));
    font.setStyleHint(HintForFamily(desc.pitchAndFamily));
    // Zero or less means normal weight, 400; anything above 1000 is cut to 1000, so the cast gets
    // a weight QFont accepts.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(desc.weight <= 0 ? 400 : desc.weight, 1, 1000)));
    font.setHintingPreference(QFont::PreferFullHinting);
    ApplyHeight(font, desc.height);
    const bool wantFixed = (desc.pitchAndFamily & 3) == kFixedPitch;
    if (wantFixed) {
        font.setFixedPitch(true);
        // A face the font database calls fixed-pitch is one the chooser can offer.
        const auto offered = [](const QFont& f) { return QFontDatabase::isFixedPitch(QFontInfo(f).family()); };
        // Qt silently picks another family when the face is missing, and only the resolved name
        // shows it.
        const bool substituted =
            QFontInfo(font).family().compare(QString::fromStdString(desc.face), Qt::CaseInsensitive) != 0;
        if (!IsFixedPitch(font) || (substituted && !offered(font))) {
            // The face is missing or proportional: the system's fixed font, else any fixed face.
            QStringList candidates{QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
            for (const QString& family : QFontDatabase::families())
                if (QFontDatabase::isFixedPitch(family))
                    candidates.push_back(family);
            std::optional<QFont> best;
            for (const QString& family : candidates) {
                QFont fixed(family);
                fixed.setWeight(font.weight());
                fixed.setHintingPreference(QFont::PreferFullHinting);
                // The size is fitted anew for each candidate, since a positive height gives
                // different sizes in different faces.
                ApplyHeight(fixed, desc.height);
                if (!IsFixedPitch(fixed))
                    continue;
                // The first candidate that is fixed both by measurement and by the database wins.
                // One that only measures as fixed is kept in case none does better.
                if (offered(fixed)) {
                    best = fixed;
                    break;
                }
                if (!best)
                    best = fixed;
            }
            if (best)
                font = *best;
        }
    } else if ((desc.pitchAndFamily & 3) == kVariablePitch) {
        font.setFixedPitch(false);
    }
    if (QFontInfo(font).family().isEmpty())
        return std::nullopt;
    return font;
}

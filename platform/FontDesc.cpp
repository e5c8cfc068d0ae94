#include "platform/FontDesc.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

namespace {

constexpr int kFixedPitch = 1;
constexpr int kVariablePitch = 2;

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
    while (size > 1 && QFontMetrics(font).height() > height)
        font.setPixelSize(--size);
}

} // namespace

std::optional<QFont> CreateFontFrom(const FontDesc& desc)
{
    QFont font(QString::fromStdString(desc.face));
    font.setStyleHint(HintForFamily(desc.pitchAndFamily));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(desc.weight <= 0 ? 400 : desc.weight, 1, 1000)));
    font.setHintingPreference(QFont::PreferFullHinting);
    ApplyHeight(font, desc.height);
    const bool wantFixed = (desc.pitchAndFamily & 3) == kFixedPitch;
    if (wantFixed) {
        font.setFixedPitch(true);
        if (!QFontInfo(font).fixedPitch()) {
            // The face is missing or proportional: take the system's fixed font at the asked size.
            QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            fixed.setWeight(font.weight());
            fixed.setHintingPreference(QFont::PreferFullHinting);
            ApplyHeight(fixed, desc.height);
            font = fixed;
        }
    } else if ((desc.pitchAndFamily & 3) == kVariablePitch) {
        font.setFixedPitch(false);
    }
    if (QFontInfo(font).family().isEmpty())
        return std::nullopt;
    return font;
}

FontDesc DescribeFont(const QFont& font)
{
    const QFontInfo info(font);
    FontDesc desc;
    desc.face = info.family().toStdString();
    desc.height = -info.pixelSize();
    desc.weight = info.weight();
    desc.charSet = 0;
    desc.pitchAndFamily = info.fixedPitch() ? (kFixedPitch | 0x30) : kVariablePitch;
    return desc;
}

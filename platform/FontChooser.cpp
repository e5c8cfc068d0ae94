#include "platform/FontChooser.h"

#include "platform/ModalDialog.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGroupBox>

std::optional<QFont> ChooseFixedPitchFont(QWidget* owner, const FontDesc& initial)
{
    QFontDialog dialog(owner);
    // Only Qt's own chooser can be limited to fixed-pitch faces.
    dialog.setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::MonospacedFonts);
    // The effects are the group of check boxes; the sample stays.
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
        if (!group->findChildren<QCheckBox*>().isEmpty())
            group->hide();
    if (const auto font = CreateFontFrom(initial))
        dialog.setCurrentFont(*font);
    if (RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    QFont font = dialog.currentFont();
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

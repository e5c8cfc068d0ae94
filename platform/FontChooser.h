// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FontDesc.h"

#include <QFont>

#include <optional>

class QWidget;

// The system's font chooser, limited to fixed-pitch screen fonts and without
// effects (underline, strike-out, colour), opened on `initial`. Runs through
// the modal seam. nullopt when the user cancels.
std::optional<QFont> ChooseFixedPitchFont(QWidget* owner, const FontDesc& initial);

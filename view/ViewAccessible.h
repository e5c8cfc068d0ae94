// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class CCalvoraView;

// Screen readers see each view as "Hex dump of" its document, with the
// caret's offset and byte as its description. Once, before windows open.
void InstallViewAccessibility();

// The caret's place as the description says it: its offset in hex and
// decimal and the byte there, or the end of the file.
QString CaretDescription(const CCalvoraView& view);

// Tells screen readers that the caret's description changed since it was
// last told; nothing while none listens.
void NotifyCaretDescription(CCalvoraView& view);

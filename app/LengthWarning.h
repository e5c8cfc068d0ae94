// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

enum class LengthChange { Insert, Delete };

// Asks, with the program's warning, before a change of the file's length when
// the warn-before-inserting or warn-before-deleting setting is on. True when
// the change may go ahead.
bool ConfirmLengthChange(QWidget* owner, LengthChange change);

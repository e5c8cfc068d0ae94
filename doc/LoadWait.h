// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ParallelRead;
class QString;

// Waits for the read of a file being opened. A read that ends within about
// half a second is waited for as the synchronous load it stands for; a longer
// one becomes a modal state, like a dialog, until it ends: its progress shows in
// the status bar's message pane, Escape cancels it, no input reaches a window
// and commands from the local socket wait. Returns false when it was cancelled.
bool WaitForLoad(ParallelRead& read, const QString& shownName);

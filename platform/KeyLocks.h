// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

enum class LockKey { Caps, Num, Scroll };

// Whether a lock key is on, where the window system tells (X11 through XKB);
// nullopt where it does not.
std::optional<bool> LockKeyState(LockKey key);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

// Why the window system that Qt is going to use cannot be reached, in a few
// words ("DISPLAY is not set"), or empty when it can. The platforms are those
// QT_QPA_PLATFORM names, else X11 and, when WAYLAND_DISPLAY is set, Wayland;
// one of them reachable is enough. A platform that needs no display server
// (offscreen) or that is not known here is left to Qt, so it counts as
// reachable. `environment` gives a variable's value, null when it is unset.
std::string DisplayProblem(const std::function<const char*(const char*)>& environment);

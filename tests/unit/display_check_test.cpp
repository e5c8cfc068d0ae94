// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DisplayCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Hands DisplayProblem a made-up environment and compares the message it returns, where an empty
// string means that nothing stands in the way. In a list such as "xcb;offscreen" one usable
// platform is enough. With no platform chosen but WAYLAND_DISPLAY set, both displays are tried and
// their problems joined with "; ".
TEST(DisplayCheck, TheChosenPlatformsDecideWhatMustBeReachable)
{
    // No display of these names exists on any machine the tests run on.
    const struct {
        std::map<std::string, std::string> environment;
        std::string problem;
    } rows[] = {
        {{}, "DISPLAY is not set"},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, ""},
        {{{"QT_QPA_PLATFORM", "minimal:enable_fonts"}}, ""},
        {{{"QT_QPA_PLATFORM", "xcb:nograb"}, {"DISPLAY", ":1999.0"}}, "cannot connect to the X display :1999.0"},
        {{{"QT_QPA_PLATFORM", "wayland"}}, "XDG_RUNTIME_DIR is not set for the Wayland display wayland-0"},
        {{{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "/nonexistent/w"}},
         "cannot connect to the Wayland display /nonexistent/w"},
        {{{"QT_QPA_PLATFORM", "xcb;offscreen"}}, ""},  // the fallback needs nothing
        {{{"WAYLAND_DISPLAY", "w-1999"}, {"XDG_RUNTIME_DIR", "/nonexistent"}},
         "DISPLAY is not set; cannot connect to the Wayland display w-1999"},
    };
    for (const auto& row : rows) {
        // An unset variable is reported as null, as getenv does. The returned pointers refer to
        // strings in the row's map, which outlives the call.
        const std::string problem = DisplayProblem([&](const char* name) -> const char* {
            const auto it = row.environment.find(name);
            return it == row.environment.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(problem, row.problem) << row.problem;
    }
}

} // namespace

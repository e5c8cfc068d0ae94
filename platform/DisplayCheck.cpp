// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DisplayCheck.h"

#include <xcb/xcb.h>

#include <cstring>
#include <string_view>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Connects as Qt's own connection would, authorisation included.
bool X11Reachable(const char* display)
{
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    // xcb_connect returns a connection object even when it fails, so the outcome is read from its
    // error code, and the object is released in both cases.
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

bool UnixSocketReachable(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating NUL must fit too, so a path exactly as long as sun_path is refused; the copy
    // below takes size() + 1 bytes.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

std::string DisplayProblem(const std::function<const char*(const char*)>& environment)
{
    const auto value = [&](const char* name) {
        const char* v = environment(name);
        // An unset variable becomes an empty string, so unset and empty are treated alike from
        // here on.
        return std::string(v ? v : "");
    };
    const std::string wayland = value("WAYLAND_DISPLAY");
    std::vector<std::string> platforms;
    const std::string chosen = value("QT_QPA_PLATFORM");
    if (chosen.empty()) {
        platforms.push_back("xcb");
        if (!wayland.empty())
            platforms.push_back("wayland");
    } else {
        // A list tried in order, each name with its options after a colon.
        for (std::size_t start = 0; start <= chosen.size();) {
            // The last entry has no semicolon after it, so npos is cut to the text's length and
            // start moves past it, which ends the loop. "wayland;xcb" gives 0 to 7, then 8 to 11,
            // and stops at start 12.
            const std::size_t end = std::min(chosen.find(';', start), chosen.size());
            const std::string_view entry(chosen.data() + start, end - start);
            // Without a colon, find gives npos and the whole entry is kept; "xcb:a=b" becomes
            // "xcb".
            platforms.emplace_back(entry.substr(0, entry.find(':')));
            start = end + 1;
        }
    }
    std::string problems;
    for (const std::string& platform : platforms) {
        std::string problem;
        if (platform == "xcb") {
            const std::string display = value("DISPLAY");
            if (display.empty())
                problem = "DISPLAY is not set";
            else if (!X11Reachable(display.c_str()))
                problem = "cannot connect to the X display " + display;
        } else if (platform == "wayland" || platform.starts_with("wayland-")) {
            // The fallback keeps the name non-empty, which the front() calls below rely on. A name
            // starting with a slash is used as the full path; others are looked up in
            // XDG_RUNTIME_DIR.
            const std::string name = wayland.empty() ? "wayland-0" : wayland;
            const std::string runtime = value("XDG_RUNTIME_DIR");
            if (name.front() != '/' && runtime.empty())
                problem = "XDG_RUNTIME_DIR is not set for the Wayland display " + name;
            else if (!UnixSocketReachable(name.front() == '/' ? name : runtime + '/' + name))
                problem = "cannot connect to the Wayland display " + name;
        }
        // The first platform without a problem settles the answer, and problems gathered from
        // earlier entries are discarded.
        if (problem.empty())
            return {};
        problems += (problems.empty() ? "" : "; ") + problem;
    }
    return problems;
}

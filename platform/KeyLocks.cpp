// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KeyLocks.h"

#include <QGuiApplication>

#include <dlfcn.h>

namespace {

// XkbGetIndicatorState from Xlib, looked up at run time so the program
// neither links nor requires X11 on other window systems.
using GetIndicatorState = int (*)(void* display, unsigned int device, unsigned int* state);

GetIndicatorState Resolve()
{
    static GetIndicatorState fn = [] {
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        return lib ? reinterpret_cast<GetIndicatorState>(dlsym(lib, "XkbGetIndicatorState")) : nullptr;
    }();
    return fn;
}

constexpr unsigned int kXkbUseCoreKbd = 0x0100;
constexpr int kSuccess = 0;

} // namespace

std::optional<bool> LockKeyState(LockKey key)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    GetIndicatorState getState = x11 && x11->display() ? Resolve() : nullptr;
    unsigned int state = 0;
    if (!getState || getState(x11->display(), kXkbUseCoreKbd, &state) != kSuccess)
        return std::nullopt;
    // The keyboard maps put Caps, Num and Scroll Lock on the first three indicators.
    return (state >> static_cast<int>(key) & 1u) != 0;
}

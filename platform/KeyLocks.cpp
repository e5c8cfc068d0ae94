#include "platform/KeyLocks.h"

#include <QGuiApplication>

#include <dlfcn.h>

namespace {

// The few Xlib entry points needed, looked up at run time so the program
// neither links nor requires X11 on other window systems.
struct Xkb {
    using InternAtom = unsigned long (*)(void*, const char*, int);
    using GetNamedIndicator = int (*)(void*, unsigned int, unsigned long, int*, int*, void*, void*);
    InternAtom internAtom = nullptr;
    GetNamedIndicator getNamedIndicator = nullptr;
    unsigned long atoms[3] = {};

    static Xkb* Get(void* display)
    {
        static Xkb xkb;
        static bool tried = false;
        if (!tried) {
            tried = true;
            if (void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL)) {
                xkb.internAtom = reinterpret_cast<InternAtom>(dlsym(lib, "XInternAtom"));
                xkb.getNamedIndicator = reinterpret_cast<GetNamedIndicator>(dlsym(lib, "XkbGetNamedIndicator"));
            }
            if (xkb.internAtom && xkb.getNamedIndicator) {
                const char* names[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};
                for (int i = 0; i < 3; ++i)
                    xkb.atoms[i] = xkb.internAtom(display, names[i], 0);
            }
        }
        return xkb.getNamedIndicator ? &xkb : nullptr;
    }
};

constexpr unsigned int kXkbUseCoreKbd = 0x0100;

} // namespace

std::optional<bool> LockKeyState(LockKey key)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return std::nullopt;
    Xkb* xkb = Xkb::Get(x11->display());
    if (!xkb)
        return std::nullopt;
    int index = 0;
    int state = 0;
    const unsigned long atom = xkb->atoms[static_cast<int>(key)];
    if (!atom || !xkb->getNamedIndicator(x11->display(), kXkbUseCoreKbd, atom, &index, &state, nullptr, nullptr))
        return std::nullopt;
    return state != 0;
}

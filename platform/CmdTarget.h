// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>

// What an update handler may say about one command's menu item, button or pane.
class CCmdUI {
public:
    explicit CCmdUI(int id) : m_nID(id) {}

    void Enable(bool on = true) { m_bEnabled = on; }
    void SetCheck(bool on = true) { m_checked = on; }
    // A check shown as one choice of a group: a radio mark.
    void SetRadio(bool on = true) { m_checked = on, m_bRadio = true; }
    void SetText(std::string text) { m_text = std::move(text); }

    const int m_nID;
    bool m_bEnabled = true;
    std::optional<bool> m_checked;
    bool m_bRadio = false;
    std::optional<std::string> m_text;
};

// A class that handles commands through a static message map.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // With ui null: runs the command's handler and returns true when this
    // target has one. With ui set: runs the update handler, or leaves the
    // command enabled when only a command handler exists; returns true when
    // this target answers the command at all.
    virtual bool OnCmdMsg(int id, CCmdUI* ui) = 0;
};

// One row of a message map: a command (or a range of ids) with its handler
// and optional update handler. An update-only row answers an id that has no
// command, such as a status pane.
template <class T>
struct MessageEntry {
    int id;
    int idLast;
    void (T::*handler)() = nullptr;
    void (T::*rangeHandler)(int) = nullptr;
    void (T::*update)(CCmdUI*) = nullptr;
};

template <class T>
constexpr MessageEntry<T> OnCommand(int id, void (T::*handler)(), void (T::*update)(CCmdUI*) = nullptr)
{
    return {id, id, handler, nullptr, update};
}

template <class T>
constexpr MessageEntry<T> OnCommandRange(int first, int last, void (T::*handler)(int),
                                         void (T::*update)(CCmdUI*) = nullptr)
{
    return {first, last, nullptr, handler, update};
}

template <class T>
constexpr MessageEntry<T> OnUpdate(int id, void (T::*update)(CCmdUI*))
{
    return {id, id, nullptr, nullptr, update};
}

template <class T>
bool DispatchCommand(T& self, std::span<const MessageEntry<T>> map, int id, CCmdUI* ui)
{
    for (const MessageEntry<T>& e : map) {
        if (id < e.id || id > e.idLast)
            continue;
        if (ui) {
            if (e.update)
                (self.*e.update)(ui);
            return true;
        }
        if (e.handler) {
            (self.*e.handler)();
            return true;
        }
        if (e.rangeHandler) {
            (self.*e.rangeHandler)(id);
            return true;
        }
    }
    return false;
}

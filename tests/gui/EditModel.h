// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a document and its views should do, in plain C++: a byte vector, and
// for each view its caret, anchor, column, top line and two histories. It
// knows nothing of the program's classes; the random editing test runs the
// program and this side by side and compares them after every step.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace model {

using Bytes = std::vector<std::uint8_t>;

enum Kind { kByte = 0, kInsert = 1, kDelete = 2, kBlock = 4 };
constexpr std::size_t kHistoryLimit = 100;

struct Record {
    Kind kind = kByte;
    std::int32_t offset = 0;
    std::int32_t length = 0;
    std::uint8_t value = 0;
    Bytes saved;  // kDelete: the bytes removed; kBlock: the bytes overwritten
    // The contents the change went between (see Document::state).
    std::uint64_t before = 0, after = 0;
};

// Other: a key with no action of its own; Ctrl: the Ctrl key pressed on its own,
// which keeps the selection for the Ctrl shortcuts.
enum class Key { Tab, Left, Right, Up, Down, Home, End, PageUp, PageDown, Other, Ctrl };
enum class Scroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom };

struct View {
    // The window's shape, fixed for a run.
    std::int32_t bytesPerLine = 16;
    std::int32_t wholeLines = 10;

    std::int32_t dataSize = 0;  // the size the view last took from the document
    std::int32_t top = 0;
    std::int32_t caret = 0;
    std::int32_t anchor = -1;
    bool ascii = false;
    std::vector<Record> undo, redo;
    bool undoLost = false;
    // Where Shift pressed on its own began the selection, until another key or a click.
    std::int32_t shiftAlone = -1;

    std::int32_t Page() const { return wholeLines * bytesPerLine; }
    std::int32_t LastShown() const { return top + (wholeLines + 1) * bytesPerLine - 1; }
    bool InView(std::int32_t o) const { return top <= o && o <= LastShown(); }
};

// The selected run [start, end).
struct Run {
    std::int32_t start, end;
};
inline std::optional<Run> Selection(std::int32_t anchor, std::int32_t caret)
{
    if (anchor == -1)
        return std::nullopt;
    if (anchor < caret)
        return Run{anchor, caret};
    return Run{caret, anchor + 1};
}

inline std::uint8_t Upper(std::uint8_t b) { return b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b; }

inline std::int32_t Find(const Bytes& data, const Bytes& pattern, int direction, bool ignoreCase, std::int32_t start)
{
    const auto n = static_cast<std::int32_t>(pattern.size());
    const auto size = static_cast<std::int32_t>(data.size());
    if (n == 0)
        return -1;
    auto matches = [&](std::int32_t q) {
        for (std::int32_t i = 0; i < n; ++i) {
            const std::uint8_t a = data[q + i], b = pattern[i];
            if (ignoreCase ? Upper(a) != Upper(b) : a != b)
                return false;
        }
        return true;
    };
    if (direction == 0) {
        for (std::int32_t q = std::max(start, 0); q <= size - n; ++q)
            if (matches(q))
                return q;
    } else if (start >= 0) {
        for (std::int32_t q = std::min(start, size - n); q >= 0; --q)
            if (matches(q))
                return q;
    }
    return -1;
}

inline int HexDigit(char32_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

struct ReplaceState {
    Bytes find, replace;
    int direction = 0;
    bool ignoreCase = false;
};

class Document {
public:
    Bytes bytes;
    // A number for the contents: a new one at every change, the one before
    // it again when a change is reverted from the contents it left.
    std::uint64_t state = 0, lastState = 0, savedState = 0;
    bool pending = false;  // a first hex digit awaits its second, shared by all views
    std::int32_t pendingOffset = 0;
    int pendingView = -1;  // the view that took the first digit
    std::vector<View> views;
    // What Paste would insert; nullopt when the clipboard's block lies about its count.
    std::optional<Bytes> clipboard;
    bool clipboardOffered = false;
    ReplaceState replace;

    std::int32_t Size() const { return static_cast<std::int32_t>(bytes.size()); }
    bool Modified() const { return state != savedState; }
    std::int32_t Last() const { return std::max(Size() - 1, 0); }

    // ---- keys and the mouse

    // With Shift a selection begins at the caret (an existing anchor stays); without, it ends.
    static void ShiftSelects(View& w, bool shift)
    {
        if (!shift)
            w.anchor = -1;
        else if (w.anchor == -1)
            w.anchor = w.caret;
    }

    // Other with Shift is the Shift key pressed on its own.
    void KeyDown(int v, Key key, bool shift, bool ctrl) { OnKeyDown(v, key, shift, ctrl, key == Key::Other && shift); }

    // A Shift+key shortcut withdraws the one byte that its Shift press alone selected.
    void ShiftShortcut(int v)
    {
        View& w = views[v];
        if (w.shiftAlone != -1 && w.anchor == w.shiftAlone && w.caret == w.shiftAlone)
            w.anchor = -1;
        w.shiftAlone = -1;
    }

    void OnKeyDown(int v, Key key, bool shift, bool ctrl, bool shiftAlone)
    {
        if (key == Key::Ctrl)
            return;
        View& w = views[v];
        if (!shiftAlone)
            w.shiftAlone = -1;
        else if (w.anchor == -1)
            w.shiftAlone = w.caret;
        ShiftSelects(w, shift);
        if (!w.InView(w.caret))
            MoveCaretTo(w, w.caret);
        const std::int32_t b = w.bytesPerLine, size = Size();
        switch (key) {
        case Key::Tab: w.ascii = !w.ascii; break;
        case Key::PageUp:
            if (w.caret - w.Page() >= 0) {
                const std::int32_t before = w.top;
                Scroll(v, Scroll::PageUp);
                w.caret -= before - w.top;
            }
            break;
        case Key::PageDown:
            if (w.caret + w.Page() < size) {
                const std::int32_t before = w.top;
                Scroll(v, Scroll::PageDown);
                w.caret += w.top - before;
            }
            break;
        case Key::End:
            if (ctrl) {
                w.caret = Last();
                Scroll(v, Scroll::Bottom);
            } else {
                w.caret = std::min(w.caret / b * b + b - 1, Last());
            }
            break;
        case Key::Home:
            if (ctrl) {
                w.caret = 0;
                w.top = 0;
            } else {
                w.caret = w.caret / b * b;
            }
            break;
        case Key::Left:
        case Key::Up: {
            const std::int32_t step = key == Key::Left ? 1 : b;
            if (w.caret - step >= 0) {
                w.caret -= step;
                if (w.caret < w.top)
                    LineUp(w);
            }
            break;
        }
        case Key::Right:
        case Key::Down: {
            const std::int32_t step = key == Key::Right ? 1 : b;
            if (w.caret + step < size) {
                w.caret += step;
                if (w.caret > w.LastShown())
                    LineDown(w);
            }
            break;
        }
        case Key::Other:
        case Key::Ctrl: break;
        }
    }

    // A character typed with its key (which ends or extends the selection first).
    void Type(int v, char32_t c, std::optional<std::uint8_t> byte, bool shift)
    {
        OnKeyDown(v, Key::Other, shift, false, false);
        if (byte)
            OnChar(v, c, *byte);
    }

    // Where a click at a character cell of a row lands: the offset, and the column.
    std::pair<std::int32_t, bool> HitTest(const View& w, int row, int cell) const
    {
        const std::int32_t b = w.bytesPerLine;
        const std::int32_t first = w.top + row * b;
        // The offset field and the separator give the row's first byte.
        std::int32_t offset = first;
        const bool ascii = cell >= 3 * b + 10;
        if (cell > 10 && !ascii)
            offset = first + (cell - 10) / 3;
        else if (cell >= 3 * b + 12)
            offset = first + (cell - 3 * b - 12);
        if (offset >= Size())
            offset = Last();
        return {offset, ascii};
    }
    static bool Captures(const View& w, int cell) { return cell > 10 && !(cell >= 3 * w.bytesPerLine + 10 && cell < 3 * w.bytesPerLine + 12); }

    void Click(int v, int row, int cell, bool shift)
    {
        View& w = views[v];
        w.shiftAlone = -1;
        ShiftSelects(w, shift);
        std::tie(w.caret, w.ascii) = HitTest(w, row, cell);
    }

    void Drag(int v, int row, int cell, int toRow, int toCell)
    {
        Click(v, row, cell, false);
        View& w = views[v];
        if (!Captures(w, cell))
            return;
        if (w.anchor == -1)
            w.anchor = w.caret;
        std::tie(w.caret, w.ascii) = HitTest(w, toRow, toCell);
        if (w.caret == w.anchor)
            w.anchor = -1;
    }

    // Scrolling moves the view, never the caret.
    void Scroll(int v, Scroll code)
    {
        View& w = views[v];
        switch (code) {
        case Scroll::LineUp: LineUp(w); break;
        case Scroll::LineDown: LineDown(w); break;
        case Scroll::PageUp:
            if (w.top - w.Page() >= 0)
                w.top -= w.Page();
            break;
        case Scroll::PageDown: w.top = w.top + w.Page() < Size() ? w.top + w.Page() : BottomTop(w); break;
        case Scroll::Top: w.top = 0; break;
        case Scroll::Bottom: w.top = BottomTop(w); break;
        }
    }

    // ---- undo and redo

    void Undo(int v) { Step(v, true); }
    void Redo(int v) { Step(v, false); }

    // ---- the clipboard and the byte commands; `yes` answers the length warning

    void Copy(int v)
    {
        const View& w = views[v];
        if (w.anchor == -1 || w.anchor == w.caret)
            return;
        const Run r = *SelectionInData(w);
        clipboard = Bytes(bytes.begin() + r.start, bytes.begin() + r.end);
        clipboardOffered = true;
    }

    void Cut(int v, bool yes)
    {
        View& w = views[v];
        if (w.anchor == -1 || w.anchor == w.caret)
            return;
        MoveCaretTo(w, w.caret);
        Copy(v);
        if (yes)
            DeleteSelection(v, true);
    }

    void Paste(int v, bool yes)
    {
        if (!clipboardOffered || !yes || !clipboard)
            return;
        View& w = views[v];
        MoveCaretTo(w, w.caret);
        if (w.anchor != -1)
            DeleteSelection(v, false);
        const std::int32_t at = std::min(w.caret, Size());
        const Bytes pasted = *clipboard;
        InsertData(v, at, pasted);
        w.anchor = at;
        w.caret = at + static_cast<std::int32_t>(pasted.size());
    }

    void DeleteKey(int v) { DeleteSelection(v, true); }

    // A count out of range is refused by the dialog.
    void InsertBytes(int v, std::int64_t count, bool yes)
    {
        View& w = views[v];
        MoveCaretTo(w, w.caret);
        if (count < 0 || count > INT32_MAX - std::int64_t{Size()} || !yes)
            return;
        InsertData(v, std::min(w.caret, Size()), Bytes(static_cast<std::size_t>(count), 0));
    }

    void DeleteBytes(int v, std::int64_t count, bool yes)
    {
        View& w = views[v];
        const std::int32_t at = std::min(w.caret, Size());
        MoveCaretTo(w, w.caret);
        if (count < 0 || count > Size() - at || !yes)
            return;
        DeleteData(v, at, static_cast<std::int32_t>(count));
        KeepOnData(w);
    }

    // ---- replacing

    // The Replace dialog's OK, then its first search from the caret.
    void ReplaceDialog(int v, ReplaceState state)
    {
        replace = std::move(state);
        View& w = views[v];
        const std::int32_t d = Find(bytes, replace.find, replace.direction, replace.ignoreCase, w.caret);
        if (d >= 0)
            SelectMatch(w, d);
    }

    // The bar's "Find next": steps over a match at the caret, as the Find bar's does.
    void ReplaceNext(int v)
    {
        View& w = views[v];
        std::int32_t d = Find(bytes, replace.find, replace.direction, replace.ignoreCase, w.caret);
        if (d == w.caret)
            d = Find(bytes, replace.find, replace.direction, replace.ignoreCase,
                     replace.direction == 0 ? w.caret + 1 : w.caret - 1);
        if (d >= 0)
            SelectMatch(w, d);
    }

    void ReplaceOne(int v)
    {
        View& w = views[v];
        if (!ReplaceAtCaret(v)) {
            KeepOnData(w);
            return;
        }
        Notify(v);
        const std::int32_t d = SearchAfterReplacement(w);
        if (d >= 0)
            SelectMatch(w, d);
        else
            KeepOnData(w);
    }

    void ReplaceAll(int v)
    {
        View& w = views[v];
        while (ReplaceAtCaret(v)) {
            const std::int32_t d = SearchAfterReplacement(w);
            if (d < 0)
                break;
            SelectMatch(w, d);
        }
        KeepOnData(w);
    }

private:
    // An anchor in an empty document selects a byte that is not there.
    std::optional<Run> SelectionInData(const View& w) const
    {
        auto run = Selection(w.anchor, w.caret);
        if (run) {
            run->start = std::min(run->start, Size());
            run->end = std::min(run->end, Size());
        }
        return run;
    }

    // ---- scrolling

    std::int32_t BottomTop(const View& w) const { return std::max((Size() / w.bytesPerLine - 1) * w.bytesPerLine, 0); }
    void LineUp(View& w)
    {
        if (w.top - w.bytesPerLine >= 0)
            w.top -= w.bytesPerLine;
    }
    void LineDown(View& w)
    {
        if (w.top + w.bytesPerLine < Size())
            w.top += w.bytesPerLine;
    }
    // The top line stays on the data when the data shrinks.
    void KeepTopOnData(View& w)
    {
        while (w.top >= Size() && w.top > 0)
            w.top -= w.bytesPerLine;
    }

    void MoveCaretTo(View& w, std::int32_t o)
    {
        if (!w.InView(o)) {
            w.top = o / w.bytesPerLine * w.bytesPerLine;
            KeepTopOnData(w);
        }
        w.caret = o;
    }

    // A caret or anchor that a removal left past the last byte comes back
    // onto it; a document emptied has no selection.
    void KeepOnData(View& w, bool scroll = true)
    {
        if (w.caret > Last()) {
            if (scroll)
                MoveCaretTo(w, Last());
            else
                w.caret = Last();
        }
        if (w.anchor > Last())
            w.anchor = Size() == 0 ? -1 : Last();
    }

    void SelectMatch(View& w, std::int32_t d)
    {
        MoveCaretTo(w, d);
        w.anchor = d + static_cast<std::int32_t>(replace.find.size()) - 1;
    }

    // ---- typing

    void OnChar(int v, char32_t c, std::uint8_t byte)
    {
        View& w = views[v];
        if (c == 9)
            return;
        if (pending && (pendingView != v || w.caret != pendingOffset))
            pending = false;
        if (Size() == 0)
            return;
        if (!w.InView(w.caret))
            MoveCaretTo(w, w.caret);
        if (w.caret >= Size()) {
            w.caret = Size() - 1;
            pending = false;
        }
        std::uint8_t& at = bytes[static_cast<std::size_t>(w.caret)];
        const std::uint8_t old = at;
        bool advance = false;
        if (w.ascii) {
            Change(w, Record{kByte, w.caret, 0, old, {}});
            at = byte;
            advance = true;
        } else if (const int d = HexDigit(c); d != -1) {
            // The second digit joins the first one's record while nothing came between.
            Record* first = pending && pendingView == v && !w.undo.empty() ? &w.undo.back() : nullptr;
            if (first && first->kind == kByte && first->offset == w.caret && first->after == state)
                first->after = state = ++lastState;
            else
                Change(w, Record{kByte, w.caret, 0, old, {}});
            at = static_cast<std::uint8_t>((old * 16 + d) & 0xFF);
            if (!pending) {
                pending = true;
                pendingOffset = w.caret;
                pendingView = v;
            } else {
                pending = false;
                advance = true;
            }
        }
        if (advance && w.caret < Size() - 1) {
            ++w.caret;
            if (w.caret > w.LastShown())
                LineDown(w);
        }
    }

    // ---- the primitives, always recorded

    static void Append(std::vector<Record>& history, Record rec, bool* lost)
    {
        if (history.size() == kHistoryLimit) {
            history.erase(history.begin());
            if (lost)
                *lost = true;
        }
        history.push_back(std::move(rec));
    }

    // A change made through w: new contents, and its record.
    void Change(View& w, Record rec)
    {
        rec.before = state;
        rec.after = state = ++lastState;
        Append(w.undo, std::move(rec), &w.undoLost);
    }

    // A change at `offset` moves the byte a pending digit was typed into.
    void Moved(std::int32_t offset)
    {
        if (pending && offset <= pendingOffset)
            pending = false;
    }

    // A history after another view moved bytes: `count` inserted before the
    // byte at `at`, or removed from there. Walking from the last record, the
    // change is seen as each record's revert would leave it; the first
    // record it cuts into goes, with all before it.
    static void Follow(std::vector<Record>& history, std::int32_t at, std::int32_t count, bool insert, bool* lost)
    {
        if (count == 0)
            return;
        for (std::size_t i = history.size(); i-- > 0;) {
            Record& r = history[i];
            const std::int32_t end = r.offset + (r.kind == kDelete ? 0 : r.kind == kByte ? 1 : r.length);
            if (insert ? at <= r.offset : at + count <= r.offset) {
                r.offset += insert ? count : -count;
                continue;
            }
            if (at < end || (!insert && at < r.offset)) {
                history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                if (lost)
                    *lost = true;
                return;
            }
            if (r.kind == kInsert)
                at -= r.length;
            else if (r.kind == kDelete)
                at += r.length;
        }
    }
    void OthersFollow(int v, std::int32_t at, std::int32_t count, bool insert)
    {
        for (int i = 0; i < static_cast<int>(views.size()); ++i) {
            if (i == v)
                continue;
            Follow(views[i].undo, at, count, insert, &views[i].undoLost);
            Follow(views[i].redo, at, count, insert, nullptr);
        }
    }

    // The other views take a new size: caret, anchor and top line back on the data.
    void Notify(int v)
    {
        for (int i = 0; i < static_cast<int>(views.size()); ++i) {
            View& w = views[i];
            if (i == v || w.dataSize == Size())
                continue;
            w.dataSize = Size();
            KeepTopOnData(w);
            KeepOnData(w, false);
        }
    }

    void InsertData(int v, std::int32_t offset, const Bytes& run)
    {
        bytes.insert(bytes.begin() + offset, run.begin(), run.end());
        Change(views[v], Record{kInsert, offset, static_cast<std::int32_t>(run.size()), 0, {}});
        OthersFollow(v, offset, static_cast<std::int32_t>(run.size()), true);
        Changed(v, offset);
    }

    void DeleteData(int v, std::int32_t offset, std::int32_t count)
    {
        Change(views[v], Record{kDelete, offset, count, 0, Cut(offset, count)});
        OthersFollow(v, offset, count, false);
        Changed(v, offset);
    }

    void Changed(int v, std::int32_t offset)
    {
        Moved(offset);
        views[v].dataSize = Size();
        KeepTopOnData(views[v]);
        Notify(v);
    }

    Bytes Cut(std::int32_t offset, std::int32_t count)
    {
        Bytes run(bytes.begin() + offset, bytes.begin() + offset + count);
        bytes.erase(bytes.begin() + offset, bytes.begin() + offset + count);
        return run;
    }

    // Delete selection; `keepOnData` brings a caret left past the end back
    // (Paste inserts where the selection began instead).
    void DeleteSelection(int v, bool keepOnData)
    {
        View& w = views[v];
        const auto run = SelectionInData(w);
        if (!run)
            return;
        w.caret = run->start;
        w.anchor = -1;
        DeleteData(v, run->start, run->end - run->start);
        if (keepOnData)
            KeepOnData(w);
    }

    bool Fits(const Record& r) const
    {
        switch (r.kind) {
        case kByte: return r.offset < Size();
        case kInsert:
        case kBlock: return r.offset + r.length <= Size();
        case kDelete: return r.offset <= Size();
        }
        return false;
    }

    void Step(int v, bool undo)
    {
        View& w = views[v];
        std::vector<Record>& from = undo ? w.undo : w.redo;
        std::vector<Record>& to = undo ? w.redo : w.undo;
        if (from.empty())
            return;
        Record r = std::move(from.back());
        from.pop_back();
        // A record that another view's edits left outside the bytes is dropped.
        if (!Fits(r)) {
            if (undo)
                w.undoLost = true;
            return;
        }
        Record reverse{r.kind, r.offset, r.length, 0, {}};
        switch (r.kind) {
        case kByte:
            reverse.value = bytes[r.offset];
            bytes[r.offset] = r.value;
            break;
        case kInsert:
            reverse.kind = kDelete;
            reverse.saved = Cut(r.offset, r.length);
            OthersFollow(v, r.offset, r.length, false);
            break;
        case kDelete:
            reverse.kind = kInsert;
            bytes.insert(bytes.begin() + r.offset, r.saved.begin(), r.saved.end());
            OthersFollow(v, r.offset, r.length, true);
            break;
        case kBlock:
            reverse.saved.assign(bytes.begin() + r.offset, bytes.begin() + r.offset + r.length);
            std::copy(r.saved.begin(), r.saved.end(), bytes.begin() + r.offset);
            break;
        }
        // Exact only from the contents the change left; after other changes, new contents.
        reverse.before = state;
        state = r.after == state ? r.before : ++lastState;
        reverse.after = state;
        Append(to, std::move(reverse), undo ? nullptr : &w.undoLost);
        pending = false;
        w.dataSize = Size();
        KeepTopOnData(w);
        MoveCaretTo(w, r.offset);
        KeepOnData(w);
        if (r.kind != kByte || !undo)
            w.anchor = -1;
        Notify(v);
    }

    std::int32_t SearchAfterReplacement(const View& w) const
    {
        // Up resumes before the replaced bytes, which start r bytes before the caret.
        const auto r = static_cast<std::int32_t>(replace.replace.size());
        return Find(bytes, replace.find, replace.direction, replace.ignoreCase,
                    replace.direction == 0 ? w.caret : w.caret - r - 1);
    }

    // One replacement at the caret, recorded; false when the find pattern
    // is empty or does not fit between the caret and the end.
    bool ReplaceAtCaret(int v)
    {
        View& w = views[v];
        const auto n = static_cast<std::int32_t>(replace.find.size());
        const auto r = static_cast<std::int32_t>(replace.replace.size());
        const std::int32_t c = w.caret;
        if (n == 0 || c > Size() - n)
            return false;
        if (n == r) {
            Change(w, Record{kBlock, c, n, 0, Bytes(bytes.begin() + c, bytes.begin() + c + n)});
            std::copy(replace.replace.begin(), replace.replace.end(), bytes.begin() + c);
        } else {
            DeleteData(v, c, n);
            InsertData(v, c, replace.replace);
        }
        w.anchor = std::min(c, Size() - 1);
        w.caret = c + r;
        return true;
    }
};

} // namespace model

// Drawing modal dialogs: each control drawn in software into the dialog's
// canvas (labels, push buttons, check boxes, drop-down lists with their
// dropped list, edits with selection and caret), texts in the dialog font,
// and the canvas handed to the dialog's SDL window.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/win32/private/dialog.h"
#include "platform/win32/private/dialog_font.h"
#include "platform/win32/private/user_sdl.h"
#include "unicode/utf8.h"

namespace platform::win32::dialog {

using unicode::Utf8ToCodePoints;

namespace {

// Colours of the system's light dialog theme (0xRRGGBB).
constexpr std::uint32_t kFace = 0xF0F0F0;
constexpr std::uint32_t kText = 0x000000;
constexpr std::uint32_t kGrayText = 0x838383;
constexpr std::uint32_t kButtonFace = 0xE1E1E1;
constexpr std::uint32_t kButtonBorder = 0xADADAD;
constexpr std::uint32_t kAccent = 0x0078D7; // default and focused borders, highlights
constexpr std::uint32_t kPressedFace = 0xCCE4F7;
constexpr std::uint32_t kPressedBorder = 0x005499;
constexpr std::uint32_t kDisabledFace = 0xCCCCCC;
constexpr std::uint32_t kDisabledBorder = 0xBFBFBF;
constexpr std::uint32_t kWindow = 0xFFFFFF;
constexpr std::uint32_t kEditBorder = 0x7A7A7A;
constexpr std::uint32_t kHighlightText = 0xFFFFFF;
constexpr std::uint32_t kListBorder = 0x646464;
constexpr std::uint32_t kMark = 0x333333;
constexpr std::uint32_t kScrollTrack = 0xF0F0F0;
constexpr std::uint32_t kScrollThumb = 0xC2C2C2;

constexpr int kArrowWidth = 17;  // a drop-down list's arrow button
constexpr int kCheckSize = 13;   // a check box's box
constexpr int kTextMargin = 4;   // between a field's border and its text
constexpr int kMaxDropRows = 30; // entries a dropped list shows at most, as Windows does

// The check mark and the drop-down arrow, one text row per pixel row.
const char* const kCheckMark[] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
// Nine columns by five rows. DrawComboBox centres it with those two sizes written out as 9 and 5,
// so a change of shape here must be matched there.
const char* const kArrow[] = {"#.......#", ".#.....#.", "..#...#..", "...#.#...", "....#...."};

// Cuts the rectangle to the canvas before writing, so a box may hang over an edge: x -3 with width
// 10 fills columns 0 to 6. The alpha byte is forced to 0xFF, since colours are passed as 0xRRGGBB.
void Fill(Canvas& canvas, const Clip& r, std::uint32_t rgb)
{
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.width, canvas.width), y1 = std::min(r.y + r.height, canvas.height);
    for (int y = y0; y < y1; ++y)
        std::fill_n(canvas.pixels.begin() + static_cast<std::ptrdiff_t>(y) * canvas.width + x0, std::max(0, x1 - x0),
                    0xFF000000u | rgb);
}

// The border lies inside the rectangle, with its last row at y + height - 1, so Inset by 1 gives
// the next ring inwards.
void Frame(Canvas& canvas, const Clip& r, std::uint32_t rgb)
{
    Fill(canvas, {r.x, r.y, r.width, 1}, rgb);
    Fill(canvas, {r.x, r.y + r.height - 1, r.width, 1}, rgb);
    Fill(canvas, {r.x, r.y, 1, r.height}, rgb);
    Fill(canvas, {r.x + r.width - 1, r.y, 1, r.height}, rgb);
}

// Points outside the canvas are dropped one by one, so FocusFrame and Pattern need no clipping of
// their own.
void Plot(Canvas& canvas, int x, int y, std::uint32_t rgb)
{
    if (x >= 0 && y >= 0 && x < canvas.width && y < canvas.height)
        canvas.pixels[static_cast<std::size_t>(y) * canvas.width + x] = 0xFF000000u | rgb;
}

// The dotted rectangle that marks the keyboard focus.
void FocusFrame(Canvas& canvas, const Clip& r)
{
    // Every second pixel, counted from the rectangle's own corner: a width of 5 marks columns 0, 2
    // and 4.
    for (int x = r.x; x < r.x + r.width; x += 2) {
        Plot(canvas, x, r.y, kText);
        Plot(canvas, x, r.y + r.height - 1, kText);
    }
    for (int y = r.y; y < r.y + r.height; y += 2) {
        Plot(canvas, r.x, y, kText);
        Plot(canvas, r.x + r.width - 1, y, kText);
    }
}

// Only '#' is plotted; other characters leave what was drawn before. Each row ends at its
// terminating zero, while the number of rows comes from the array's type.
template <std::size_t N>
void Pattern(Canvas& canvas, int x, int y, const char* const (&rows)[N], std::uint32_t rgb)
{
    for (std::size_t row = 0; row < N; ++row)
        for (int column = 0; rows[row][column]; ++column)
            if (rows[row][column] == '#')
                Plot(canvas, x + column, y + static_cast<int>(row), rgb);
}

Clip Inset(const Clip& r, int by)
{
    // A rectangle smaller than twice the inset shrinks to size zero instead of going negative.
    return {r.x + by, r.y + by, std::max(0, r.width - 2 * by), std::max(0, r.height - 2 * by)};
}

Clip Intersect(const Clip& a, const Clip& b)
{
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not meet give a width or height of zero, which Fill then draws as
    // nothing.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Clip BoxOf(const ControlView& v)
{
    return {v.x, v.y, v.width, v.height};
}

// The push button that Enter presses: the focused one, else the default one.
bool LooksDefault(Dialog& d, const Control& c)
{
    // A focused push button takes the default look away from the dialog's default one. With the
    // focus on another kind of control, or nowhere, the default id decides, and an id of 0 means
    // there is none, so controls with id 0 do not match.
    const Control* focus = Focused(d);
    if (focus && focus->kind == Kind::Button)
        return focus == &c;
    return c.id == d.defaultId && d.defaultId != 0;
}

// A label's lines: broken at spaces to fit the width (and at line breaks),
// unless the style asks for one line.
std::vector<std::u32string> LabelLines(TextFace& face, const std::u32string& text, int width, bool wrap)
{
    std::vector<std::u32string> lines;
    std::size_t start = 0;
    // One round for each stretch between line breaks. A failed find gives npos, which the min
    // turns into the end of the text. An empty text still yields one empty line, and a text that
    // ends in a line break yields a last empty one.
    for (;;) {
        const std::size_t end = std::min(text.find(U'\n', start), text.size());
        std::u32string line;
        std::size_t word = start;
        // Runs while word equals end too, so an empty stretch or a trailing space still takes one
        // empty piece; substr allows a start equal to the size.
        while (word <= end) {
            const std::size_t space = std::min(text.find(U' ', word), end);
            const std::u32string piece = text.substr(word, space - word);
            const std::u32string joined = word == start ? piece : line + U' ' + piece;
            // The first word of a stretch is accepted whatever its width, and a word is not split.
            // With 6 pixels a character and a width of 40, "one two six" becomes three lines,
            // because "one two" already needs 42.
            if (wrap && word != start && face.Width(joined) > width) {
                lines.push_back(line);
                line = piece;
            } else {
                line = joined;
            }
            word = space + 1;
        }
        lines.push_back(line);
        if (end >= text.size())
            return lines;
        start = end + 1;
    }
}

void DrawLabel(Dialog& d, TextFace& face, const Control&, const ControlView& v)
{
    // The low five bits of a static control's style are one number, not flags, so they are masked
    // out and compared as a whole.
    const DWORD type = v.style & 0x1F;
    const bool wrap = type != 0x0B && type != 0x0C; // SS_SIMPLE, SS_LEFTNOWORDWRAP
    const Clip box = BoxOf(v);
    int top = v.y;
    for (const std::u32string& line : LabelLines(face, Utf8ToCodePoints(v.text), v.width, wrap)) {
        // A line wider than the label gives a negative remainder, so a centred line starts left of
        // the box and a right-aligned one keeps its end at the right edge; the box goes along as
        // the clip.
        const int width = face.Width(line);
        int x = v.x;
        if (type == SS_CENTER)
            x += (v.width - width) / 2;
        else if (type == SS_RIGHT)
            x += v.width - width;
        face.Draw(d.canvas, box, x, top, line, v.enabled ? kText : kGrayText);
        top += face.lineHeight();
    }
}

void DrawButton(Dialog& d, TextFace& face, const Control& c, const ControlView& v)
{
    const Clip box = BoxOf(v);
    // A disabled button does not look pressed even if its pressed flag is still set. The colours
    // are chosen in the order disabled, pressed, default, plain.
    const bool pressed = c.pressed && v.enabled;
    std::uint32_t fill = kButtonFace, border = kButtonBorder;
    if (!v.enabled) {
        fill = kDisabledFace;
        border = kDisabledBorder;
    } else if (pressed) {
        fill = kPressedFace;
        border = kPressedBorder;
    } else if (LooksDefault(d, c)) {
        border = kAccent;
    }
    Fill(d.canvas, box, fill);
    Frame(d.canvas, box, border);
    const bool focused = d.focus == c.window && v.enabled;
    // A second ring inside the first makes the accent border two pixels thick while the button has
    // the focus and is not held down.
    if (focused && !pressed)
        Frame(d.canvas, Inset(box, 1), kAccent);
    const std::u32string text = Utf8ToCodePoints(v.text);
    // The caption moves one pixel right and down while the button is held, which gives the
    // impression of it sinking.
    const int shift = pressed ? 1 : 0;
    face.Draw(d.canvas, Inset(box, 2), v.x + (v.width - face.Width(text)) / 2 + shift,
              v.y + (v.height - face.lineHeight()) / 2 + shift, text, v.enabled ? kText : kGrayText);
    // Drawn after the caption so that the dots stay visible where a long text reaches them.
    if (focused)
        FocusFrame(d.canvas, Inset(box, 3));
}

void DrawCheckBox(Dialog& d, TextFace& face, const Control& c, const ControlView& v)
{
    // The box keeps its fixed size and is centred on the control's height: a height of 20 puts it
    // 3 pixels down.
    const Clip box{v.x, v.y + (v.height - kCheckSize) / 2, kCheckSize, kCheckSize};
    Fill(d.canvas, box, !v.enabled ? kFace : c.pressed ? kPressedFace : kWindow);
    Frame(d.canvas, box, v.enabled ? kMark : kDisabledBorder);
    // The mark is 7 by 7, so an offset of 3 centres it in the 13 pixel box (3 + 7 + 3).
    if (c.checked)
        Pattern(d.canvas, box.x + 3, box.y + 3, kCheckMark, v.enabled ? kMark : kDisabledBorder);
    const std::u32string text = Utf8ToCodePoints(v.text);
    const int x = v.x + kCheckSize + 4, top = v.y + (v.height - face.lineHeight()) / 2;
    face.Draw(d.canvas, BoxOf(v), x, top, text, v.enabled ? kText : kGrayText);
    // The focus goes around the text, not the box, with two pixels to spare at the sides and one
    // above and below, cut to the control's own rectangle.
    if (d.focus == c.window && v.enabled)
        FocusFrame(d.canvas, Intersect(Clip{x - 2, top - 1, face.Width(text) + 4, face.lineHeight() + 2}, BoxOf(v)));
}

void DrawComboBox(Dialog& d, TextFace& face, const Control& c, const ControlView& v)
{
    const Clip box = BoxOf(v);
    Fill(d.canvas, box, v.enabled ? kButtonFace : kDisabledFace);
    Frame(d.canvas, box, v.enabled ? (c.dropped ? kAccent : kButtonBorder) : kDisabledBorder);
    Pattern(d.canvas, v.x + v.width - kArrowWidth + (kArrowWidth - 9) / 2, v.y + (v.height - 5) / 2, kArrow,
            v.enabled ? kMark : kGrayText);
    // Starts 3 pixels in and ends one pixel before the arrow's area: its right edge is at v.width
    // - 18, the arrow's area begins at v.width - 17.
    const Clip field{v.x + 3, v.y + 3, std::max(0, v.width - kArrowWidth - 4), std::max(0, v.height - 6)};
    std::uint32_t ink = v.enabled ? kText : kGrayText;
    // The field is highlighted only while the list is closed; once dropped, the highlight is on
    // the hot row that DrawDropList paints.
    if (d.focus == c.window && v.enabled && !c.dropped) {
        Fill(d.canvas, field, kAccent);
        ink = kHighlightText;
    }
    // A selection of -1, or one past the entries, leaves the field without text.
    if (c.selection >= 0 && c.selection < static_cast<int>(c.entries.size()))
        face.Draw(d.canvas, field, v.x + kTextMargin + 1, v.y + (v.height - face.lineHeight()) / 2,
                  Utf8ToCodePoints(c.entries[static_cast<std::size_t>(c.selection)]), ink);
}

void DrawDropList(Dialog& d, TextFace& face, Control& c)
{
    // The same geometry that ScrollToHot uses, worked out afresh, so the rows painted match the
    // rows it scrolls by.
    const DropList list = DropListOf(d, c);
    const Clip box{list.x, list.y, list.width, list.height};
    Fill(d.canvas, box, kWindow);
    Frame(d.canvas, box, kListBorder);
    const int count = static_cast<int>(c.entries.size());
    const int rowWidth = list.width - 2 - (list.scrollBar ? kScrollBarWidth : 0);
    // Rows count from the first entry in view, c.top. The second test stops at the last entry,
    // which an empty list needs because it still has one row.
    for (int row = 0; row < list.rows && c.top + row < count; ++row) {
        const int entry = c.top + row;
        const Clip line{list.x + 1, list.y + 1 + row * list.rowHeight, rowWidth, list.rowHeight};
        std::uint32_t ink = kText;
        if (entry == c.hot) {
            Fill(d.canvas, line, kAccent);
            ink = kHighlightText;
        }
        face.Draw(d.canvas, line, line.x + kTextMargin, line.y + (list.rowHeight - face.lineHeight()) / 2,
                  Utf8ToCodePoints(c.entries[static_cast<std::size_t>(entry)]), ink);
    }
    if (list.scrollBar) {
        const Clip track{list.x + list.width - 1 - kScrollBarWidth, list.y + 1, kScrollBarWidth, list.height - 2};
        Fill(d.canvas, track, kScrollTrack);
        // The thumb is to the track as the visible rows are to all entries, but at least 8 pixels.
        // With 60 entries, 30 rows and a track of 450 it is 225 high; at the last top, 30, it
        // starts at 225 and ends flush with the track.
        const int thumb = std::max(8, track.height * list.rows / std::max(1, count));
        const int travel = std::max(1, count - list.rows);
        Fill(d.canvas, {track.x + 1, track.y + (track.height - thumb) * c.top / travel, track.width - 2, thumb},
             kScrollThumb);
    }
}

// What an edit shows: its text, or one dot a character for passwords.
std::u32string EditShown(const ControlView& v)
{
    std::u32string text = Utf8ToCodePoints(v.text);
    // Replaces characters one for one, so caret, anchor and click positions mean the same in the
    // dots as in the text.
    if (v.style & ES_PASSWORD)
        std::fill(text.begin(), text.end(), U'\u25CF');
    return text;
}

// Keeps the caret inside the edit's text area; answers that area.
Clip ScrollEdit(Control& c, const ControlView& v, const std::vector<int>& offsets)
{
    // The width is at least 1, so the last visible column used below, area.width - 1, is not
    // negative in a very narrow edit.
    const Clip area{v.x + kTextMargin, v.y + 2, std::max(1, v.width - 2 * kTextMargin), std::max(0, v.height - 4)};
    // There is one more offset than characters, so the last valid index is the position after the
    // text; a caret beyond a shortened text is taken as there.
    const std::size_t caret = std::min(c.caret, offsets.size() - 1);
    const int at = offsets[caret], total = offsets.back();
    // Scrolls just far enough to leave the caret's one pixel in the last column: with an area of
    // 100 and the caret at 150, scroll becomes 51 and the caret shows in column 99.
    if (at - c.scroll > area.width - 1)
        c.scroll = at - area.width + 1;
    if (at < c.scroll)
        c.scroll = at;
    // Takes back scroll that is no longer needed once the text got shorter; a text that fits with
    // its caret returns to 0.
    c.scroll = std::clamp(c.scroll, 0, std::max(0, total - area.width + 1));
    return area;
}

void DrawEdit(Dialog& d, TextFace& face, Control& c, const ControlView& v)
{
    const Clip box = BoxOf(v);
    const bool focused = d.focus == c.window && v.enabled;
    Fill(d.canvas, box, v.enabled ? kWindow : kFace);
    Frame(d.canvas, box, !v.enabled ? kDisabledBorder : focused ? kAccent : kEditBorder);
    const std::u32string text = EditShown(v);
    const std::vector<int> offsets = face.Offsets(text);
    // This changes c.scroll, so it must come before x is worked out. EditPositionAt later reads
    // the same scroll to place a click.
    const Clip area = ScrollEdit(c, v, offsets);
    const int x = area.x - c.scroll, top = v.y + (v.height - face.lineHeight()) / 2;
    face.Draw(d.canvas, area, x, top, text, v.enabled ? kText : kGrayText);
    if (!focused)
        return;
    // Caret and anchor may stand in either order and may lie past the end of the text, so they are
    // sorted and limited before they index the offsets.
    const std::size_t from = std::min({c.caret, c.anchor, text.size()});
    const std::size_t to = std::min(std::max(c.caret, c.anchor), text.size());
    if (from != to) {
        const Clip selected =
            Intersect(area, Clip{x + offsets[from], top, offsets[to] - offsets[from], face.lineHeight()});
        Fill(d.canvas, selected, kAccent);
        // The whole text is drawn again from the same x, clipped to the selection, so the light
        // glyphs fall exactly on the dark ones, even where the selection's edge cuts through one.
        face.Draw(d.canvas, selected, x, top, text, kHighlightText);
    }
    Fill(d.canvas, Intersect(area, Clip{x + offsets[std::min(c.caret, text.size())], top, 1, face.lineHeight()}),
         kText);
}

} // namespace

// A horizontal unit is a quarter of the font's average letter width. Dividing by 4.0 keeps the
// fraction for the rounding: 25 units at a width of 6 are 37.5, so 38 pixels.
int UnitsToPixelsX(int pointSize, int units)
{
    return static_cast<int>(std::lround(units * TextFace::ForPointSize(pointSize).averageWidth() / 4.0));
}

// A vertical unit is an eighth of the line height: 14 units at a height of 13 are 22.75, so 23
// pixels.
int UnitsToPixelsY(int pointSize, int units)
{
    return static_cast<int>(std::lround(units * TextFace::ForPointSize(pointSize).lineHeight() / 8.0));
}

int ComboFieldHeight(int pointSize)
{
    return TextFace::ForPointSize(pointSize).lineHeight() + 8;
}

DropList DropListOf(const Dialog& d, const Control& combo)
{
    TextFace& face = TextFace::ForPointSize(d.pointSize);
    const ControlView v = View(combo);
    RECT client{};
    GetClientRect(d.window, &client);
    DropList list;
    list.rowHeight = face.lineHeight() + 2;
    const int count = static_cast<int>(combo.entries.size());
    // At least one row, so that an empty list still drops as a blank one.
    const int wanted = std::clamp(count, 1, kMaxDropRows);
    // Below the field when it fits there (or fits better than above): the
    // list is drawn inside the dialog's window.
    const int below = (client.bottom - (v.y + v.height) - 2) / list.rowHeight;
    // Both counts leave 2 pixels for the list's frame. With rows of 15, a client height of 200 and
    // a field from 100 to 121, 5 rows fit below and 6 above, so a list of 10 opens upwards with 6.
    const int above = (v.y - 2) / list.rowHeight;
    const bool down = below >= wanted || below >= above;
    // One row is kept even when neither side has room for it.
    list.rows = std::min(wanted, std::max(1, down ? below : above));
    list.height = list.rows * list.rowHeight + 2;
    list.x = v.x;
    list.width = v.width;
    list.y = down ? v.y + v.height : v.y - list.height;
    list.scrollBar = list.rows < count;
    return list;
}

void ScrollToHot(const Dialog& d, Control& combo)
{
    const DropList list = DropListOf(d, combo);
    const int count = static_cast<int>(combo.entries.size());
    // Moves the view no further than needed to show the hot entry: with 5 rows, top 3 and hot 12,
    // top becomes 8. A hot of -1 leaves the view to the limit below.
    if (combo.hot >= 0)
        combo.top = std::clamp(combo.top, combo.hot - list.rows + 1, combo.hot);
    combo.top = std::clamp(combo.top, 0, std::max(0, count - list.rows));
}

// Here x counts from the edit's own left edge, not the dialog's. The answer is the nearest gap
// between characters; a tie goes to the earlier one, so with offsets 0, 6 and 12 a point at 9
// gives position 1.
std::size_t EditPositionAt(const Dialog& d, const Control& edit, int x)
{
    TextFace& face = TextFace::ForPointSize(d.pointSize);
    const std::vector<int> offsets = face.Offsets(EditShown(View(edit)));
    const int at = x - kTextMargin + edit.scroll;
    std::size_t best = 0;
    for (std::size_t i = 1; i < offsets.size(); ++i)
        if (std::abs(offsets[i] - at) < std::abs(offsets[best] - at))
            best = i;
    return best;
}

// Repaints the whole canvas from the controls' present state without touching the window; Present
// copies the result there. It is not a pure read, as drawing an edit may change its scroll.
void Render(Dialog& d)
{
    RECT client{};
    GetClientRect(d.window, &client);
    Canvas& canvas = d.canvas;
    canvas.width = std::max<int>(1, client.right);
    canvas.height = std::max<int>(1, client.bottom);
    canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height, 0xFF000000u | kFace);
    TextFace& face = TextFace::ForPointSize(d.pointSize);
    // The dropped list is kept for after the loop, so that it covers controls that come later in
    // the order.
    Control* dropped = nullptr;
    for (auto& c : d.controls) {
        const ControlView v = View(*c);
        if (!v.visible)
            continue;
        switch (c->kind) {
        case Kind::Static:
            DrawLabel(d, face, *c, v);
            break;
        case Kind::Button:
            DrawButton(d, face, *c, v);
            break;
        case Kind::CheckBox:
            DrawCheckBox(d, face, *c, v);
            break;
        case Kind::ComboBox:
            DrawComboBox(d, face, *c, v);
            if (c->dropped)
                dropped = c.get();
            break;
        case Kind::Edit:
            DrawEdit(d, face, *c, v);
            break;
        case Kind::Other:
            break;
        }
    }
    if (dropped)
        DrawDropList(d, face, *dropped);
}

void Present(const Dialog& d)
{
    SDL_Window* window = GetSdlWindow(d.window);
    // The canvas is left as it is when the window has no SDL window or surface, or when Render has
    // not filled it yet; nothing is shown then.
    SDL_Surface* target = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!target || d.canvas.pixels.empty())
        return;
    // This surface borrows the canvas's pixels without copying them, so the canvas must not be
    // resized until it is freed. SDL takes a non-const pointer, but the blit only reads from it. A
    // row is width * 4 bytes.
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(d.canvas.pixels.data()), d.canvas.width,
                                           d.canvas.height, 32, d.canvas.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!source)
        return;
    // Pixels are copied as they are instead of being blended by their alpha.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(window);
}

} // namespace platform::win32::dialog

/*
 * Holds a skin's colours, sizes, texts and icon numbers, and draws panes, windows, tabs and icons
 * from them. Four tables supply keys and defaults; the constructor copies them into the skin's own
 * arrays, the setters and deserializeAttributes overwrite those, and the draw methods read them
 * afresh at each call. Shapes are built from one-pixel strips and nested rectangles, so the order
 * of the fills decides what stays visible. Public draw methods test the driver before they use the
 * private helpers, which do not test it; drawIcon goes through the sprite bank instead.
 */
#include "CGUISkin.h"

#include "kel/gui/IGUIElement.h"
#include "kel/io/IAttributes.h"

namespace kel::gui
{

namespace
{

// The two columns are defaults for the two families of looks; alpha sits in the top byte, so
// 0x65323232 is a dark gray with alpha 0x65.
struct SColorEntry
{
    // Also the key in saved attributes, so after a rename the value in an older file is no longer
    // found.
    const c8* name;
    u32 classic;
    u32 corvid;
};

struct SSizeEntry
{
    const c8* name;
    s32 classic;
    s32 corvid;
};

struct STextEntry
{
    const c8* name;
    const wchar* text;
};

struct SIconEntry
{
    const c8* name;
    u32 sprite;
};

// A row's position is the enum value it serves, so rows must stay in enum order. A surplus row
// fails to compile, but a missing one would leave a null name and zero colours at the end.
constexpr SColorEntry Colors[GUI_COLOR_COUNT] = {
    {"3DDarkShadow", 0x65323232, 0x60767982},    {"3DShadow", 0x65828282, 0x50e4e8f1},
    {"3DFace", 0x65d2d2d2, 0xc0cbd2d9},          {"3DHighlight", 0x65ffffff, 0x40c7ccdc},
    {"3DLight", 0x65d2d2d2, 0x802e313a},         {"ActiveBorder", 0x65100e73, 0x80404040},
    {"ActiveCaption", 0xffffffff, 0xffd0d0d0},   {"AppWorkspace", 0x65646464, 0xc0646464},
    {"ButtonText", 0xf00a0a0a, 0xd0161616},      {"GrayText", 0xf0828282, 0x3c141414},
    {"Highlight", 0x6508246b, 0x6c606060},       {"HighlightText", 0xf0ffffff, 0xd0e0e0e0},
    {"InactiveBorder", 0x65a5a5a5, 0xf0a5a5a5},  {"InactiveCaption", 0xff1e1e1e, 0xffd2d2d2},
    {"ToolTip", 0xc8000000, 0xf00f2033},         {"ToolTipBackground", 0xc8ffffe1, 0xc0cbd2d9},
    {"ScrollBar", 0x65e6e6e6, 0xf0e0e0e0},       {"Window", 0x65ffffff, 0xf0f0f0f0},
    {"WindowSymbol", 0xc80a0a0a, 0xd0161616},    {"Icon", 0xc8ffffff, 0xd0161616},
    {"IconHighlight", 0xc808246b, 0xd0606060},   {"GrayWindowSymbol", 0xf0646464, 0x3c101010},
    {"Editable", 0xffffffff, 0xf0ffffff},        {"GrayEditable", 0xff787878, 0xf0cccccc},
    {"FocusedEditable", 0xfff0f0ff, 0xf0fffff0},
};

// The columns differ only in MenuHeight and in the four text distances.
constexpr SSizeEntry Sizes[GUI_SIZE_COUNT] = {
    {"ScrollBarSize", 14, 14},
    {"MenuHeight", 30, 48},
    {"WindowButtonWidth", 15, 15},
    {"CheckBoxWidth", 18, 18},
    {"MessageBoxWidth", 500, 500},
    {"MessageBoxHeight", 200, 200},
    {"ButtonWidth", 80, 80},
    {"ButtonHeight", 30, 30},
    {"TextDistanceX", 2, 3},
    {"TextDistanceY", 0, 2},
    {"TitleBarTextX", 2, 3},
    {"TitleBarTextY", 0, 2},
    {"MessageBoxGapSpace", 15, 15},
    {"MessageBoxMinTextWidth", 0, 0},
    {"MessageBoxMaxTextWidth", 500, 500},
    {"MessageBoxMinTextHeight", 0, 0},
    {"MessageBoxMaxTextHeight", 99999, 99999},
    {"ButtonPressedImageOffsetX", 1, 1},
    {"ButtonPressedImageOffsetY", 1, 1},
    {"ButtonPressedTextOffsetX", 0, 0},
    {"ButtonPressedTextOffsetY", 2, 2},
};

// There is one text column because the looks share their captions.
constexpr STextEntry Texts[GUI_TEXT_COUNT] = {
    {"MessageBoxOkay", L"OK"},
    {"MessageBoxCancel", L"Cancel"},
    {"MessageBoxYes", L"Yes"},
    {"MessageBoxNo", L"No"},
    {"WindowButtonClose", L"Close"},
    {"WindowButtonMaximize", L"Maximize"},
    {"WindowButtonMinimize", L"Minimize"},
    {"WindowButtonRestore", L"Restore"},
};

// These are sprite numbers in the sprite bank, not texture numbers. Two icons may share one:
// cursorRight and menuMore both use 232.
constexpr SIconEntry Icons[GUI_ICON_COUNT] = {
    {"windowMaximize", 225}, {"windowRestore", 226},   {"windowClose", 227},
    {"windowMinimize", 228}, {"windowResize", 242},    {"cursorUp", 229},
    {"cursorDown", 230},     {"cursorLeft", 231},      {"cursorRight", 232},
    {"menuMore", 232},       {"checkBoxChecked", 233}, {"dropDown", 234},
    {"smallCursorUp", 235},  {"smallCursorDown", 236}, {"radioButtonChecked", 237},
    {"moreLeft", 238},       {"moreRight", 239},       {"moreUp", 240},
    {"moreDown", 241},       {"expand", 243},          {"collapse", 244},
    {"file", 245},           {"directory", 246},
};

using video::SColor;

// Each channel b x (1 - d) + a x d, rounded.
SColor mix(SColor a, SColor b, f32 d) { return a.getInterpolated(b, d); }

// Nine tenths of the colour plus one tenth of opaque white. Alpha is mixed as well, so 0x65 (101)
// rises to 116.
SColor lighten10(SColor c) { return mix(c, SColor(0xFFFFFFFF), 0.9f); }

// Four fifths of the colour plus a fifth of white, alpha included: 0xf0f0f0f0 gives 240 x 0.8 + 51
// = 243 in each channel.
SColor lighten20(SColor c) { return mix(c, SColor(0xFFFFFFFF), 0.8f); }

// The white takes the colour's own alpha, so mixing leaves alpha as it was: 0xffd0d0d0 becomes
// 0xffd9d9d9.
SColor lighten20KeepAlpha(SColor c) { return mix(c, SColor(c.getAlpha(), 255, 255, 255), 0.8f); }

// Only a fifth of each colour channel remains, so 255 becomes 51; alpha is mixed with itself and
// stays.
SColor darken20KeepAlpha(SColor c) { return mix(c, SColor(c.getAlpha(), 0, 0, 0), 0.2f); }

} // namespace

// Fonts and the sprite bank start out null; until they are set, getFont returns null and drawIcon
// draws nothing.
CGUISkin::CGUISkin(EGUISkinType type, video::IVideoDriver* driver)
    : driver_(driver),
      useGradient_(type == GUI_SKIN_WINDOWS_METALLIC || type == GUI_SKIN_CORVID),
      type_(type)
{
    // Picks the table column only. Gradients and the special shapes are chosen by separate tests
    // on the type.
    const bool corvid = type >= GUI_SKIN_CORVID;
    for (u32 i = 0; i < GUI_COLOR_COUNT; ++i)
        colors_[i] = SColor(corvid ? Colors[i].corvid : Colors[i].classic);
    for (u32 i = 0; i < GUI_SIZE_COUNT; ++i)
        sizes_[i] = corvid ? Sizes[i].corvid : Sizes[i].classic;
    for (u32 i = 0; i < GUI_TEXT_COUNT; ++i)
        texts_[i] = Texts[i].text;
    for (u32 i = 0; i < GUI_ICON_COUNT; ++i)
        icons_[i] = Icons[i].sprite;
}

// The cast to u32 turns a negative value into a huge one, so a single comparison guards both ends
// of the array. Out of range gives colour 0, which is fully transparent.
SColor CGUISkin::getColor(EGUIDefaultColor color) const
{
    return u32(color) < GUI_COLOR_COUNT ? colors_[u32(color)] : SColor(0);
}

// A value out of range is ignored, as in the other setters here.
void CGUISkin::setColor(EGUIDefaultColor which, SColor newColor)
{
    if (u32(which) < GUI_COLOR_COUNT)
        colors_[u32(which)] = newColor;
}

s32 CGUISkin::getSize(EGUIDefaultSize size) const { return u32(size) < GUI_SIZE_COUNT ? sizes_[u32(size)] : 0; }

void CGUISkin::setSize(EGUIDefaultSize which, s32 size)
{
    if (u32(which) < GUI_SIZE_COUNT)
        sizes_[u32(which)] = size;
}

// Unlike the other getters, this one answers an index out of range with entry 0, so the result is
// a string in every case. The pointer leads into the skin's own string; fetch it again after the
// text has changed.
const wchar* CGUISkin::getDefaultText(EGUIDefaultText text) const
{
    return texts_[u32(text) < GUI_TEXT_COUNT ? u32(text) : 0].chars();
}

// Null is stored as an empty text.
void CGUISkin::setDefaultText(EGUIDefaultText which, const wchar* newText)
{
    if (u32(which) < GUI_TEXT_COUNT)
        texts_[u32(which)] = newText ? newText : L"";
}

// A slot that is empty or out of range falls back to the default font, which is itself null until
// one has been set.
IGUIFont* CGUISkin::getFont(EGUIDefaultFont which) const
{
    if (u32(which) < GUI_FONT_COUNT && fonts_[u32(which)])
        return fonts_[u32(which)].get();
    return fonts_[GUI_FONT_DEFAULT].get();
}

// Null is ignored, so a slot that has a font can be given another but cannot be emptied.
void CGUISkin::setFont(IGUIFont* font, EGUIDefaultFont which)
{
    if (u32(which) < GUI_FONT_COUNT && font)
        fonts_[u32(which)] = font;
}

u32 CGUISkin::getIcon(EGUIDefaultIcon icon) const { return u32(icon) < GUI_ICON_COUNT ? icons_[u32(icon)] : 0; }

void CGUISkin::setIcon(EGUIDefaultIcon icon, u32 index)
{
    if (u32(icon) < GUI_ICON_COUNT)
        icons_[u32(icon)] = index;
}

// Writes the current values, not the table defaults. Fonts, the sprite bank and the skin type are
// left out, so whoever restores a skin must supply them separately.
void CGUISkin::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    for (u32 i = 0; i < GUI_COLOR_COUNT; ++i)
        out->addColor(Colors[i].name, colors_[i]);
    for (u32 i = 0; i < GUI_SIZE_COUNT; ++i)
        out->addInt(Sizes[i].name, sizes_[i]);
    for (u32 i = 0; i < GUI_TEXT_COUNT; ++i)
        out->addStringW(Texts[i].name, texts_[i].chars());
    // Icons go out as signed integers and are cast back to u32 on reading, which preserves every
    // bit.
    for (u32 i = 0; i < GUI_ICON_COUNT; ++i)
        out->addInt(Icons[i].name, s32(icons_[i]));
}

void CGUISkin::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    // A file may hold only some keys; the others keep their values.
    const auto has = [in](const c8* name) { return in->findAttributeIndex(name) >= 0; };
    for (u32 i = 0; i < GUI_COLOR_COUNT; ++i)
        if (has(Colors[i].name))
            colors_[i] = in->getColor(Colors[i].name);
    for (u32 i = 0; i < GUI_SIZE_COUNT; ++i)
        if (has(Sizes[i].name))
            sizes_[i] = in->getInt(Sizes[i].name);
    for (u32 i = 0; i < GUI_TEXT_COUNT; ++i)
        if (has(Texts[i].name))
            texts_[i] = in->getStringW(Texts[i].name);
    for (u32 i = 0; i < GUI_ICON_COUNT; ++i)
        if (has(Icons[i].name))
            icons_[i] = u32(in->getInt(Icons[i].name));
}

// Right and bottom are exclusive: a strip from T to T + 1 is one pixel high. Callers must have
// tested driver_.
void CGUISkin::fill(s32 x1, s32 y1, s32 x2, s32 y2, EGUIDefaultColor color, const core::recti* clip)
{
    driver_->draw2DRectangle(getColor(color), core::recti(x1, y1, x2, y2), clip);
}

void CGUISkin::gradient(const core::recti& area, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                        SColor lowerRight, const core::recti* clip)
{
    driver_->draw2DRectangle(area, upperLeft, upperRight, lowerLeft, lowerRight, clip);
}

void CGUISkin::face(const core::recti& area, SColor upperLeft, SColor upperRight, SColor lowerLeft, SColor lowerRight,
                    const core::recti* clip)
{
    if (useGradient_)
        gradient(area, upperLeft, upperRight, lowerLeft, lowerRight, clip);
    else
        driver_->draw2DRectangle(getColor(GUI_COLOR_3D_FACE), area, clip);
}

// Two fifths face and three fifths dark shadow. With the classic colours, 210 x 0.4 + 50 x 0.6 =
// 114, so the lower edge is clearly darker than the face.
SColor CGUISkin::paneBottom() const
{
    return mix(getColor(GUI_COLOR_3D_FACE), getColor(GUI_COLOR_3D_DARK_SHADOW), 0.4f);
}

void CGUISkin::draw3DButtonPaneStandard(IGUIElement* element, const core::recti& r, const core::recti* clip)
{
    if (!driver_)
        return;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    if (type_ == GUI_SKIN_CORVID)
    {
        // This look draws its raised pane as a filled sunken one, grown by a pixel on every side,
        // so it paints outside the rectangle it was given.
        draw3DSunkenPane(element, lighten10(getColor(GUI_COLOR_WINDOW)), false, true, {L - 1, T - 1, R + 1, B + 1},
                         clip);
        return;
    }
    // Each fill covers part of the one before and leaves a bevel. For (0, 0, 80, 30), dark shadow
    // stays in column 79 and row 29, highlight in column 0 and row 0, shadow in column 78 and row
    // 28, and the face takes (1, 1, 78, 28).
    fill(L, T, R, B, GUI_COLOR_3D_DARK_SHADOW, clip);
    fill(L, T, R - 1, B - 1, GUI_COLOR_3D_HIGHLIGHT, clip);
    fill(L + 1, T + 1, R - 1, B - 1, GUI_COLOR_3D_SHADOW, clip);
    const SColor top = getColor(GUI_COLOR_3D_FACE);
    face({L + 1, T + 1, R - 2, B - 2}, top, top, paneBottom(), paneBottom(), clip);
}

// The bevel is turned round: dark shadow and shadow stay at the left and top, highlight at the
// right and bottom. The face starts two pixels in, at L + 2 and T + 2. All looks share this path.
void CGUISkin::draw3DButtonPanePressed(IGUIElement*, const core::recti& r, const core::recti* clip)
{
    if (!driver_)
        return;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    fill(L, T, R, B, GUI_COLOR_3D_HIGHLIGHT, clip);
    fill(L, T, R - 1, B - 1, GUI_COLOR_3D_DARK_SHADOW, clip);
    fill(L + 1, T + 1, R - 1, B - 1, GUI_COLOR_3D_SHADOW, clip);
    const SColor top = getColor(GUI_COLOR_3D_FACE);
    face({L + 2, T + 2, R - 1, B - 1}, top, top, paneBottom(), paneBottom(), clip);
}

// The background comes first and covers the whole rectangle, so the border strips must follow it.
void CGUISkin::draw3DSunkenPane(IGUIElement*, SColor bgcolor, bool flat, bool fillBackGround, const core::recti& r,
                                const core::recti* clip)
{
    if (!driver_)
        return;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    if (fillBackGround)
        driver_->draw2DRectangle(bgcolor, r, clip);
    if (flat)
    {
        // The strips meet at the corners without sharing a pixel, so a translucent colour is not
        // applied twice there: the top takes the full width, the sides begin a row lower and the
        // bottom fits between them.
        fill(L, T, R, T + 1, GUI_COLOR_3D_SHADOW, clip);
        fill(L, T + 1, L + 1, B, GUI_COLOR_3D_SHADOW, clip);
        fill(R - 1, T + 1, R, B, GUI_COLOR_3D_HIGHLIGHT, clip);
        fill(L + 1, B - 1, R - 1, B, GUI_COLOR_3D_HIGHLIGHT, clip);
        return;
    }
    // Two nested rings, laid out like the flat border so that no two strips overlap. The inner
    // ring sits one pixel further in, with dark shadow at the top and left and light at the right
    // and bottom.
    fill(L, T, R, T + 1, GUI_COLOR_3D_SHADOW, clip);
    fill(L + 1, T + 1, R - 1, T + 2, GUI_COLOR_3D_DARK_SHADOW, clip);
    fill(L, T + 1, L + 1, B, GUI_COLOR_3D_SHADOW, clip);
    fill(L + 1, T + 2, L + 2, B - 1, GUI_COLOR_3D_DARK_SHADOW, clip);
    fill(R - 1, T + 1, R, B, GUI_COLOR_3D_HIGHLIGHT, clip);
    fill(R - 2, T + 2, R - 1, B - 1, GUI_COLOR_3D_LIGHT, clip);
    fill(L + 1, B - 1, R - 1, B, GUI_COLOR_3D_HIGHLIGHT, clip);
    fill(L + 2, B - 2, R - 2, B - 1, GUI_COLOR_3D_LIGHT, clip);
}

// The right and bottom edges are two pixels thick, the left and top one. They are drawn last, so
// the dark lines take the top-right and bottom-left corners from the highlight.
void CGUISkin::drawWindowFrame(const core::recti& r, const core::recti* clip)
{
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    fill(L, T, R, T + 1, GUI_COLOR_3D_HIGHLIGHT, clip);
    fill(L, T, L + 1, B, GUI_COLOR_3D_HIGHLIGHT, clip);
    fill(R - 1, T, R, B, GUI_COLOR_3D_DARK_SHADOW, clip);
    fill(R - 2, T + 1, R - 1, B - 1, GUI_COLOR_3D_SHADOW, clip);
    fill(L, B - 1, R, B, GUI_COLOR_3D_DARK_SHADOW, clip);
    fill(L + 1, B - 2, R - 1, B - 1, GUI_COLOR_3D_SHADOW, clip);
}

// Works in two modes. With clientArea set it only measures and draws nothing; with null it draws.
// Both return the title bar's rectangle, even when drawTitleBar is false.
core::recti CGUISkin::draw3DWindowBackground(IGUIElement*, bool drawTitleBar, SColor titleBarColor,
                                             const core::recti& r, const core::recti* clip, core::recti* clientArea)
{
    if (!driver_)
    {
        // Without a driver there is no frame to subtract, so both results are the whole rectangle.
        if (clientArea)
            *clientArea = r;
        return r;
    }
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    // Leaves out the frame: one pixel at the left and top, two at the right and bottom.
    const core::recti client(L + 1, T + 1, R - 2, B - 2);
    if (clientArea)
        *clientArea = client;
    else
    {
        drawWindowFrame(r, clip);
        if (!useGradient_)
            driver_->draw2DRectangle(getColor(GUI_COLOR_3D_FACE), client, clip);
        else if (type_ == GUI_SKIN_CORVID)
        {
            // Top and bottom are both lightened from the window colour, the bottom more, for a
            // gentle vertical gradient.
            const SColor top = lighten10(getColor(GUI_COLOR_WINDOW));
            const SColor bottom = lighten20(getColor(GUI_COLOR_WINDOW));
            gradient(client, top, top, bottom, bottom, clip);
        }
        else
        {
            // Three corners keep the face colour, so the shade gathers toward the lower right.
            const SColor faceColor = getColor(GUI_COLOR_3D_FACE);
            gradient(client, faceColor, faceColor, faceColor, getColor(GUI_COLOR_3D_SHADOW), clip);
        }
    }
    // The height is the window button width plus 2. With the default 15, a window (0, 0, 200, 100)
    // gets the title bar (2, 2, 198, 19).
    const core::recti titleBar(L + 2, T + 2, R - 2, T + 2 + getSize(GUI_SIZE_WINDOW_BUTTON_WIDTH) + 2);
    if (drawTitleBar)
    {
        // The client area starts below the title bar, so in that example it shrinks from (1, 1,
        // 198, 98) to (1, 19, 198, 98).
        if (clientArea)
            clientArea->UpperLeftCorner.Y = titleBar.LowerRightCorner.Y;
        else if (type_ == GUI_SKIN_CORVID)
        {
            // Top corners get the given colour and bottom corners the lighter one, so this
            // gradient runs downwards.
            const SColor lower = lighten20KeepAlpha(titleBarColor);
            gradient(titleBar, titleBarColor, titleBarColor, lower, lower, clip);
        }
        else
        {
            // Here the gradient runs from left to right, also in the look whose panes are flat.
            const SColor right = darken20KeepAlpha(titleBarColor);
            gradient(titleBar, titleBarColor, right, titleBarColor, right, clip);
        }
    }
    return titleBar;
}

void CGUISkin::draw3DMenuPane(IGUIElement* element, const core::recti& r, const core::recti* clip)
{
    if (!driver_)
        return;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    if (type_ == GUI_SKIN_CORVID)
    {
        // The pane is raised by 3 at the top, and the button pane then grows by 1 on each side:
        // (10, 50, 110, 150) ends up painted as (9, 46, 111, 151).
        draw3DButtonPaneStandard(element, {L, T - 3, R, B}, clip);
        return;
    }
    drawWindowFrame(r, clip);
    const SColor top = getColor(GUI_COLOR_3D_FACE);
    const SColor bottom = getColor(GUI_COLOR_3D_SHADOW);
    face({L + 1, T + 1, R - 2, B - 2}, top, top, bottom, bottom, clip);
}

void CGUISkin::draw3DToolBar(IGUIElement*, const core::recti& r, const core::recti* clip)
{
    if (!driver_)
        return;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    // The bottom row is kept for this line; the flat and the vertical gradient fills below stop at
    // B - 1 to spare it.
    fill(L, B - 1, R, B, GUI_COLOR_3D_SHADOW, clip);
    const SColor faceColor = getColor(GUI_COLOR_3D_FACE);
    const SColor shadow = getColor(GUI_COLOR_3D_SHADOW);
    if (!useGradient_)
        fill(L, T, R, B - 1, GUI_COLOR_3D_FACE, clip);
    else if (type_ == GUI_SKIN_CORVID)
    {
        // Sets the top four alpha bits, so the bar is nearly opaque whatever the skin colours say:
        // 0xc0cbd2d9 becomes 0xf0cbd2d9. The gradient then runs from left to right over the whole
        // rectangle, the bottom line included.
        const SColor f(faceColor.color | 0xF0000000);
        const SColor s(shadow.color | 0xF0000000);
        gradient(r, f, s, f, s, clip);
    }
    else
        gradient({L, T, R, B - 1}, faceColor, faceColor, shadow, shadow, clip);
}

// The active flag has no effect on the drawing. Every alignment other than upper left takes the
// second branch.
void CGUISkin::draw3DTabButton(IGUIElement*, bool, const core::recti& r, const core::recti* clip,
                               EGUIAlignment alignment)
{
    if (!driver_)
        return;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    if (alignment == GUI_ALIGNMENT_UPPER_LEFT)
    {
        // The highlight starts at L + 1 and the dark edge at T + 2, which leaves the upper corners
        // bare and makes them look rounded.
        fill(L + 1, T, R - 2, T + 1, GUI_COLOR_3D_HIGHLIGHT, clip);
        fill(L, T + 1, L + 1, B, GUI_COLOR_3D_HIGHLIGHT, clip);
        fill(L + 1, T + 1, R - 2, B, GUI_COLOR_3D_FACE, clip);
        fill(R - 2, T + 1, R - 1, B, GUI_COLOR_3D_SHADOW, clip);
        fill(R - 1, T + 2, R, B, GUI_COLOR_3D_DARK_SHADOW, clip);
    }
    else
    {
        // The same tab upside down, with its highlight on the bottom row. Face and right edges
        // begin at T - 1, one pixel above the rectangle.
        fill(L + 1, B - 1, R - 2, B, GUI_COLOR_3D_HIGHLIGHT, clip);
        fill(L, T, L + 1, B - 1, GUI_COLOR_3D_HIGHLIGHT, clip);
        fill(L + 1, T - 1, R - 2, B - 1, GUI_COLOR_3D_FACE, clip);
        fill(R - 2, T - 1, R - 1, B - 1, GUI_COLOR_3D_SHADOW, clip);
        fill(R - 1, T - 1, R, B - 2, GUI_COLOR_3D_DARK_SHADOW, clip);
    }
}

void CGUISkin::draw3DTabBody(IGUIElement*, bool border, bool background, const core::recti& r, const core::recti* clip,
                             s32 tabHeight, EGUIAlignment alignment)
{
    if (!driver_)
        return;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    // Only -1 asks for the default; other values are used as given. With the default button height
    // of 30, h is 32, so for a body (0, 0, 200, 150) with tabs above, the pane starts at row 32.
    const s32 h = (tabHeight == -1 ? getSize(GUI_SIZE_BUTTON_HEIGHT) : tabHeight) + 2;
    const bool above = alignment == GUI_ALIGNMENT_UPPER_LEFT;
    if (border)
    {
        if (above)
        {
            // The side facing the tabs gets no line, so tab and pane can join there.
            fill(L, T + h, L + 1, B, GUI_COLOR_3D_HIGHLIGHT, clip);
            fill(R - 1, T + h, R, B, GUI_COLOR_3D_SHADOW, clip);
            fill(L, B - 1, R, B, GUI_COLOR_3D_SHADOW, clip);
        }
        else
        {
            fill(L, T, L + 1, B - h, GUI_COLOR_3D_HIGHLIGHT, clip);
            fill(R - 1, T, R, B - h, GUI_COLOR_3D_SHADOW, clip);
            fill(L, T, R, T + 1, GUI_COLOR_3D_HIGHLIGHT, clip);
        }
    }
    if (background)
    {
        // With tabs above, the area stays inside the three border lines, so drawing it after them
        // leaves them visible.
        const core::recti area =
            above ? core::recti(L + 1, T + h, R - 1, B - 1) : core::recti(L + 1, T - 1, R - 1, B - h);
        const SColor top = getColor(GUI_COLOR_3D_FACE);
        const SColor bottom = getColor(GUI_COLOR_3D_SHADOW);
        face(area, top, top, bottom, bottom, clip);
    }
}

// The position is the icon's centre, because the last argument asks the bank to centre the sprite.
// A missing bank or an unknown icon draws nothing.
void CGUISkin::drawIcon(IGUIElement* element, EGUIDefaultIcon icon, const core::vector2di& position, u32 starttime,
                        u32 currenttime, bool loop, const core::recti* clip)
{
    if (!spriteBank_ || u32(icon) >= GUI_ICON_COUNT)
        return;
    // No element counts as enabled; a disabled one gets the gray symbol colour.
    const bool enabled = !element || element->isEnabled();
    spriteBank_->draw2DSprite(icons_[u32(icon)], position, clip,
                              getColor(enabled ? GUI_COLOR_WINDOW_SYMBOL : GUI_COLOR_GRAY_WINDOW_SYMBOL), starttime,
                              currenttime, loop, true);
}

// Takes the colour as given, without consulting the skin's own colours.
void CGUISkin::draw2DRectangle(IGUIElement*, SColor color, const core::recti& pos, const core::recti* clip)
{
    if (driver_)
        driver_->draw2DRectangle(color, pos, clip);
}

} // namespace kel::gui

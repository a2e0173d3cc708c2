/*
 * Builds and runs a dialog that sets a colour through seven spin boxes, as alpha, red, green and
 * blue or as hue, saturation and luminance. The spin boxes themselves hold the colour: a change in
 * one group reaches OnEvent, which recomputes the other group, and getColor and getColorHSL read
 * the boxes directly. The constructor also fetches or paints a hue ring, on which draw places a
 * marker taken from the hue box. OK, Cancel and the close button end in finish, which tells the
 * parent and then removes the dialog.
 */
#include "gui/dialogs/CGUIColorSelectDialog.h"

#include "gui/ElementEnvironment.h"
#include "gui/dialogs/DialogFrame.h"
#include "kel/core/math.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIStaticText.h"
#include "kel/video/ETextureCreationFlag.h"
#include "kel/video/IImage.h"
#include "kel/video/IVideoDriver.h"
#include "video/TextureForLoad.h"

#include <cmath>

namespace kel::gui
{

namespace
{

constexpr s32 Width = 350, Height = 300;

// The rows must stand in the order of ESpin, because the constructor uses one index for both
// SpinRows and spinBoxes_. A null label is left out.
struct SSpinRow
{
    const wchar* leftLabel;
    const wchar* rightLabel;
    s32 x, y;
    f32 max;
};

// Alpha, red, green, blue, hue, saturation, luminance; every range starts at 0.
constexpr SSpinRow SpinRows[] = {
    {L"A:", nullptr, 50, 165, 255.f}, {L"R:", nullptr, 20, 205, 255.f},   {L"G:", nullptr, 20, 230, 255.f},
    {L"B:", nullptr, 20, 255, 255.f}, {L"H:", L"\u00B0", 80, 205, 360.f}, {L"S:", L"%", 80, 230, 100.f},
    {L"L:", L"%", 80, 255, 100.f},
};

/// One channel of a hue `t` (in turns) between the `low` and `high` levels.
f32 channel(f32 t, f32 low, f32 high)
{
    // One wrap in each direction is enough, because the callers shift a hue by no more than a
    // third of a turn.
    if (t < 0.f)
        t += 1.f;
    if (t > 1.f)
        t -= 1.f;
    // The level rises over the first sixth of a turn, stays high up to a half, falls until two
    // thirds and is low for the rest. Between 0 and 1, t = 1/12 gives 0.5 on the way up and t =
    // 7/12 gives 0.5 on the way down.
    if (t < 1.f / 6.f)
        return low + (high - low) * t * 6.f;
    if (t < 0.5f)
        return high;
    if (t < 2.f / 3.f)
        return low + (high - low) * (2.f / 3.f - t) * 6.f;
    return low;
}

// Rounds to the nearest step: 0.5 becomes floor(127.5 + 0.5) = 128, and 1 becomes 255.
u32 toByte(f32 unit) { return u32(std::floor(unit * 255.f + 0.5f)) & 0xFF; }

/// Paints the hue ring, its hue running round and its saturation full, into the whole of `image`.
void paintColorRing(video::IImage& image)
{
    // The corners and the border keep this alpha of 0, since the loop skips pixels outside the
    // circle.
    image.fill(video::SColor(0, 128, 128, 128));

    const s32 centre = s32(image.getDimension().Width / 2);
    // Four pixels stay free at the border: an image 128 wide has its centre at 64 and a radius of
    // 60.
    const s32 radius = centre - 4;
    f32 red = 0.f, green = 0.f, blue = 0.f;
    for (s32 y = -radius; y <= radius; ++y)
        for (s32 x = -radius; x <= radius; ++x)
        {
            if (x * x + y * y >= radius * radius)
                continue;
            const f32 distance = std::sqrt(f32(x * x + y * y));
            const f32 t = distance / f32(radius);
            // Degrees from the left, counter-clockwise on screen: 90 at the top.
            f32 angle = distance != 0.f ? std::acos(f32(-x) * (1.f / distance)) * 57.295776f : 0.f;
            if (y > 0)
                angle = 360.f - angle;
            // Hue 0 lies at the top and grows clockwise: the right side has angle 180 and so hue
            // (180 - 90) / 360 = 0.25. Pixels at half the radius or nearer keep the colour of an
            // earlier pixel, which does not show because their alpha is 0.
            if (t > 0.5f)
            {
                const f32 hue = (angle - 90.f) / 360.f;
                red = channel(hue + 1.f / 3.f, 0.f, 1.f);
                green = channel(hue, 0.f, 1.f);
                blue = channel(hue - 1.f / 3.f, 0.f, 1.f);
            }
            // Soft edges over the inner and outer twentieth of the radius.
            u32 alpha = 255;
            // At t = 0.975 the outer edge gives 0.025 * 20 * 255, an alpha of about 128; the inner
            // edge has the same value at t = 0.525.
            if (t < 0.5f)
                alpha = 0;
            else if (t >= 0.95f)
                alpha = u32(std::floor((1.f - t) * 20.f * 255.f + 0.5f));
            else if (t <= 0.55f)
                alpha = u32(std::floor((t - 0.5f) * 20.f * 255.f + 0.5f));
            image.setPixel(u32(x + centre), u32(y + centre),
                           video::SColor(alpha, toByte(red), toByte(green), toByte(blue)), false);
        }
    image.unlock();
}

} // namespace

CGUIColorSelectDialog::CGUIColorSelectDialog(const wchar* title, IGUIEnvironment* environment, IGUIElement* parent,
                                             s32 id)
    : IGUIColorSelectDialog(GUI_ELEMENT_COLOR_SELECT_DIALOG, environment, dialogParent(parent, environment), id,
                            centredIn(dialogParent(parent, environment), {Width, Height}))
{
    if (title)
        setText(title);
    closeButton_ = addDialogCloseButton(environment, this);
    okButton_ = addDialogButton(environment, this, 30, GUI_TEXT_MESSAGE_BOX_OKAY, L"OK");
    cancelButton_ = addDialogButton(environment, this, 55, GUI_TEXT_MESSAGE_BOX_CANCEL, L"Cancel");

    // Without a driver ringTexture_ stays null and draw leaves out the marker, while the spin
    // boxes are still built.
    if (video::IVideoDriver* driver = environment->getVideoDriver())
    {
        ringTexture_ = driver->getTexture("#colorring");
        if (!ringTexture_)
            ringTexture_ = createColorRingTexture({128, 128}, 1);
    }
    ringImage_ = environment->addImage(ringTexture_.get(), {20, 20}, true, this, -1, nullptr);
    ringImage_->setSubElement(true);

    for (size_t i = 0; i < SPIN_COUNT; ++i)
    {
        const SSpinRow& row = SpinRows[i];
        const auto label = [&](const wchar* text, s32 x)
        {
            if (text)
                environment->addStaticText(text, {x, row.y, x + 15, row.y + 20}, false, false, this, -1, false)
                    ->setSubElement(true);
        };
        label(row.leftLabel, row.x);
        // The unit starts one pixel past the spin box, which ends at x + 55.
        label(row.rightLabel, row.x + 56);
        RefPtr<IGUISpinBox>& spin = spinBoxes_[i];
        spin = environment->addSpinBox(L"0", {row.x + 15, row.y - 2, row.x + 55, row.y + 18}, true, this, -1);
        spin->setSubElement(true);
        spin->setDecimalPlaces(0);
        spin->setRange(0.f, row.max);
    }
    // The buttons were added before the ring and the spin boxes, so they are raised here, OK last.
    bringToFront(cancelButton_.get());
    bringToFront(okButton_.get());
}

video::ITexture* CGUIColorSelectDialog::createColorRingTexture(core::dimension2du size, u32 supersample)
{
    video::IVideoDriver* driver = driverOf(*this);
    if (!driver)
        return nullptr;
    // The flag belongs to the driver and not to this texture, so its old value is kept and put
    // back once the ring is made.
    const bool mipMaps = driver->getTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS);
    driver->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, false);
    // A texture of the dialog's own, made as a nested load: memory that runs out for it fails the ring alone,
    // with the log line that names it.
    video::ITexture* texture = video::buildTextureForLoad(
        *driver, "#colorring", video::A8R8G8B8, size,
        [&](video::IImage& image)
        {
            // A factor above 1 paints the ring enlarged and averages it down, for example from 512
            // x 512 to 128 x 128 with a factor of 4. The constructor passes 1, which paints
            // straight into the target image.
            if (supersample <= 1)
            {
                paintColorRing(image);
                return;
            }
            const RefPtr<video::IImage> big = video::createImageForLoad(
                *driver, video::A8R8G8B8, {size.Width * supersample, size.Height * supersample});
            paintColorRing(*big);
            big->copyToScalingBoxFilter(&image, 0, false);
        });
    driver->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, mipMaps);
    return texture;
}

video::SColor CGUIColorSelectDialog::getColor() const
{
    const auto byte = [this](ESpin which) { return core::saturatingCast<u32>(value(which)) & 0xFF; };
    return video::SColor(byte(SPIN_ALPHA), byte(SPIN_RED), byte(SPIN_GREEN), byte(SPIN_BLUE));
}

SHslColor CGUIColorSelectDialog::getColorHSL() const
{
    return {value(SPIN_HUE), value(SPIN_SATURATION), value(SPIN_LUMINANCE)};
}

// Works in units of 1/255 and writes degrees and percentages. Red 255, green 128, blue 0 gives
// luminance 50, saturation 100 and hue 0.502 * 60, about 30.
void CGUIColorSelectDialog::updateHSLFromRGB()
{
    const video::SColor color = getColor();
    const f32 r = f32(color.getRed()) * 0.003921569f, g = f32(color.getGreen()) * 0.003921569f,
              b = f32(color.getBlue()) * 0.003921569f;
    const f32 high = std::max({r, g, b}), low = std::min({r, g, b});
    const f32 luminance = (high + low) * 50.f;
    f32 hue = 0.f, saturation = 0.f;
    // With equal channels d would be a zero divisor, so a grey keeps hue 0 and saturation 0.
    if (!core::equals(low, high, 0.000001f))
    {
        const f32 d = high - low;
        saturation = (luminance <= 50.f ? d / (high + low) : d / (2.f - high - low)) * 100.f;
        // The largest channel chooses the sector: offsets 0, 2 and 4 become 0, 120 and 240 degrees
        // after the multiplication by 60.
        if (core::equals(r, high, 0.000001f))
            hue = (g - b) / d;
        else if (core::equals(g, high, 0.000001f))
            hue = 2.f + (b - r) / d;
        else
            hue = 4.f + (r - g) / d;
        hue *= 60.f;
        // Reds that lean to blue come out negative: red 255, green 0, blue 128 gives about -30,
        // which becomes 330.
        while (hue < 0.f)
            hue += 360.f;
    }
    spinBoxes_[SPIN_HUE]->setValue(hue);
    spinBoxes_[SPIN_SATURATION]->setValue(saturation);
    spinBoxes_[SPIN_LUMINANCE]->setValue(luminance);
}

void CGUIColorSelectDialog::updateRGBFromHSL()
{
    const f32 saturation = value(SPIN_SATURATION), luminance = value(SPIN_LUMINANCE);
    const f32 l = luminance / 100.f;
    f32 r = l, g = l, b = l;
    // Without saturation the three channels equal the luminance and the hue has no effect.
    if (std::fabs(saturation) > 0.000001f)
    {
        const f32 s = saturation / 100.f;
        // The two levels lie evenly around l. Luminance 75 with saturation 100 gives high 1 and
        // low 0.5, so hue 0 becomes red 255, green 128, blue 128.
        const f32 high = luminance <= 50.f ? l + l * s : (1.f - l) * s + l;
        const f32 low = 2.f * l - high;
        const f32 h = value(SPIN_HUE) / 360.f;
        r = channel(h + 1.f / 3.f, low, high);
        g = channel(h, low, high);
        b = channel(h - 1.f / 3.f, low, high);
    }
    spinBoxes_[SPIN_RED]->setValue(f32(toByte(r)));
    spinBoxes_[SPIN_GREEN]->setValue(f32(toByte(g)));
    spinBoxes_[SPIN_BLUE]->setValue(f32(toByte(b)));
}

void CGUIColorSelectDialog::draw()
{
    if (!visible_)
        return;
    drawDialogFrame(this, text_);
    IGUIElement::draw();
    // The ring is a child painted by the base call above, so the marker has to come after it.
    if (!ringTexture_ || !isVisible())
        return;
    // The marker stands on the ring at the chosen hue, clockwise from the top.
    const core::dimension2du& ring = ringTexture_->getOriginalSize();
    core::vector2di at =
        ringImage_->getAbsolutePosition().UpperLeftCorner + core::vector2di(s32(ring.Width / 2), s32(ring.Height / 2));
    const f32 radians = value(SPIN_HUE) * 0.0174533f;
    // 44 pixels falls near the middle of the band, which runs from 30 to 60 in the 128 pixel ring.
    // Hue 90 moves the marker 44 to the right and leaves its height unchanged.
    at.X += s32(std::floor(std::sin(radians) * 44.f + 0.5f));
    at.Y -= s32(std::floor(std::cos(radians) * 44.f + 0.5f));
    if (video::IVideoDriver* driver = driverOf(*this))
        driver->draw2DPolygon(at, 4.f, video::SColor(255, 255, 255, 255), 4);
}

bool CGUIColorSelectDialog::finish(EGUIEventType type)
{
    // This reference keeps the dialog alive until the method returns, even if the parent's handler
    // or remove() drops the last other one.
    const RefPtr<IGUIElement> self(this);
    sendToParent(type);
    remove();
    return true;
}

bool CGUIColorSelectDialog::OnEvent(const SEvent& event)
{
    if (isEnabled())
    {
        if (event.EventType == EVENT_GUI)
        {
            const IGUIElement* caller = event.GUIEvent.Caller;
            switch (event.GUIEvent.EventType)
            {
            case GUI_EVENT_BUTTON_CLICKED:
                if (caller && (caller == closeButton_.get() || caller == cancelButton_.get()))
                    return finish(GUI_EVENT_FILE_DIALOG_CANCELLED);
                // OK is reported with the file dialog's event type; the dialog is still attached
                // then, so the handler can read getColor.
                if (caller && caller == okButton_.get())
                    return finish(GUI_EVENT_FILE_SELECTED);
                break;
            case GUI_EVENT_SPINBOX_CHANGED:
                for (size_t i = 0; i < SPIN_COUNT; ++i)
                    if (caller == spinBoxes_[i].get())
                    {
                        // Alpha stands before SPIN_HUE, so a change of alpha also takes the first
                        // branch and derives HSL from the unchanged red, green and blue.
                        if (i < SPIN_HUE)
                            updateHSLFromRGB();
                        else
                            updateRGBFromHSL();
                    }
                return true;
            case GUI_EVENT_FOCUS_LOST:
                // A drag must not go on once the focus is gone; the event still passes on to the
                // base class.
                drag_.active = false;
                break;
            default:
                break;
            }
        }
        else if (event.EventType == EVENT_MOUSE_INPUT && drag_.onMouse(this, event.MouseInput, false))
        {
            // Letting go also gives up the focus that the press took.
            if (event.MouseInput.Event == MOUSE_LEFT_RELEASED && hasFocus(*this))
                removeFocus(*this);
            return true;
        }
    }
    return IGUIElement::OnEvent(event);
}

} // namespace kel::gui

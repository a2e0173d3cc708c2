#include "RoundTrip.h"

#include "kel/gui/IGUIEditBox.h"
#include "kel/gui/IGUISpinBox.h"
#include "kel/io/IAttributes.h"

#include <gtest/gtest.h>

#include <string>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;

namespace
{

std::wstring textOf(const IGUISpinBox* box) { return box->getText() ? box->getText() : L"<null>"; }

SEvent wheel(f32 delta)
{
    SEvent event = mouseEvent(MOUSE_WHEEL, 50, 10);
    event.MouseInput.Wheel = delta;
    return event;
}

TEST(SpinBox, FormatsWithTheDecimalPlacesAndRoundsTheRange)
{
    ControlGui gui;
    IGUISpinBox* box = gui.environment->addSpinBox(L"7", {0, 0, 100, 20}, true, gui.panel);
    EXPECT_EQ(textOf(box), L"7");
    EXPECT_EQ(box->getMin(), -3.4028235e38f);
    EXPECT_EQ(box->getMax(), 3.4028235e38f);
    EXPECT_EQ(box->getStepSize(), 1.0f);

    box->setValue(2.5f);
    EXPECT_EQ(textOf(box), L"2.500000");
    box->setDecimalPlaces(2);
    box->setValue(1.25f);
    EXPECT_EQ(textOf(box), L"1.25");
    EXPECT_EQ(box->getValue(), 1.25f);
    box->setDecimalPlaces(0);
    EXPECT_EQ(textOf(box), L"1");
    box->setDecimalPlaces(-1);
    EXPECT_EQ(textOf(box), L"1.000000");
    // Any negative count is the plain six places.
    box->setDecimalPlaces(-7);
    EXPECT_EQ(textOf(box), L"1.000000");

    box->setDecimalPlaces(2);
    box->setRange(0.126f, 9.999f);
    EXPECT_FLOAT_EQ(box->getMin(), 0.13f);
    EXPECT_EQ(box->getMax(), 10.0f);

    // The largest float with many places is written in full, not cut at a fixed buffer.
    box->setRange(-3.4028235e38f, 3.4028235e38f);
    box->setDecimalPlaces(30);
    box->setValue(3.4028235e38f);
    EXPECT_EQ(box->getValue(), 3.4028235e38f);
    EXPECT_EQ(textOf(box).size(), 39u + 1u + 30u);
}

TEST(SpinBox, ClampsIntoTheOrderedRange)
{
    ControlGui gui;
    IGUISpinBox* box = gui.environment->addSpinBox(nullptr, {0, 0, 100, 20}, true, gui.panel);
    box->setValue(12.0f);
    box->setRange(10.0f, 0.0f);
    EXPECT_EQ(box->getMin(), 0.0f);
    EXPECT_EQ(box->getMax(), 10.0f);
    EXPECT_EQ(textOf(box), L"10.000000");
    box->setValue(-3.0f);
    EXPECT_EQ(textOf(box), L"0.000000");
    // Within a millionth outside a bound is left alone.
    box->setText(L"10.0000005");
    EXPECT_EQ(textOf(box), L"10.000001");
    box->setText(L"12abc");
    EXPECT_EQ(textOf(box), L"10.000000");
}

TEST(SpinBox, ButtonsWheelAndTypingChangeTheValueAndReportEachTime)
{
    ControlGui gui;
    IGUISpinBox* box = gui.environment->addSpinBox(nullptr, {0, 0, 100, 20}, true, gui.panel);
    box->setRange(0.0f, 10.0f);
    box->setValue(9.0f);

    // The up button covers the upper half of the right 16 pixels, the down button the lower half.
    gui.click(90, 5);
    EXPECT_EQ(textOf(box), L"10.000000");
    gui.click(90, 5);
    EXPECT_EQ(textOf(box), L"10.000000");
    EXPECT_EQ(gui.panel->count(GUI_EVENT_SPINBOX_CHANGED), 2);
    EXPECT_EQ(gui.panel->count(GUI_EVENT_BUTTON_CLICKED), 0);
    gui.click(90, 15);
    EXPECT_EQ(textOf(box), L"9.000000");

    EXPECT_TRUE(box->OnEvent(wheel(-1.0f)));
    EXPECT_EQ(textOf(box), L"8.000000");
    EXPECT_TRUE(box->OnEvent(wheel(1.0f)));
    EXPECT_EQ(textOf(box), L"9.000000");
    EXPECT_EQ(gui.panel->count(GUI_EVENT_SPINBOX_CHANGED), 5);

    box->setRange(5.0f, 9.0f);
    box->getEditBox()->setText(L"");
    gui.environment->setFocus(box->getEditBox());
    SEvent key = keyEvent(KEY_X);
    key.KeyInput.Char = L'a';
    gui.post(key);
    // The typed text reads as 0, below the range, so it becomes the lower bound at once.
    EXPECT_EQ(textOf(box), L"5.000000");
    EXPECT_EQ(gui.panel->count(GUI_EVENT_EDITBOX_CHANGED), 0);
    EXPECT_EQ(gui.panel->count(GUI_EVENT_SPINBOX_CHANGED), 6);
}

TEST(SpinBox, ADisabledBoxOrOneInADisabledDialogPassesEventsOn)
{
    ControlGui gui;
    auto* dialog = new EventCounter(gui.environment.get(), gui.environment->getRootGUIElement());
    dialog->drop();
    IGUISpinBox* box = gui.environment->addSpinBox(L"1", {0, 0, 100, 20}, true, dialog);
    box->setSubElement(true);
    dialog->setEnabled(false);
    EXPECT_FALSE(box->OnEvent(wheel(1.0f)));
    EXPECT_EQ(textOf(box), L"1");
    EXPECT_EQ(dialog->passedInput, 1);

    dialog->setEnabled(true);
    box->setEnabled(false);
    EXPECT_FALSE(box->OnEvent(wheel(1.0f)));
    EXPECT_EQ(textOf(box), L"1");
    EXPECT_EQ(dialog->count(GUI_EVENT_SPINBOX_CHANGED), 0);
}

TEST(SpinBox, SurvivesAGUIFileWithItsPlacesAndRange)
{
    FileGui files;
    IGUISpinBox* box = files.environment->addSpinBox(nullptr, {10, 10, 110, 30}, true, nullptr, 7);
    box->setDecimalPlaces(8);
    box->setRange(-2.5f, 1000.0f);
    box->setStepSize(0.25f);
    box->setValue(1.23456789f);
    const std::wstring shown = textOf(box);
    files.expectRoundTrip();

    ASSERT_EQ(files.environment->getRootGUIElement()->getChildren().size(), 1u);
    auto* loaded = static_cast<IGUISpinBox*>(files.environment->getRootGUIElement()->getChildren().front().get());
    ASSERT_EQ(loaded->getType(), GUI_ELEMENT_SPIN_BOX);
    // All eight places survive: the caption is read with the file's format, not the default one.
    EXPECT_EQ(textOf(loaded), shown);
    EXPECT_EQ(loaded->getMin(), -2.5f);
    EXPECT_EQ(loaded->getStepSize(), 0.25f);
    // The three parts are not written: the box makes them again.
    EXPECT_EQ(loaded->getChildren().size(), 3u);
}

TEST(SpinBox, WritesItsCaptionAsReadingShowsIt)
{
    // A text the box has not formatted (the factory's, or one typed into the edit box) is written as the value
    // in the box's format, inside its range; what the box shows is left alone until the file is read.
    struct SCase
    {
        const c8* what;
        const wchar* typed; // null: the factory's "0.0" stays
        s32 places;
        f32 min, max;
        const wchar* written;
    };
    const SCase cases[] = {
        {"made by the factory", nullptr, -1, -3.4028235e38f, 3.4028235e38f, L"0.000000"},
        {"typed whole", L"3", 2, -3.4028235e38f, 3.4028235e38f, L"3.00"},
        {"typed below the range", L"1", -1, 5.0f, 9.0f, L"5.000000"},
        {"typed text", L"abc", 1, -1.0f, 1.0f, L"0.0"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        FileGui files;
        auto* box = static_cast<IGUISpinBox*>(files.environment->addGUIElement("spinBox"));
        ASSERT_NE(box, nullptr);
        box->setDecimalPlaces(c.places);
        box->setRange(c.min, c.max);
        const std::wstring shown = c.typed ? c.typed : L"0.0";
        box->getEditBox()->setText(shown.c_str());
        EXPECT_EQ(textOf(box), shown);
        auto attributes = adopt(files.fileSystem->createAttributes());
        box->serializeAttributes(attributes.get());
        EXPECT_EQ(textOf(box), shown);
        EXPECT_EQ(std::wstring(attributes->getStringW("Caption").chars()), c.written);

        files.expectRoundTrip();
        auto* loaded = static_cast<IGUISpinBox*>(files.environment->getRootGUIElement()->getChildren().front().get());
        EXPECT_EQ(textOf(loaded), c.written);
    }
}

} // namespace

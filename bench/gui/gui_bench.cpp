// Typing into a long edit box: the cost of a keystroke in a box of 5,000 lines against one of 500. A keystroke
// breaks the whole text again, so ten times the lines should cost about ten times as much ("ratio"); a
// quadratic step would show as a hundred. Filling a menu: 1,000 items against 100, where a linear fill shows a
// ratio of about ten. Releasing elements: emptying an environment of 20,000 texts and dropping another, against
// 2,000; a linear release shows a ratio of about ten.
#include "kel/core/SEvent.h"
#include "kel/gui/IGUIContextMenu.h"
#include "kel/gui/IGUIEditBox.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIStaticText.h"
#include "video/CNullVideoDriver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

using namespace kel;

namespace
{

/// Times `measure(large)` and `measure(small)` in turn on each iteration and reports the large one's time, with
/// "ratio" = large / small; returns the last large time.
template <class Measure>
double largeAgainstSmall(benchmark::State& state, Measure measure, u32 large, u32 small)
{
    double largeTime = 0, smallTime = 0;
    for (auto _ : state)
    {
        largeTime = measure(large);
        smallTime = measure(small);
        state.SetIterationTime(largeTime);
    }
    state.counters["ratio"] = largeTime / smallTime;
    return largeTime;
}

/// Seconds for typing `count` characters at the end of a box of `lines` lines.
double typeInto(u32 lines, u32 count)
{
    auto driver = adopt(video::createNullDriver(nullptr, core::dimension2du(640, 480)));
    auto environment = adopt(gui::createGUIEnvironment(nullptr, driver.get(), nullptr));
    std::wstring text;
    for (u32 i = 0; i < lines; ++i)
        text += L"a line of some words that fit\n";
    gui::IGUIEditBox* box = environment->addEditBox(text.c_str(), {0, 0, 400, 300});
    box->setMultiLine(true);
    box->setWordWrap(true);
    environment->setFocus(box);
    SEvent key{};
    key.EventType = EVENT_KEY_INPUT;
    key.KeyInput.PressedDown = true;
    key.KeyInput.Key = KEY_END;
    key.KeyInput.Control = true;
    environment->postEventFromUser(key);
    key.KeyInput.Control = false;
    key.KeyInput.Key = KEY_X;
    const auto start = std::chrono::steady_clock::now();
    for (u32 i = 0; i < count; ++i)
    {
        key.KeyInput.Char = wchar(L'a' + i % 26);
        environment->postEventFromUser(key);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void TypingIntoFiveThousandLines(benchmark::State& state)
{
    const double large = largeAgainstSmall(
        state, [](u32 lines) { return typeInto(lines, 50); }, 5000, 500);
    state.counters["per_key_ms"] = large / 50 * 1000;
}

BENCHMARK(TypingIntoFiveThousandLines)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

/// Seconds for adding `count` items to a new menu and drawing it once.
double fillMenu(u32 count)
{
    auto driver = adopt(video::createNullDriver(nullptr, core::dimension2du(640, 480)));
    auto environment = adopt(gui::createGUIEnvironment(nullptr, driver.get(), nullptr));
    const auto start = std::chrono::steady_clock::now();
    gui::IGUIContextMenu* menu = environment->addContextMenu({10, 10, 200, 20});
    for (u32 i = 0; i < count; ++i)
        menu->addItem(core::stringw(i).chars(), s32(i));
    environment->drawAll();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void FillingAThousandItemMenu(benchmark::State& state) { largeAgainstSmall(state, fillMenu, 1000, 100); }

BENCHMARK(FillingAThousandItemMenu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

/// Seconds for `clear` of an environment holding `count` static texts, and for dropping another one.
double releaseTexts(u32 count)
{
    auto driver = adopt(video::createNullDriver(nullptr, core::dimension2du(640, 480)));
    double seconds = 0;
    for (const bool drop : {false, true})
    {
        auto environment = adopt(gui::createGUIEnvironment(nullptr, driver.get(), nullptr));
        for (u32 i = 0; i < count; ++i)
            environment->addStaticText(L"text", {s32(i % 600), 0, s32(i % 600) + 40, 20});
        const auto start = std::chrono::steady_clock::now();
        if (drop)
            environment = nullptr;
        else
            environment->clear();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds;
}

void ReleasingTwentyThousandElements(benchmark::State& state) { largeAgainstSmall(state, releaseTexts, 20000, 2000); }

BENCHMARK(ReleasingTwentyThousandElements)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

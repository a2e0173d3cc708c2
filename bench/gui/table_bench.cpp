#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIListBox.h"
#include "kel/gui/IGUITable.h"
#include "video/CNullVideoDriver.h"

#include "Comparison.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace kel;
using kel::bench::compare;

namespace
{

/// Texts in no order, with many repeats so that stability matters.
core::stringw text(u32 i) { return core::stringw(L"row ").appendUnsigned((i * 7919u) % 5003u); }

struct STableScreen
{
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(nullptr, {640, 480}));
    RefPtr<gui::IGUIEnvironment> environment = adopt(gui::createGUIEnvironment(nullptr, driver.get(), nullptr));
    gui::IGUITable* table = environment->addTable({0, 0, 640, 480});

    explicit STableScreen(u32 rows)
    {
        table->addColumn(L"Name");
        for (u32 i = 0; i < rows; ++i)
            table->setCellText(table->addRow(i), 0, text(i));
    }
};

// Both sides sort the same texts up and then down, so every pass starts from the same order.
void sortRows(benchmark::State& state)
{
    STableScreen screen(u32(state.range(0)));
    std::vector<core::stringw> texts;
    for (u32 i = 0; i < u32(state.range(0)); ++i)
        texts.push_back(text(i));
    compare(
        state,
        [&](u32)
        {
            screen.table->orderRows(0, gui::GUI_ORDERING_ASCENDING);
            screen.table->orderRows(0, gui::GUI_ORDERING_DESCENDING);
        },
        [&](u32)
        {
            std::stable_sort(texts.begin(), texts.end());
            std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return b < a; });
            benchmark::DoNotOptimize(texts.data());
        });
}
BENCHMARK(sortRows)->Arg(20000)->UseManualTime();

// The time of one frame must not grow with the rows below the view.
void drawTable(benchmark::State& state)
{
    STableScreen screen(u32(state.range(0)));
    for (auto _ : state)
        screen.table->draw();
}
BENCHMARK(drawTable)->Arg(100)->Arg(100000);

// The same for a list box.
void drawList(benchmark::State& state)
{
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(nullptr, {640, 480}));
    RefPtr<gui::IGUIEnvironment> environment = adopt(gui::createGUIEnvironment(nullptr, driver.get(), nullptr));
    gui::IGUIListBox* list = environment->addListBox({0, 0, 640, 480});
    for (u32 i = 0; i < u32(state.range(0)); ++i)
        list->addItem(text(i).chars());
    for (auto _ : state)
        list->draw();
}
BENCHMARK(drawList)->Arg(100)->Arg(100000);

} // namespace

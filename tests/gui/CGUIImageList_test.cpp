/*
 * Divides a texture into equal cells and draws them by index, checked through the count and the
 * source rectangle that a recording driver receives. The texture reports different original and
 * actual sizes, which shows that the grid follows the original one.
 */
#include "GUIFixtures.h"

#include "kel/gui/IGUIImageList.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::gui;

namespace
{

// A texture the driver enlarged to a power of two, as some drivers do.
class ResizedTexture : public video::StubTexture
{
public:
    ResizedTexture(core::dimension2du original, core::dimension2du actual)
        : StubTexture("cells"),
          original_(original),
          actual_(actual)
    {
    }
    const core::dimension2du& getOriginalSize() const override { return original_; }
    const core::dimension2du& getSize() const override { return actual_; }

private:
    core::dimension2du original_;
    core::dimension2du actual_;
};

class SourceRecorder : public gui::testing::ScreenDriver
{
public:
    using ScreenDriver::draw2DImage;
    // Keeps the arguments that depend on the index; an index out of range should leave no entry.
    void draw2DImage(const video::ITexture*, const core::vector2di& destination, const core::recti& source,
                     const core::recti*, video::SColor, bool) override
    {
        calls.push_back({destination, source});
    }
    std::vector<std::pair<core::vector2di, core::recti>> calls;
};

TEST(CGUIImageList, CellsComeFromTheOriginalSizeAndOnlyWholeRowsCount)
{
    auto driver = makeRef<SourceRecorder>();
    auto environment = adopt(createGUIEnvironment(nullptr, driver.get(), nullptr));
    struct Case
    {
        core::dimension2du original, actual;
        core::dimension2di cell;
        s32 count;
    };
    // The first case has 4 columns and 3 rows, so 12 cells; the enlarged height of 64 would give
    // 16. In the last, a texture 8 wide has no room for a column of 16.
    const Case cases[] = {
        {{64, 48}, {64, 64}, {16, 16}, 12},
        {{64, 40}, {64, 64}, {16, 16}, 8}, // the cut-off third row holds no cell
        {{8, 64}, {8, 64}, {16, 16}, 0},
    };
    for (const Case& c : cases)
    {
        auto texture = makeRef<ResizedTexture>(c.original, c.actual);
        auto list = adopt(environment->createImageList(texture.get(), c.cell, true));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->getImageCount(), c.count);
    }

    auto texture = makeRef<ResizedTexture>(core::dimension2du(64, 48), core::dimension2du(64, 64));
    auto list = adopt(environment->createImageList(texture.get(), {16, 16}, true));
    // With 4 columns, index 9 is row 2, column 1, so its source starts at (16, 32). The two calls
    // after it lie just outside 0 to 11.
    list->draw(9, {5, 6});
    list->draw(-1, {0, 0});
    list->draw(12, {0, 0});
    ASSERT_EQ(driver->calls.size(), 1u);
    EXPECT_EQ(driver->calls[0].first, core::vector2di(5, 6));
    EXPECT_EQ(driver->calls[0].second, core::recti(16, 32, 32, 48));

    // Cell sizes of zero or less are refused before they can be used as divisors.
    EXPECT_EQ(environment->createImageList(texture.get(), {0, 16}, true), nullptr);
    EXPECT_EQ(environment->createImageList(texture.get(), {16, -1}, true), nullptr);
    EXPECT_EQ(environment->createImageList(nullptr, {16, 16}, true), nullptr);
}

} // namespace

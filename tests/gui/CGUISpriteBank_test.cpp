/*
 * Checks how a sprite bank picks animation frames, stores textures and batches draws, and how the
 * environment finds banks by name. The tests share a fixture with a recording driver, an
 * environment made on that driver and an empty bank. Sprites go straight into the bank's arrays,
 * are drawn through the bank and are judged by the images that reach the recorder.
 */
#include "GUIFixtures.h"

#include "kel/gui/IGUISpriteBank.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::gui;

namespace
{

class SizedTexture : public video::StubTexture
{
public:
    explicit SizedTexture(core::dimension2du size) : StubTexture("t"), size_(size) {}
    const core::dimension2du& getOriginalSize() const override { return size_; }
    const core::dimension2du& getSize() const override { return size_; }
    core::dimension2du size_;
};

struct Draw
{
    const video::ITexture* texture;
    core::vector2di position;
    core::recti source;
    friend bool operator==(const Draw&, const Draw&) = default;
};

// Records every image drawn, and how many driver calls drew them.
class DrawRecorder : public gui::testing::ScreenDriver
{
public:
    using ScreenDriver::draw2DImage;
    using ScreenDriver::draw2DImageBatch;
    void draw2DImage(const video::ITexture* texture, const core::vector2di& destination, const core::recti& source,
                     const core::recti*, video::SColor, bool) override
    {
        ++calls;
        draws.push_back({texture, destination, source});
    }
    void draw2DImageBatch(const video::ITexture* texture, const core::array<core::vector2di>& positions,
                          const core::array<core::recti>& sources, const core::recti*, video::SColor, bool) override
    {
        // One batch raises the call count by one but is unrolled into single draws, so a test can
        // check the grouping and the order of images separately.
        ++calls;
        for (u32 i = 0; i < positions.size(); ++i)
            draws.push_back({texture, positions[i], sources[i]});
    }
    std::vector<Draw> draws;
    int calls = 0;
};

struct Bank
{
    RefPtr<DrawRecorder> driver = makeRef<DrawRecorder>();
    // The driver has to be declared before this member, since members are initialised in
    // declaration order and the environment is built from it.
    RefPtr<IGUIEnvironment> environment = adopt(createGUIEnvironment(nullptr, driver.get(), nullptr));
    IGUISpriteBank* bank = environment->addEmptySpriteBank("Icons");
    RefPtr<SizedTexture> texture = makeRef<SizedTexture>(core::dimension2du(64, 32));
};

TEST(CGUISpriteBank, FramesFollowTheClock)
{
    Bank b;
    b.bank->addTexture(b.texture.get());
    SGUISprite sprite;
    sprite.frameTime = 100;
    for (u32 r = 0; r < 3; ++r)
    {
        b.bank->getPositions().push_back(core::recti(s32(r) * 10, 0, s32(r) * 10 + 9, 10));
        sprite.Frames.push_back({0, r});
    }
    b.bank->getSprites().push_back(sprite);
    struct Case
    {
        u32 now;
        bool loop;
        s32 frame;
    };
    // Time 1250 is 250 after the start at 1000, and 250 / 100 gives frame 2. At 1350 the step is
    // 3, which wraps to 0 when looping and stays at the last frame otherwise. A clock before the
    // start, 900, also shows the last frame without looping.
    const Case cases[] = {{1250, true, 2}, {1350, true, 0}, {1350, false, 2}, {900, false, 2}};
    for (const Case& c : cases)
    {
        b.driver->draws.clear();
        b.bank->draw2DSprite(0, {100, 100}, nullptr, video::SColor(0xFFFFFFFF), 1000, c.now, c.loop, true);
        ASSERT_EQ(b.driver->draws.size(), 1u);
        EXPECT_EQ(b.driver->draws[0].source.UpperLeftCorner.X, c.frame * 10) << c.now;
        EXPECT_EQ(b.driver->draws[0].position, core::vector2di(96, 95)); // a 9 x 10 frame centred
    }
}

TEST(CGUISpriteBank, TexturesAsSpritesAndPadding)
{
    Bank b;
    EXPECT_EQ(b.bank->addTextureAsSprite(b.texture.get()), 0);
    EXPECT_EQ(b.bank->getPositions()[0], core::recti(0, 0, 64, 32));
    EXPECT_EQ(b.bank->addTextureAsSprite(nullptr), -1);
    // Filling slot 3 while only slot 0 is used grows the list to four and leaves null in the gap.
    b.bank->setTexture(3, b.texture.get());
    EXPECT_EQ(b.bank->getTextureCount(), 4u);
    EXPECT_EQ(b.bank->getTexture(2), nullptr);
    // One reference is the fixture's own, and slots 0 and 3 hold one each; clear gives both back.
    EXPECT_EQ(b.texture->getReferenceCount(), 3);
    b.bank->clear();
    EXPECT_EQ(b.texture->getReferenceCount(), 1);
}

TEST(CGUISpriteBank, ABatchDrawsEachTextureOnceAndSkipsOnlyBadEntries)
{
    Bank b;
    auto second = makeRef<SizedTexture>(core::dimension2du(8, 8));
    b.bank->addTextureAsSprite(b.texture.get());
    b.bank->addTextureAsSprite(second.get());
    SGUISprite again;
    again.Frames.push_back({0, 0});
    b.bank->getSprites().push_back(again);
    SGUISprite broken;
    broken.Frames.push_back({0, 99}); // a rectangle the bank lacks
    b.bank->getSprites().push_back(broken);

    core::array<u32> sprites;
    core::array<core::vector2di> positions;
    // Sprite 3 names a missing rectangle and sprite 7 does not exist, so both drop out. The x
    // coordinate repeats the sprite number, which makes each surviving draw identifiable: 0 and 2
    // share the first texture, 1 uses the second.
    for (u32 s : {0u, 3u, 1u, 2u, 7u})
    {
        sprites.push_back(s);
        positions.push_back(core::vector2di(s32(s), 0));
    }
    b.bank->draw2DSpriteBatch(sprites, positions);
    EXPECT_EQ(b.driver->calls, 2);
    const std::vector<Draw> expected = {{b.texture.get(), {0, 0}, {0, 0, 64, 32}},
                                        {b.texture.get(), {2, 0}, {0, 0, 64, 32}},
                                        {second.get(), {1, 0}, {0, 0, 8, 8}}}; // texture order, then entry order
    EXPECT_EQ(b.driver->draws, expected);
}

TEST(CGUISpriteBank, TheRegistryComparesNormalisedNames)
{
    Bank b;
    // A second bank whose name differs only in case is refused with null; the first one is not
    // handed out again.
    EXPECT_EQ(b.environment->addEmptySpriteBank("icons"), nullptr);
    EXPECT_EQ(b.environment->getSpriteBank("ICONS"), b.bank);
    EXPECT_EQ(b.environment->getSpriteBank("Fonts\\Big"), nullptr);
    IGUISpriteBank* big = b.environment->addEmptySpriteBank("Fonts\\Big");
    EXPECT_EQ(b.environment->getSpriteBank("fonts/big"), big);
}

} // namespace

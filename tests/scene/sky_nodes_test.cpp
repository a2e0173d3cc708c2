/*
 * Checks what sky box and sky dome nodes send to the driver: geometry, texture coordinates,
 * materials, pass and world matrix, and how these hold up under cloning, hiding and rebuilding.
 * Tests on test::CallFixture set up a camera and nodes, run a frame and read back the draw calls
 * recorded for that frame alone. Tests on PixelFixture render with the software driver instead and
 * look at pixels of a screenshot. Faces are identified by order, which is front, left, back,
 * right, top, bottom for both the draw calls and the material indices, while addSkyBoxSceneNode
 * takes its textures in another order.
 */
#include "GeometryAssertions.h"
#include "ShapeTesting.h"
#include "kel/scene/ISceneNodeFactory.h"
#include "kel/video/IImagePresenter.h"
#include "video/image/CImage.h"
#include "video/software/CSoftwareDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel::scene
{
namespace
{

using core::vector3df;
using test::SDrawCall;
using test::SizedTexture;

/// Six textures of their own, one a face, named by the planes they cover.
struct SkyTextures
{
    // Front, left and back differ in width from the rest, so an inset taken from the wrong one of
    // them shows: the front's 256 texels give 1/384, the left's 64 would give 1/96.
    RefPtr<SizedTexture> top = makeRef<SizedTexture>(32, 32), bottom = makeRef<SizedTexture>(32, 32),
                         left = makeRef<SizedTexture>(64, 64), right = makeRef<SizedTexture>(32, 32),
                         front = makeRef<SizedTexture>(256, 256), back = makeRef<SizedTexture>(128, 128);

    ISceneNode* addTo(ISceneManager& scene)
    {
        return scene.addSkyBoxSceneNode(top.get(), bottom.get(), left.get(), right.get(), front.get(), back.get());
    }
};

// Averages the vertices after moving them into world space, which for the four corners of a face
// is its midpoint. The list must not be empty, as the sum is divided by its size.
vector3df centre(const std::vector<video::SVertex>& vertices, const core::matrix4& world)
{
    vector3df sum(0, 0, 0);
    for (const video::SVertex& vertex : vertices)
    {
        vector3df point;
        world.transformVect(point, vertex.position);
        sum += point;
    }
    return sum / f32(vertices.size());
}

TEST(SkyBoxSceneNode, DrawsSixFacesAroundTheCameraHalfwayToTheFarPlane)
{
    test::CallFixture f;
    ICameraSceneNode* camera = f.look(vector3df(10, 20, 30), vector3df(10, 20, 130));
    // The faces are expected at the mean of the two distances, (1 + 3000) / 2 = 1500.5, so the
    // front face is centred at (10, 20, 30 - 1500.5). The near value counts as well as the far
    // one.
    camera->setNearValue(1);
    camera->setFarValue(3000);
    SkyTextures textures;
    ISceneNode* sky = textures.addTo(*f.scene);
    // The node's own position does not move the box.
    sky->setPosition(vector3df(500, 0, 0));
    f.frame();

    const auto faces = f.driver->of(SDrawCall::PRIMITIVES);
    ASSERT_EQ(faces.size(), 6u);
    // The faces are the only calls of the frame, so nothing else was drawn beside them.
    ASSERT_EQ(faces.size(), f.driver->calls.size());
    // Left is the +X face and front the -Z face; the normals point inwards.
    const vector3df outwards[6] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const video::ITexture* byFace[6] = {textures.front.get(), textures.left.get(), textures.back.get(),
                                        textures.right.get(), textures.top.get(),  textures.bottom.get()};
    // Two thirds of a texel of the front texture, the first in the order front, left, back, right, top, bottom.
    const f32 low = 1.0f / 384, high = 1 - low;
    for (u32 i = 0; i < 6; ++i)
    {
        const SDrawCall& face = faces[i];
        EXPECT_EQ(face.pass, RENDER_PASS_SKY_BOX);
        EXPECT_EQ(face.primitiveType, video::PRIMITIVE_TRIANGLE_FAN);
        EXPECT_EQ(face.primitives, 2u);
        EXPECT_EQ(face.indices, (std::vector<u16>{0, 1, 2, 3}));
        ASSERT_EQ(face.vertices.size(), 4u);
        EXPECT_TRUE(
            test::near(centre(face.vertices, face.world), camera->getAbsolutePosition() + outwards[i] * 1500.5f, 1e-2f))
            << i;
        for (const video::SVertex& vertex : face.vertices)
        {
            EXPECT_EQ(vertex.normal, -outwards[i]) << i;
            EXPECT_EQ(vertex.color, video::SColor(0xFFFFFFFF));
            EXPECT_TRUE(vertex.texCoords.X == low || vertex.texCoords.X == high) << vertex.texCoords.X;
            EXPECT_TRUE(vertex.texCoords.Y == low || vertex.texCoords.Y == high) << vertex.texCoords.Y;
        }
        const video::SMaterial& material = face.material;
        EXPECT_EQ(material.TextureLayer[0].Texture, byFace[i]) << i;
        EXPECT_EQ(material.TextureLayer[0].TextureWrapU, video::TEXTURE_CLAMP_CLAMP_TO_EDGE);
        EXPECT_EQ(material.TextureLayer[0].TextureWrapV, video::TEXTURE_CLAMP_CLAMP_TO_EDGE);
        EXPECT_FALSE(material.Lighting);
        EXPECT_FALSE(material.ZWriteEnable);
        EXPECT_EQ(material.ZBuffer, video::COMPARISON_NEVER);
        // The node's materials have the same order as the draw calls, so index i means the same
        // face in both.
        EXPECT_EQ(material, sky->getMaterial(i));
    }
    EXPECT_EQ(sky->getMaterialCount(), 6u);
    EXPECT_EQ(sky->getBoundingBox(), core::box3df(0, 0, 0, 0, 0, 0));

    // Turning the node turns the box: a quarter turn about Y takes the front face to the side.
    sky->setRotation(vector3df(0, 90, 0));
    f.frame();
    const SDrawCall front = f.driver->of(SDrawCall::PRIMITIVES).at(0);
    // The sign of the turn is left open: the outward direction (0, 0, -1) may land on +X or -X,
    // and the face has only to follow the node's own matrix.
    vector3df turned = outwards[0];
    sky->getAbsoluteTransformation().rotateVect(turned);
    EXPECT_NEAR(std::fabs(turned.X), 1, 1e-6f);
    EXPECT_TRUE(
        test::near(centre(front.vertices, front.world), camera->getAbsolutePosition() + turned * 1500.5f, 1e-2f));
}

TEST(SkyBoxSceneNode, TakesTheInsetFromTheFirstTextureInFaceOrder)
{
    struct Case
    {
        const c8* what;
        bool front, left, top;
        u32 width;
        f32 inset;
    };
    // The inset is 1 / (1.5 * width): 64 texels give 1/96 and 30 give 1/45. Without a texture, or
    // with one of width 0, it is 0 and the coordinates run from 0 to 1.
    const Case cases[] = {
        {"front first", true, true, true, 256, 1.0f / 384},         {"then left", false, true, true, 64, 1.0f / 96},
        {"top after the sides", false, false, true, 30, 1.0f / 45}, {"none", false, false, false, 0, 0},
        {"a texture without texels", true, false, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        test::CallFixture f;
        f.look();
        auto texture = makeRef<SizedTexture>(c.width, c.width);
        // At 1000 texels this would give an inset of 1/1500, smaller than any expected with it in
        // place, so choosing it by mistake would lower the minimum found below.
        auto other = makeRef<SizedTexture>(1000, 1000);
        // A wider texture on the bottom face, which comes last.
        f.scene->addSkyBoxSceneNode(c.top ? texture.get() : nullptr, c.top ? other.get() : nullptr,
                                    c.left ? texture.get() : nullptr, nullptr, c.front ? texture.get() : nullptr,
                                    nullptr);
        f.frame();
        const auto faces = f.driver->of(SDrawCall::PRIMITIVES);
        ASSERT_EQ(faces.size(), 6u);
        // The inset is the distance of the low edge from 0, so the smallest coordinate over all
        // faces is the inset itself. One face with a smaller inset is enough to fail the case.
        f32 lowest = 1;
        for (const SDrawCall& face : faces)
            for (const video::SVertex& vertex : face.vertices)
                lowest = std::min({lowest, vertex.texCoords.X, vertex.texCoords.Y});
        EXPECT_EQ(lowest, c.inset) << c.what;
    }
}

/// The basic software driver of 64 x 48 pixels, a scene over it and textures of one colour each.
struct PixelFixture
{
    // Accepts each finished picture without showing it, so no window is needed. It is declared
    // before the driver, which is given its address, and so is destroyed after it.
    struct : video::IImagePresenter
    {
        bool present(video::IImage*, void*, const core::rect<s32>*) override { return true; }
    } presenter;
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createSoftwareDriver({64, 48}, false, nullptr, &presenter));
    RefPtr<ISceneManager> scene = adopt(createSceneManager(driver.get(), fileSystem.get()));

    /// Colours the 16-bit frame buffer keeps exactly.
    video::ITexture* texture(u32 colour, const core::dimension2d<u32>& size = {16, 16})
    {
        auto image = makeRef<video::CImage>(video::A8R8G8B8, size);
        image->fill(video::SColor(colour));
        // The colour's number serves as the texture's name, so different colours get different
        // names.
        return driver->addTextureFromImage(core::stringc::fromUnsigned(colour).chars(), image.get(), nullptr);
    }
    RefPtr<video::IImage> frame()
    {
        driver->beginScene(true, true, video::SColor(0xFF000000));
        scene->drawAll();
        driver->endScene();
        // The screenshot comes back as 32-bit pixels whatever the frame buffer holds, and adopt
        // takes over the reference that createScreenShot returns.
        return adopt(driver->createScreenShot(video::A8R8G8B8, video::RENDER_TARGET_FRAME_BUFFER));
    }
};

/// Each channel of the pixel as full or empty.
u32 primaries(video::SColor c)
{
    return 0xFF000000 | (c.getRed() > 0x80 ? 0xFF0000 : 0) | (c.getGreen() > 0x80 ? 0xFF00 : 0) |
           (c.getBlue() > 0x80 ? 0xFF : 0);
}

TEST(SkyBoxSceneNode, ShowsTheFaceAheadInEachDirection)
{
    PixelFixture f;
    // Six colours that differ in at least one full channel, so they stay distinct after primaries
    // has rounded them.
    const u32 top = 0xFF0000FF, bottom = 0xFF00FF00, left = 0xFFFF0000, right = 0xFFFFFF00, front = 0xFF00FFFF,
              back = 0xFFFF00FF;
    f.scene->addSkyBoxSceneNode(f.texture(top), f.texture(bottom), f.texture(left), f.texture(right), f.texture(front),
                                f.texture(back));
    ICameraSceneNode* camera = f.scene->addCameraSceneNode();
    // Wide enough that the face ahead lies wholly in view: this driver draws no triangle that leaves it.
    camera->setFOV(2.2f);
    struct Case
    {
        vector3df look, up;
        u32 colour;
    };
    // Looking straight up or down, an up vector of +Y would be parallel to the view and fix no
    // orientation, so those two cases use +Z.
    const Case cases[] = {{{0, 0, 1}, {0, 1, 0}, back}, {{0, 0, -1}, {0, 1, 0}, front},
                          {{1, 0, 0}, {0, 1, 0}, left}, {{-1, 0, 0}, {0, 1, 0}, right},
                          {{0, 1, 0}, {0, 0, 1}, top},  {{0, -1, 0}, {0, 0, 1}, bottom}};
    for (const Case& c : cases)
    {
        camera->setTarget(c.look);
        camera->setUpVector(c.up);
        const RefPtr<video::IImage> image = f.frame();
        // The middle and two points within the face ahead, which ends 45 degrees off the view.
        for (auto [x, y] : {std::pair(32u, 24u), std::pair(23u, 15u), std::pair(41u, 33u)})
            EXPECT_EQ(primaries(image->getPixel(x, y)), c.colour) << c.look.X << c.look.Y << c.look.Z << " " << x;
    }
}

TEST(SkyBoxSceneNode, AsABackgroundPaintsEveryPixel)
{
    PixelFixture f;
    // This driver draws images unscaled: one of the target's size covers it exactly.
    f.scene->addSkyBoxSceneNode(nullptr, nullptr, nullptr, nullptr, f.texture(0xFFFF0000, {64, 48}), nullptr);
    // A view along +X makes the front texture the one that fills the target; it is the only
    // texture given.
    ICameraSceneNode* camera = f.scene->addCameraSceneNode(nullptr, vector3df(0, 0, 0), vector3df(1, 0, 0));
    // The second argument marks the projection as orthogonal, which makes the node draw one image
    // over the target instead of six faces. The matrix itself can then be the identity.
    camera->setProjectionMatrix(core::matrix4(), true);
    const RefPtr<video::IImage> image = f.frame();
    for (u32 y = 0; y < 48; ++y)
        for (u32 x = 0; x < 64; ++x)
            ASSERT_EQ(primaries(image->getPixel(x, y)), 0xFFFF0000) << x << ", " << y;
}

TEST(SkyBoxSceneNode, ThroughAnOrthogonalCameraFillsTheTargetWithOneFace)
{
    struct Case
    {
        vector3df look;
        u32 face;
    };
    // Along x the front and back textures show, along z the left and right ones; ties go to x, then y.
    const Case cases[] = {{{1, 1, 0}, 0}, {{-1, 0, 0}, 2}, {{0, 1, 1}, 4}, {{0, -1, 0}, 5},
                          {{0, 0, 1}, 1}, {{0, 0, -1}, 3}, {{0, 0, 0}, 2}};
    for (const Case& c : cases)
    {
        test::CallFixture f;
        // For the zero look the target is the camera's own position, so the node has to cope with
        // a view that has no direction.
        ICameraSceneNode* camera = f.look(vector3df(5, 5, 5), vector3df(5, 5, 5) + c.look);
        camera->setProjectionMatrix(core::matrix4(), true);
        ISceneNode* sky = SkyTextures().addTo(*f.scene);
        // Drawn from the image's own size, not the driver's power-of-two copy.
        auto texture = makeRef<SizedTexture>(300, 200, 512, 256);
        // Only the expected face gets this texture, so finding it in the call proves which face
        // was chosen.
        sky->getMaterial(c.face).TextureLayer[0].Texture = texture.get();
        f.frame();
        ASSERT_EQ(f.driver->calls.size(), 1u) << c.face;
        const SDrawCall& image = f.driver->calls[0];
        EXPECT_EQ(image.kind, SDrawCall::IMAGE);
        EXPECT_EQ(image.texture, texture.get()) << c.face;
        // The recording driver's target is 800 x 600, and the 300 x 200 image is stretched over
        // all of it without regard to its proportions.
        EXPECT_EQ(image.destination, core::recti(0, 0, 800, 600));
        EXPECT_EQ(image.source, core::recti(0, 0, 300, 200));

        // No texture on that face: nothing.
        sky->getMaterial(c.face).TextureLayer[0].Texture = nullptr;
        f.frame();
        EXPECT_TRUE(f.driver->calls.empty()) << c.face;
    }
}

TEST(SkyBoxSceneNode, ACloneKeepsTheInsetAndTheMaterials)
{
    test::CallFixture f;
    f.look();
    SkyTextures textures;
    ISceneNode* sky = textures.addTo(*f.scene);
    sky->setId(4);
    // Changed on one face only, so a clone that copied a single material to all six would be
    // noticed.
    sky->getMaterial(3).Shininess = 9;
    ISceneNode* copy = sky->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getType(), SCENE_NODE_SKY_BOX);
    EXPECT_EQ(copy->getId(), 4);
    f.frame();
    const auto faces = f.driver->of(SDrawCall::PRIMITIVES);
    // Six faces from the original and then six from its clone, which is drawn in the same scene
    // without being added by hand.
    ASSERT_EQ(faces.size(), 12u);
    for (u32 i = 0; i < 6; ++i)
    {
        // The vertices include the texture coordinates, so this comparison covers the inset as
        // well as the shape.
        EXPECT_EQ(faces[i + 6].vertices, faces[i].vertices) << i;
        EXPECT_EQ(faces[i + 6].material, faces[i].material) << i;
    }
}

TEST(SkyBoxSceneNode, OneFromTheFactoryKeepsWholeCoordinatesWhenTexturesArriveLater)
{
    test::CallFixture f;
    f.look();
    ISceneNode* sky = f.scene->getDefaultSceneNodeFactory()->addSceneNode(SCENE_NODE_SKY_BOX, nullptr);
    ASSERT_NE(sky, nullptr);
    // The inset is settled when the node is made, and the factory makes it without textures. These
    // 256 texels would otherwise give 1/384, but the coordinates stay exactly 0 and 1.
    auto texture = makeRef<SizedTexture>(256, 256);
    for (u32 i = 0; i < 6; ++i)
        sky->getMaterial(i).TextureLayer[0].Texture = texture.get();
    f.frame();
    for (const SDrawCall& face : f.driver->of(SDrawCall::PRIMITIVES))
        for (const video::SVertex& vertex : face.vertices)
        {
            EXPECT_TRUE(vertex.texCoords.X == 0 || vertex.texCoords.X == 1);
            EXPECT_TRUE(vertex.texCoords.Y == 0 || vertex.texCoords.Y == 1);
        }
}

TEST(SkyNodes, HiddenTheyRegisterNeitherThemselvesNorTheirChildren)
{
    test::CallFixture f;
    f.look();
    ISceneNode* box = f.scene->addSkyBoxSceneNode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ISceneNode* dome = f.scene->addSkyDomeSceneNode(nullptr);
    f.scene->addCubeSceneNode(1, box);
    f.scene->addCubeSceneNode(1, dome);
    f.frame();
    EXPECT_EQ(f.driver->of(SDrawCall::PRIMITIVES).size(), 6u);
    // One buffer for the dome and one for each cube. The cubes have no switch of their own turned
    // off later, so their absence from the last frame comes from their hidden parents.
    EXPECT_EQ(f.driver->of(SDrawCall::MESH_BUFFER).size(), 3u);
    box->setVisible(false);
    dome->setVisible(false);
    f.frame();
    EXPECT_TRUE(f.driver->calls.empty());
}

/// The dome's buffer as the driver received it in a frame.
RefPtr<const IMeshBuffer> drawnDome(test::CallFixture& f)
{
    f.frame();
    const auto drawn = f.driver->of(SDrawCall::MESH_BUFFER);
    return drawn.empty() ? nullptr : drawn[0].buffer;
}

TEST(SkyDomeSceneNode, BuildsRingsFromTheZenithDownAndFollowsTheCamera)
{
    test::CallFixture f;
    ICameraSceneNode* camera = f.look(vector3df(1, 2, 3), vector3df(1, 2, 10));
    auto texture = makeRef<SizedTexture>(64, 64);
    // 16 columns, 8 rows, nine tenths of the texture's height, a sphere percentage of 2 (down to
    // the nadir) and a radius of 1000.
    ISceneNode* dome = f.scene->addSkyDomeSceneNode(texture.get(), 16, 8, 0.9f, 2.0f, 1000.0f);
    dome->setPosition(vector3df(100, 0, 0));
    dome->setRotation(vector3df(0, 30, 0));
    f.frame();
    const auto drawn = f.driver->of(SDrawCall::MESH_BUFFER);
    ASSERT_EQ(drawn.size(), 1u);
    const SDrawCall& call = drawn[0];
    EXPECT_EQ(call.pass, RENDER_PASS_SKY_BOX);
    // The world matrix keeps the node's rotation but takes the camera's position, so the node's
    // offset of 100 along x must not appear.
    core::matrix4 expected = dome->getAbsoluteTransformation();
    expected.setTranslation(camera->getAbsolutePosition());
    EXPECT_EQ(call.world, expected);
    EXPECT_EQ(call.material.TextureLayer[0].Texture, texture.get());
    EXPECT_EQ(call.material.ZBuffer, video::COMPARISON_NEVER);
    EXPECT_FALSE(call.material.ZWriteEnable);
    EXPECT_EQ(call.material.TextureLayer[0].TextureWrapU, video::TEXTURE_CLAMP_REPEAT);

    const IMeshBuffer& buffer = *call.buffer;
    // There are 8 + 1 vertices in a column and 16 + 1 columns. Each of the 16 slices has one
    // triangle in the top row, where the zenith is a point, and two in each of the other 7 rows:
    // 15 triangles.
    ASSERT_EQ(buffer.getVertexCount(), 17u * 9);
    ASSERT_EQ(buffer.getIndexCount(), 3u * 16 * 15);
    const auto* indices = static_cast<const u16*>(buffer.getIndices());
    // Columns are stored one after another, so vertex 0 is the zenith of the first column and 9
    // that of the second. The cap triangle 10, 1, 0 joins the first ring to the zenith, and the
    // next two split the quad below it.
    EXPECT_EQ(std::vector<u16>(indices, indices + 9), (std::vector<u16>{10, 1, 0, 11, 2, 1, 10, 11, 1}));
    for (u32 k = 0; k <= 16; ++k)
    {
        const u32 column = k * 9;
        // The zenith and nadir are repeated in every column, since each copy needs its own X
        // texture coordinate.
        EXPECT_TRUE(test::near(buffer.getPosition(column), vector3df(0, 1000, 0), 1e-3f)) << k;
        EXPECT_TRUE(test::near(buffer.getPosition(column + 8), vector3df(0, -1000, 0), 1e-3f)) << k;
        EXPECT_NEAR(buffer.getTCoords(column + 8).Y, 0.9f, 1e-6f);
        EXPECT_NEAR(buffer.getTCoords(column).X, k / 16.0f, 1e-6f);
        // The last column repeats the seam.
        if (k == 16)
        {
            for (u32 j = 0; j < 9; ++j)
                EXPECT_TRUE(test::near(buffer.getPosition(column + j), buffer.getPosition(j), 1e-2f)) << j;
        }
    }
    for (u32 i = 0; i < buffer.getVertexCount(); ++i)
    {
        EXPECT_NEAR(buffer.getPosition(i).getLength(), 1000, 1e-2f);
        // Dividing by the negative radius gives a unit vector towards the centre, so the normals
        // face the viewer inside.
        EXPECT_TRUE(test::near(buffer.getNormal(i), buffer.getPosition(i) / -1000.0f, 1e-5f)) << i;
    }
    EXPECT_EQ(dome->getBoundingBox(), core::box3df(0, 0, 0, 0, 0, 0));
    // A single material answers for an index past the end too.
    EXPECT_EQ(&dome->getMaterial(5), &dome->getMaterial(0));
    EXPECT_EQ(dome->getMaterialCount(), 1u);
}

TEST(SkyDomeSceneNode, CorrectsTheSpherePercentageAndEndsWhereItSays)
{
    struct Case
    {
        f32 percentage, stored, lowestY;
    };
    // The lowest ring lies at percentage * 90 degrees from the zenith, so its height is 50 *
    // cos(45 degrees) = 35.3553 for 0.5. A negative percentage loses its sign and one above 2
    // becomes 2, which ends at -50.
    const Case cases[] = {{1, 1, 0}, {-1, 1, 0}, {3, 2, -50}, {0.5f, 0.5f, 35.3553f}};
    for (const Case& c : cases)
    {
        test::CallFixture f;
        f.look();
        ISceneNode* dome = f.scene->addSkyDomeSceneNode(nullptr, 8, 4, 0.5f, c.percentage, 50);
        EXPECT_EQ(test::attributesOf(*dome)->getFloat("SpherePercentage"), c.stored) << c.percentage;
        const RefPtr<const IMeshBuffer> buffer = drawnDome(f);
        ASSERT_NE(buffer, nullptr);
        // With four rows, vertex 4 is the last one of the first column.
        EXPECT_NEAR(buffer->getPosition(4).Y, c.lowestY, 1e-3f) << c.percentage;
    }
    // One ring: only the caps.
    test::CallFixture f;
    f.look();
    f.scene->addSkyDomeSceneNode(nullptr, 5, 1);
    // Five slices of one triangle each, three indices apiece.
    EXPECT_EQ(drawnDome(f)->getIndexCount(), 15u);
}

TEST(SkyDomeSceneNode, KeepsResolutionsWithinSixteenBitIndices)
{
    struct Case
    {
        s32 horizontal, vertical;
        u32 expectedHorizontal, expectedVertical;
    };
    // Sixteen bits address 65536 vertices. 255 by 255 needs 256 * 256 and just fits; 256 by 256
    // would need 257 * 257 = 66049, so the rows drop to 254, for 257 * 255 = 65535. The columns
    // stop at 32767, where 32768 * 2 still leaves one row, and values below 1 become 1.
    const Case cases[] = {
        {0, 0, 1, 1}, {-4, 3, 1, 3}, {255, 255, 255, 255}, {256, 256, 256, 254}, {70000, 9, 32767, 1}};
    for (const Case& c : cases)
    {
        test::CallFixture f;
        f.look();
        ISceneNode* dome = f.scene->addSkyDomeSceneNode(nullptr);
        // Starting from the node's own attributes leaves the others at their present values when
        // the changed set is read back.
        auto in = test::attributesOf(*dome);
        in->setInt("HorizontalResolution", c.horizontal);
        in->setInt("VerticalResolution", c.vertical);
        dome->deserializeAttributes(in.get());
        auto out = test::attributesOf(*dome);
        EXPECT_EQ(out->getInt("HorizontalResolution"), s32(c.expectedHorizontal)) << c.horizontal;
        EXPECT_EQ(out->getInt("VerticalResolution"), s32(c.expectedVertical)) << c.vertical;
        const RefPtr<const IMeshBuffer> buffer = drawnDome(f);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->getVertexCount(), (c.expectedHorizontal + 1) * (c.expectedVertical + 1));
        const auto* indices = static_cast<const u16*>(buffer->getIndices());
        u32 highest = 0;
        for (u32 i = 0; i < buffer->getIndexCount(); ++i)
            highest = std::max<u32>(highest, indices[i]);
        // The highest index has to reach the last vertex: an index that wrapped round at 65536
        // could not exceed the range, but the count and this maximum together show that the whole
        // grid is used.
        EXPECT_EQ(highest + 1, buffer->getVertexCount()) << c.horizontal;
    }
}

TEST(SkyDomeSceneNode, ARebuildKeepsTheMaterialAndTellsTheDriver)
{
    test::CallFixture f;
    f.look();
    auto texture = makeRef<SizedTexture>(64, 64);
    ISceneNode* dome = f.scene->addSkyDomeSceneNode(texture.get());
    dome->getMaterial(0).Shininess = 4;
    const RefPtr<const IMeshBuffer> before = drawnDome(f);
    // Copied as numbers before the rebuild, because the same buffer is changed in place and before
    // would then show the new values.
    const u32 vertexId = before->getChangedIdVertex(), indexId = before->getChangedIdIndex();
    auto in = test::attributesOf(*dome);
    in->setFloat("Radius", 50);
    dome->deserializeAttributes(in.get());
    const RefPtr<const IMeshBuffer> after = drawnDome(f);
    EXPECT_EQ(after, before);
    // The driver tells from these numbers that its copy of the buffer is out of date, so both must
    // move although the buffer is the same object.
    EXPECT_NE(after->getChangedIdVertex(), vertexId);
    EXPECT_NE(after->getChangedIdIndex(), indexId);
    // Vertex 0 is the zenith, so its height is the new radius.
    EXPECT_NEAR(after->getPosition(0).Y, 50, 1e-4f);
    EXPECT_EQ(after->getMaterial().TextureLayer[0].Texture, texture.get());
    EXPECT_EQ(after->getMaterial().Shininess, 4);
    EXPECT_EQ(after->getHardwareMappingHintVertex(), HARDWARE_MAPPING_STATIC);

    // A clone has the values and the material changes.
    ISceneNode* copy = dome->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(test::describe(*test::attributesOf(*copy)), test::describe(*test::attributesOf(*dome)));
    EXPECT_EQ(copy->getMaterial(0), dome->getMaterial(0));
}

TEST(SkyDomeSceneNode, DrawsItsDebugDataAlsoThroughAnOrthogonalCamera)
{
    test::CallFixture f;
    ICameraSceneNode* camera = f.look();
    ISceneNode* dome = f.scene->addSkyDomeSceneNode(nullptr);
    dome->setDebugDataVisible(DEBUG_NORMALS | DEBUG_WIRE_OVERLAY);
    f.frame();
    // The dome itself comes first, then its normals, then the buffer again as a wireframe on top.
    ASSERT_EQ(f.driver->calls.size(), 3u);
    EXPECT_EQ(f.driver->calls[1].kind, SDrawCall::NORMALS);
    EXPECT_EQ(f.driver->calls[2].kind, SDrawCall::MESH_BUFFER);
    EXPECT_TRUE(f.driver->calls[2].material.Wireframe);

    camera->setProjectionMatrix(core::matrix4(), true);
    dome->setDebugDataVisible(DEBUG_NORMALS);
    f.frame();
    // Through an orthogonal camera the dome is not drawn, so the normals are the only call left.
    ASSERT_EQ(f.driver->calls.size(), 1u);
    EXPECT_EQ(f.driver->calls[0].kind, SDrawCall::NORMALS);
    EXPECT_FALSE(f.driver->calls[0].material.Lighting);
}

} // namespace
} // namespace kel::scene

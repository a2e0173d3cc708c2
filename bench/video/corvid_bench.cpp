// Frames of the Corvid driver at 640 x 480: a generated room of lightmapped walls and floor, with solid pillars
// standing in it, seen from a camera that turns once in 120 frames. "fps" is the frames a second, drawn on
// one thread; "allocations" counts what a steady frame allocates.
#include "AllocationCounter.h"
#include "kel/video/SVertex.h"
#include "video/image/CImage.h"
#include "video/software/corvid/CCorvidVideoDriver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

using namespace kel;
using namespace kel::video;

namespace
{

// Accepts each image and shows it nowhere, so the driver can finish its frames without a window.
struct SNoPresenter : IImagePresenter
{
    bool present(IImage*, void*, const core::rect<s32>*) override { return true; }
};

/// A patterned texture of `size` x `size`; `light` makes it a soft lightmap.
ITexture* patternTexture(IVideoDriver& driver, const c8* name, u32 size, bool light)
{
    auto image = makeRef<CImage>(A8R8G8B8, core::dimension2d<u32>(size, size));
    for (u32 y = 0; y < size; ++y)
        for (u32 x = 0; x < size; ++x)
        {
            // Both patterns stay within a byte: the lightmap runs from 96 to 223, the checker of 8
            // x 8 squares from 90 to 239. At x = 8, y = 0 the checker gives 200, coloured (200,
            // 150, 100).
            const u32 v = light ? 96 + (x * 5 + y * 3) % 128 : ((x / 8 + y / 8) % 2 ? 200 : 90) + (x * y) % 40;
            image->setPixel(x, y, SColor(255, v, light ? v : v * 3 / 4, light ? v : v / 2));
        }
    return driver.addTextureFromImage(name, image.get(), nullptr);
}

/// One mesh buffer of two-coordinate vertices with 16-bit indices.
struct SBuffer
{
    std::vector<SVertexTwoCoords> vertices;
    std::vector<u16> indices;
    SMaterial material;

    /// A grid of `n` x `n` cells over the parallelogram at `origin` spanned by `u` and `v`.
    void addGrid(const core::vector3df& origin, const core::vector3df& u, const core::vector3df& v, u32 n, f32 repeat)
    {
        // Indices of this grid start after the vertices already present, so several grids can
        // share one buffer. With 16-bit indices a buffer can address 65536 vertices at most; the
        // room uses 1926 and the pillars 1200.
        const u16 first = u16(vertices.size());
        const core::vector3df normal = u.crossProduct(v).normalize();
        for (u32 j = 0; j <= n; ++j)
            for (u32 i = 0; i <= n; ++i)
            {
                // Both ends are included, so n cells need n + 1 points a side: 25 vertices for n =
                // 4. n must be at least 1, as it divides here.
                const f32 s = f32(i) / f32(n), t = f32(j) / f32(n);
                SVertexTwoCoords vertex;
                vertex.position = origin + u * s + v * t;
                vertex.normal = normal;
                vertex.color = SColor(0xFFFFFFFF);
                // The first texture repeats across the grid, while the second coordinates run once
                // from 0 to 1, stretching one lightmap over the whole surface.
                vertex.texCoords = core::vector2df(s * repeat, t * repeat);
                vertex.texCoords2 = core::vector2df(s, t);
                vertices.push_back(vertex);
            }
        for (u32 j = 0; j < n; ++j)
            for (u32 i = 0; i < n; ++i)
            {
                // a and b are neighbours in row j, c and d lie above them in row j + 1. With first
                // = 25, n = 4, j = 1, i = 2 they are 32, 33, 37, 38, giving triangles 32,37,33 and
                // 33,37,38. This winding faces along v cross u, so swapping `u` and `v` turns a
                // surface round: the floor, with u east and v north, faces up.
                const u16 a = u16(first + j * (n + 1) + i), b = u16(a + 1), c = u16(a + n + 1), d = u16(c + 1);
                for (u16 k : {a, c, b, b, c, d})
                    indices.push_back(k);
            }
    }

    void draw(IVideoDriver& driver) const
    {
        driver.setMaterial(material);
        driver.drawVertexPrimitiveList(vertices.data(), u32(vertices.size()), indices.data(), u32(indices.size() / 3),
                                       VERTEX_TWO_COORDS, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
    }
};

struct SRoom
{
    SRoom()
    {
        SDeviceCreationParameters parameters;
        parameters.WindowSize = core::dimension2d<u32>(640, 480);
        parameters.DepthBits = 16;
        driver = adopt(createCorvidDriver(parameters, nullptr, &presenter));
        ITexture* wall = patternTexture(*driver, "wall", 128, false);
        ITexture* light = patternTexture(*driver, "light", 32, true);
        ITexture* stone = patternTexture(*driver, "stone", 64, false);

        // Walls, floor and ceiling of a room 2000 wide and 400 high around the camera's height.
        SBuffer& room = buffers.emplace_back();
        room.material.MaterialType = MATERIAL_LIGHTMAP_M4;
        room.material.Lighting = false;
        room.material.TextureLayer[0].Texture = wall;
        room.material.TextureLayer[1].Texture = light;
        // The middle of these bounds is x = 1088, z = 128, where `frame` puts the eye and the
        // pillars have their ring.
        const f32 low = 0, high = 400, west = 88, east = 2088, south = -872, north = 1128;
        room.addGrid({west, low, south}, {east - west, 0, 0}, {0, 0, north - south}, 24, 16);
        room.addGrid({west, high, north}, {east - west, 0, 0}, {0, 0, south - north}, 24, 16);
        room.addGrid({west, low, north}, {east - west, 0, 0}, {0, high - low, 0}, 12, 8);
        room.addGrid({east, low, south}, {west - east, 0, 0}, {0, high - low, 0}, 12, 8);
        room.addGrid({west, low, south}, {0, 0, north - south}, {0, high - low, 0}, 12, 8);
        room.addGrid({east, low, north}, {0, 0, south - north}, {0, high - low, 0}, 12, 8);

        // Pillars in a ring around the camera.
        SBuffer& pillars = buffers.emplace_back();
        // Adding this second buffer may move the first in memory, so `room` must not be used from
        // here on.
        pillars.material.MaterialType = MATERIAL_SOLID;
        pillars.material.Lighting = false;
        pillars.material.TextureLayer[0].Texture = stone;
        for (u32 k = 0; k < 12; ++k)
        {
            // Pillars stand 30 degrees apart at radius 500: k = 3 is centred at about (1088, 0,
            // 628).
            const f32 angle = 6.2831853f * f32(k) / 12.0f;
            const core::vector3df centre(1088 + 500 * std::cos(angle), low, 128 + 500 * std::sin(angle));
            const core::vector3df corners[4] = {{-40, 0, -40}, {40, 0, -40}, {40, 0, 40}, {-40, 0, 40}};
            for (u32 side = 0; side < 4; ++side)
                pillars.addGrid(centre + corners[side], corners[(side + 1) % 4] - corners[side], {0, high - low, 0}, 4,
                                2);
        }
        core::matrix4 projection;
        // The far plane of 3000 cuts nothing off, as the farthest corner is about 1435 from the
        // eye. The projection is set once; `frame` changes only the view and world transforms.
        projection.buildProjectionMatrixPerspectiveFovLH(1.25f, 640.0f / 480.0f, 1.0f, 3000.0f);
        driver->setTransform(TRANSFORM_PROJECTION, projection);
    }

    void frame(u32 index)
    {
        const core::vector3df eye(1088, 242, 128);
        // Each index turns the camera by 3 degrees, and the remainder keeps the angle within one
        // turn: index 30 and index 150 both look along +z.
        const f32 angle = 6.2831853f * f32(index % 120) / 120.0f;
        core::matrix4 view;
        view.buildCameraLookAtMatrixLH(eye, eye + core::vector3df(std::cos(angle), -0.1f, std::sin(angle)), {0, 1, 0});
        driver->beginScene(true, true, SColor(0xFF203040), SExposedWindowData(), nullptr);
        driver->setTransform(TRANSFORM_VIEW, view);
        // Grid positions are already in world coordinates, so the world transform is the identity.
        driver->setTransform(TRANSFORM_WORLD, core::matrix4());
        for (const SBuffer& buffer : buffers)
            buffer.draw(*driver);
        driver->endScene();
    }

    // Must be declared before `driver`, which is given its address: members are destroyed in
    // reverse, so the presenter outlives the driver. For the same reason a room must stay where it
    // was built.
    SNoPresenter presenter;
    RefPtr<IVideoDriver> driver;
    std::vector<SBuffer> buffers;
};

void corvidRoom(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    SRoom room;
    // One full turn before measuring lets buffers that grow with the view reach their size, so the
    // loop sees steady frames.
    for (u32 i = 0; i < 120; ++i)
        room.frame(i);
    u32 index = 0;
    std::size_t allocated = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        // Created before the clock starts and read after it stops, so the counter's own work stays
        // out of the frame time.
        const test::AllocationCounter counter;
        const auto start = Clock::now();
        room.frame(index++);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        allocated += counter.count();
    }
    state.counters["fps"] = seconds > 0 ? double(state.iterations()) / seconds : 0;
    state.counters["allocations"] = double(allocated) / double(state.iterations());
    // Read once after the loop, so it is not an average over the frames like the allocations.
    state.counters["triangles"] = double(room.driver->getPrimitiveCountDrawn(0));
}

} // namespace

// 240 frames are two whole turns, so every view weighs equally in the averages; a partial turn
// would favour some directions.
BENCHMARK(corvidRoom)->Unit(benchmark::kMillisecond)->Iterations(240);

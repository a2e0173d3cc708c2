// A frame of 1,000 small buffers in 10 materials through the OpenGL driver, against the same GL calls made
// directly: "ratio" is the driver's time over the direct time, "allocations" what a steady frame allocates.
// The window is on a virtual display of the program's own, so the benchmark needs Xvfb.
#include "AllocationCounter.h"
#include "Comparison.h"
#include "XvfbDisplay.h"
#include "device/CSDLDevice.h"
#include "kel/core/format.h"
#include "video/image/CImage.h"
#include "video/opengl/COpenGLDriver.h"
#include "video/opengl/COpenGLTexture.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

using namespace kel;
using namespace kel::video;

namespace
{

// The scene is built once, on the first call of scene, and shared by both benchmarks; a null
// driver tells them that setup failed. Vertices and indices stay in client memory, so each draw
// call passes pointers into the SBuffer arrays. driverFrame and directFrame visit the buffers in
// the same order, all of one material before the next. Both benchmarks run driverFrame untimed
// first, and directFrame relies on that because it sets only part of the GL state itself.
constexpr u32 BufferCount = 1000;
constexpr u32 MaterialCount = 10;

/// A small box: 24 vertices, 12 triangles, a few pixels on screen.
struct SBuffer
{
    // The arrays live inside the struct, so their addresses hold as long as the buffers vector is
    // not resized.
    std::array<SVertex, 24> vertices;
    std::array<u16, 36> indices;
    core::matrix4 world;
};

struct SBenchScene
{
    // Declared first and so destroyed last, after the device whose window is on it.
    std::unique_ptr<test::XvfbDisplay> display = std::make_unique<test::XvfbDisplay>();
    RefPtr<CSDLDevice> device;
    COpenGLDriver* driver = nullptr;
    std::vector<SBuffer> buffers;
    std::array<SMaterial, MaterialCount> materials;
    core::matrix4 view;

    SBenchScene()
    {
        // Returning here or at the driver check leaves driver null and buffers empty, so callers
        // must test driver before drawing a frame.
        if (!display->ready())
            return;
        SDeviceCreationParameters parameters;
        parameters.DeviceType = DEVICE_SDL;
        parameters.DriverType = DRIVER_OPENGL;
        parameters.WindowSize = core::dimension2d<u32>(128, 128);
        parameters.ColorBits = 32;
        device = adopt(new CSDLDevice(parameters));
        driver = dynamic_cast<COpenGLDriver*>(device->getVideoDriver());
        if (!driver)
            return;
        for (u32 m = 0; m < MaterialCount; ++m)
        {
            const auto image = makeRef<CImage>(A8R8G8B8, core::dimension2d<u32>(4, 4));
            // Red rises and green falls by 20 per material: material 3 gets 60 and 195, material 9
            // gets 180 and 75, all within a byte.
            image->fill(SColor(0xFF, m * 20, 255 - m * 20, 128));
            SMaterial& material = materials[m];
            material.Lighting = false;
            material.TextureLayer[0].Texture =
                driver->addTextureFromImage(core::format("texture %u", m).chars(), image.get(), nullptr);
        }
        buffers.resize(BufferCount);
        for (u32 i = 0; i < BufferCount; ++i)
        {
            SBuffer& buffer = buffers[i];
            for (u32 v = 0; v < 24; ++v)
                buffer.vertices[v] = SVertex({f32(v % 2) * 0.01f, f32(v / 2 % 2) * 0.01f, f32(v / 4 % 2) * 0.01f},
                                             {0, 0, 1}, SColor(0xFFFFFFFF), {f32(v % 2), f32(v / 2 % 2)});
            for (u32 t = 0; t < 36; ++t)
                buffer.indices[t] = u16((t * 7) % 24);
            // A grid 32 wide with steps of 1/16 from -1 to 0.9375. Buffer 33 lands at (-0.9375,
            // -0.9375), and buffer 999 is in the last row, 31.
            buffer.world.setTranslation({f32(i % 32) / 16.0f - 1.0f, f32(i / 32) / 16.0f - 1.0f, 0.0f});
        }
    }
};

SBenchScene& scene()
{
    static SBenchScene instance;
    return instance;
}

/// One frame through the driver, buffers sorted by material as the scene manager sorts its solid nodes.
void driverFrame(SBenchScene& s)
{
    s.driver->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
    s.driver->setTransform(TRANSFORM_VIEW, s.view);
    for (u32 m = 0; m < MaterialCount; ++m)
        for (u32 i = m; i < BufferCount; i += MaterialCount)
        {
            const SBuffer& buffer = s.buffers[i];
            s.driver->setTransform(TRANSFORM_WORLD, buffer.world);
            // Set for every buffer although it changes only once per hundred, so the measured time
            // includes what the driver spends on a repeated material.
            s.driver->setMaterial(s.materials[m]);
            s.driver->drawVertexPrimitiveList(buffer.vertices.data(), 24, buffer.indices.data(), 12, VERTEX_STANDARD,
                                              PRIMITIVE_TRIANGLES, INDEX_16_BIT);
        }
    // Waits until GL has carried out the frame's commands; otherwise part of this frame's work
    // could fall into the other side's time.
    glFinish();
}

/// The same frame as plain GL calls: the states that change with the material, then per buffer its matrix,
/// arrays and indices.
void directFrame(SBenchScene& s)
{
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    for (u32 m = 0; m < MaterialCount; ++m)
    {
        glBindTexture(GL_TEXTURE_2D,
                      static_cast<const COpenGLTexture*>(s.materials[m].TextureLayer[0].Texture)->getGLTextureName());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        for (u32 i = m; i < BufferCount; i += MaterialCount)
        {
            const SBuffer& buffer = s.buffers[i];
            // Loading the view and multiplying by the world matrix gives view times world, so a
            // vertex goes through the world matrix first.
            glLoadMatrixf(s.view.pointer());
            glMultMatrixf(buffer.world.pointer());
            glEnableClientState(GL_COLOR_ARRAY);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            const u8* base = reinterpret_cast<const u8*>(buffer.vertices.data());
            // No buffer object is bound here, so these are real addresses: colour starts after 12
            // bytes of position and 12 of normal, and texture coordinates follow its 4 bytes.
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(SVertex), base + 24);
            glNormalPointer(GL_FLOAT, sizeof(SVertex), base + 12);
            glTexCoordPointer(2, GL_FLOAT, sizeof(SVertex), base + 28);
            glVertexPointer(3, GL_FLOAT, sizeof(SVertex), base);
            // The count is in indices, 36, where the driver's call takes 12 triangles.
            glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, buffer.indices.data());
            glDisableClientState(GL_COLOR_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    glFinish();
}

void frameAgainstDirectGL(benchmark::State& state)
{
    SBenchScene& s = scene();
    if (!s.driver)
    {
        state.SkipWithError("needs Xvfb and an OpenGL context");
        return;
    }
    // Leaves the context with the states of a driver frame, such as texturing and the projection,
    // which directFrame uses without setting them.
    driverFrame(s);
    bench::compare(
        state, [&](u32) { driverFrame(s); }, [&](u32) { directFrame(s); });
}

void steadyFrameAllocations(benchmark::State& state)
{
    SBenchScene& s = scene();
    if (!s.driver)
    {
        state.SkipWithError("needs Xvfb and an OpenGL context");
        return;
    }
    // Warm-up frames keep one-time allocations, such as containers growing to their working size,
    // out of the count.
    driverFrame(s);
    driverFrame(s);
    std::size_t allocated = 0;
    for (auto _ : state)
    {
        // A new counter for each iteration, read before it goes out of scope, so only driverFrame
        // lies between its start and its reading.
        const test::AllocationCounter counter;
        driverFrame(s);
        allocated += counter.count();
    }
    state.counters["allocations"] = double(allocated) / double(state.iterations());
}

} // namespace

// The function does not read this argument itself; the scene takes its size from the same
// constant.
BENCHMARK(frameAgainstDirectGL)->Arg(BufferCount)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(steadyFrameAllocations)->Unit(benchmark::kMillisecond);

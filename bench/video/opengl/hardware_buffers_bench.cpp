// A thousand small mesh buffers in ten materials, drawn from buffer objects through the driver, against the same
// buffer objects drawn by direct GL calls in the same run. Each frame ends with glFinish, so both include the
// GL's own work.
#include "Comparison.h"
#include "XvfbDisplay.h"
#include "device/CSDLDevice.h"
#include "kel/scene/CMeshBuffer.h"
#include "video/opengl/COpenGLDriver.h"
#include "video/opengl/COpenGLTexture.h"
#include "video/opengl/SOpenGLBufferLink.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace kel;
using namespace kel::video;

namespace
{

// One static SScene holds the window, the driver, the quads and their materials, and both ways of
// drawing read it. Its constructor asks the driver for every quad's buffer link up front, so
// directly can bind the same buffer objects that throughTheDriver draws from. The benchmark checks
// ready before it touches the scene, then gives both functions to bench::compare. Quads are drawn
// in index order in both, with the material derived from the index, so textures change at the same
// places.
constexpr u32 MaterialCount = 10;

/// The window, the driver and the scene both sides draw: buffers, their world matrices and the materials.
struct SScene
{
    // Members are destroyed in reverse order, so the mesh buffers go first, then the device, and
    // the display last. The driver and link pointers are borrowed, not counted.
    std::unique_ptr<test::XvfbDisplay> display;
    RefPtr<CSDLDevice> device;
    COpenGLDriver* driver = nullptr;
    std::vector<RefPtr<scene::CMeshBuffer<SVertex>>> buffers;
    std::vector<core::matrix4> worlds;
    std::vector<SOpenGLBufferLink*> links;
    SMaterial materials[MaterialCount];

    explicit SScene(u32 bufferCount)
    {
        display = std::make_unique<test::XvfbDisplay>();
        // Leaving early here or below keeps driver null or the lists empty, and ready then answers
        // false.
        if (!display->ready())
            return;
        SDeviceCreationParameters parameters;
        parameters.DeviceType = DEVICE_SDL;
        parameters.DriverType = DRIVER_OPENGL;
        parameters.WindowSize = core::dimension2d<u32>(256, 256);
        parameters.ColorBits = 32;
        parameters.DepthBits = 24;
        parameters.LoggingLevel = LOG_ERROR;
        device = adopt(new CSDLDevice(parameters));
        driver = dynamic_cast<COpenGLDriver*>(device->getVideoDriver());
        if (!driver)
            return;
        // Each quad has only four vertices, so the minimum is lowered to let such small buffers
        // qualify for buffer objects.
        driver->setMinHardwareBufferVertexCount(0);
        for (u32 m = 0; m < MaterialCount; ++m)
        {
            auto image = adopt(driver->createImage(A8R8G8B8, core::dimension2d<u32>(4, 4)));
            // Gives ten greys: material 1 is 0xFF151515 and material 9 is 0xFFBDBDBD, so no
            // channel carries into the next.
            image->fill(SColor(0xFF000000 | (m * 0x151515)));
            materials[m].Lighting = false;
            materials[m].TextureLayer[0].Texture =
                driver->addTextureFromImage(core::stringc(core::format("material%u", m)), image.get());
        }
        for (u32 i = 0; i < bufferCount; ++i)
        {
            auto buffer = makeRef<scene::CMeshBuffer<SVertex>>();
            const f32 corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
            for (const auto& c : corners)
                buffer->vertices.push_back(SVertex(c[0], c[1], 0, 0, 0, -1, SColor(0xFFFFFFFF), c[0], c[1]));
            // Two triangles share the diagonal from corner 0 to corner 2, which makes the six
            // indices that directly draws.
            for (u16 index : {0, 1, 2, 0, 2, 3})
                buffer->indices.push_back(index);
            // Set before the driver is asked for the link, so the request already sees the hint.
            buffer->setHardwareMappingHint(scene::HARDWARE_MAPPING_STATIC);
            auto* link = static_cast<SOpenGLBufferLink*>(driver->getHardwareBuffer(buffer.get()));
            if (!link)
                return;
            core::matrix4 world;
            world.setScale(core::vector3df(0.02f, 0.02f, 1.0f));
            // Forty quads fill a row. With 1,000 of them, x runs from -0.975 to 0.975 and y from
            // -0.6 to 0.6; quad 41 sits at -0.925, -0.55.
            world.setTranslation(core::vector3df(f32(i % 40) / 20.0f - 0.975f, f32(i / 40) / 20.0f - 0.6f, 0.5f));
            // The three lists grow together, so one index finds a quad's matrix, link and buffer.
            worlds.push_back(world);
            links.push_back(link);
            buffers.push_back(buffer);
        }
        driver->setTransform(TRANSFORM_VIEW, core::matrix4());
        driver->setTransform(TRANSFORM_PROJECTION, core::matrix4());
    }

    bool ready() const { return driver && links.size() == buffers.size() && !buffers.empty(); }
};

SScene& sceneOf(u32 bufferCount)
{
    // Built on the first call with that call's count; later calls get the same scene whatever they
    // pass.
    static SScene scene(bufferCount);
    return scene;
}

void throughTheDriver(SScene& scene)
{
    IVideoDriver* driver = scene.driver;
    // Needs at least MaterialCount buffers, or the divisions by perMaterial below would be by
    // zero. With 1,000 buffers it is 100, so buffer 250 uses material 2.
    const u32 perMaterial = u32(scene.buffers.size()) / MaterialCount;
    for (u32 i = 0; i < scene.buffers.size(); ++i)
    {
        driver->setTransform(TRANSFORM_WORLD, scene.worlds[i]);
        driver->setMaterial(scene.materials[i / perMaterial % MaterialCount]);
        driver->drawMeshBuffer(scene.buffers[i].get());
    }
    glFinish();
}

void directly(SScene& scene)
{
    // The buffer calls are extension entry points, so they come from the driver's own table.
    const auto& gl = scene.driver->extensions();
    const u32 perMaterial = u32(scene.buffers.size()) / MaterialCount;
    glMatrixMode(GL_MODELVIEW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (u32 i = 0; i < scene.buffers.size(); ++i)
    {
        // True once per 100 quads at 1,000 buffers, which makes ten texture binds a frame.
        if (i % perMaterial == 0)
            glBindTexture(GL_TEXTURE_2D, static_cast<const COpenGLTexture*>(
                                             scene.materials[i / perMaterial % MaterialCount].TextureLayer[0].Texture)
                                             ->getGLTextureName());
        glLoadMatrixf(scene.worlds[i].pointer());
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, scene.links[i]->vertexBufferId);
        gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, scene.links[i]->indexBufferId);
        // With a buffer bound, these pointers are byte offsets into it: position at 0, normal at
        // 12, colour at 24 and texture coordinates at 28.
        glVertexPointer(3, GL_FLOAT, sizeof(SVertex), nullptr);
        glNormalPointer(GL_FLOAT, sizeof(SVertex), reinterpret_cast<const void*>(12));
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(SVertex), reinterpret_cast<const void*>(24));
        glTexCoordPointer(2, GL_FLOAT, sizeof(SVertex), reinterpret_cast<const void*>(28));
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        // Unbound again, since a later pointer to client memory would otherwise be taken as an
        // offset into this buffer.
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glFinish();
}

void HardwareBuffersAgainstDirectGL(benchmark::State& state)
{
    SScene& scene = sceneOf(u32(state.range(0)));
    if (!scene.ready())
    {
        state.SkipWithError("needs Xvfb and an OpenGL driver with buffer objects");
        return;
    }
    bench::compare(
        state, [&](u32) { throughTheDriver(scene); }, [&](u32) { directly(scene); });
}

} // namespace

BENCHMARK(HardwareBuffersAgainstDirectGL)->Arg(1000)->UseManualTime();

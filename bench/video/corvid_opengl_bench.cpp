// The Corvid driver against the OpenGL driver on the same level and view: oa_rpg3dm2 in an octree node at
// 640 x 480, the camera at (1088, 242, 128) turning once in 120 frames. "ratio" is Corvid's frames a second over
// OpenGL's. Needs a display (run it under xvfb-run) and KEL_OPENARENA_DATA; the OpenGL driver runs on one thread
// of the software GL, as the comparison asks.
#include "OpenArenaData.h"
#include "kel/kel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

using namespace kel;

namespace
{

/// Seconds for 120 frames of the turning camera, or a negative value when the device or level is missing.
double turnOnce(video::EDriverType type, const std::filesystem::path& folder)
{
    auto device = adopt(createDevice(type, core::dimension2du(640, 480), 32));
    if (!device)
        return -1;
    bench::mountOpenArena(*device->getFileSystem(), folder);
    scene::ISceneManager* scene = device->getSceneManager();
    scene::IAnimatedMesh* level = scene->getMesh("maps/oa_rpg3dm2.bsp");
    if (!level)
        return -1;
    scene->addOctreeSceneNode(level->getMesh(0), nullptr, -1, 1024);
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode();
    const core::vector3df eye(1088, 242, 128);
    camera->setPosition(eye);
    video::IVideoDriver* driver = device->getVideoDriver();
    const auto frame = [&](u32 index)
    {
        const f32 angle = 6.2831853f * f32(index % 120) / 120.0f;
        camera->setTarget(eye + core::vector3df(std::cos(angle), 0, std::sin(angle)));
        device->run();
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        scene->drawAll();
        driver->endScene();
    };
    for (u32 i = 0; i < 10; ++i)
        frame(i);
    const auto start = std::chrono::steady_clock::now();
    for (u32 i = 0; i < 120; ++i)
        frame(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void CorvidAgainstOpenGL(benchmark::State& state)
{
    const auto folder = bench::openArenaFolder();
    if (!folder || !std::getenv("DISPLAY"))
    {
        state.SkipWithError("needs a display and KEL_OPENARENA_DATA");
        return;
    }
    setenv("LP_NUM_THREADS", "0", 1);
    double corvid = 0, opengl = 0;
    for (auto _ : state)
    {
        corvid = turnOnce(video::DRIVER_CORVID, *folder);
        opengl = turnOnce(video::DRIVER_OPENGL, *folder);
        if (corvid < 0 || opengl < 0)
        {
            state.SkipWithError("a driver or the level is missing");
            return;
        }
        state.SetIterationTime(corvid);
    }
    state.counters["corvid_fps"] = 120 / corvid;
    state.counters["opengl_fps"] = 120 / opengl;
    state.counters["ratio"] = opengl / corvid;
}

BENCHMARK(CorvidAgainstOpenGL)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

// The Corvid driver against the OpenGL driver on the same level and view: oa_rpg3dm2 in an octree node at
// 640 x 480, the camera at (1088, 242, 128) turning once in 120 frames. "ratio" is Corvid's frames a second over
// OpenGL's. Needs a display (run it under xvfb-run) and KEL_OPENARENA_DATA; the OpenGL driver runs on one thread
// of the software GL, as the comparison asks. Each driver turns three times per iteration, the two drivers take
// turns, and each side counts its fastest turn over all iterations, so that other work on the machine weighs on
// neither.
#include "OpenArenaData.h"
#include "kel/kel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

using namespace kel;

namespace
{

/// Seconds for the fastest of three turns of 120 frames, or a negative value when the device or level is missing.
double fastestTurn(video::EDriverType type, const std::filesystem::path& folder)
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
    double fastest = 0;
    for (u32 turn = 0; turn < 3; ++turn)
    {
        const auto start = std::chrono::steady_clock::now();
        for (u32 i = 0; i < 120; ++i)
            frame(i);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fastest = turn == 0 ? seconds : std::min(fastest, seconds);
    }
    return fastest;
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
        const double corvidTurn = fastestTurn(video::DRIVER_CORVID, *folder);
        const double openglTurn = fastestTurn(video::DRIVER_OPENGL, *folder);
        if (corvidTurn < 0 || openglTurn < 0)
        {
            state.SkipWithError("a driver or the level is missing");
            return;
        }
        corvid = corvid == 0 ? corvidTurn : std::min(corvid, corvidTurn);
        opengl = opengl == 0 ? openglTurn : std::min(opengl, openglTurn);
        state.SetIterationTime(corvidTurn);
    }
    state.counters["corvid_fps"] = 120 / corvid;
    state.counters["opengl_fps"] = 120 / opengl;
    state.counters["ratio"] = opengl / corvid;
}

BENCHMARK(CorvidAgainstOpenGL)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

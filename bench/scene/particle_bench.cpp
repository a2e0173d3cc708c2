// A steady particle system of about 16,000 particles: a box emitter at 4,000 particles per second with lives of
// 4 s, a gravity and a fade-out affector, drawn through the null driver at 100 frames per second of the
// virtual clock. "allocations" counts what a steady frame allocates; "particles" is the steady count.
#include "AllocationCounter.h"
#include "kel/core/RefPtr.h"
#include "kel/core/SystemClock.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IParticleSystemSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "video/CNullVideoDriver.h"

#include <benchmark/benchmark.h>

using namespace kel;

namespace
{

/// Notes how many particles are alive.
class CountingAffector : public scene::IParticleAffector
{
public:
    void serializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions*) const override {}
    void deserializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions*) override {}
    void affect(u32, scene::SParticle*, u32 live) override { count = live; }
    scene::EParticleAffectorType getType() const override { return scene::PARTICLE_AFFECTOR_NONE; }
    u32 count = 0;
};

void steadyFrame(benchmark::State& state)
{
    auto fileSystem = adopt(io::createFileSystem());
    auto driver = adopt(video::createNullDriver(fileSystem.get(), core::dimension2du(800, 600)));
    auto manager = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));
    manager->addCameraSceneNode(nullptr, core::vector3df(0, 20, -80), core::vector3df(0, 10, 0));
    scene::IParticleSystemSceneNode* node = manager->addParticleSystemSceneNode(false);
    auto emitter =
        adopt(node->createBoxEmitter(core::box3df(-20, 0, -20, 20, 5, 20), core::vector3df(0, 0.02f, 0), 4000, 4000,
                                     video::SColor(0xFFFF8000), video::SColor(0xFFFFFF00), 4000, 4000, 20));
    node->setEmitter(emitter.get());
    auto gravity = adopt(node->createGravityAffector());
    node->addAffector(gravity.get());
    auto fade = adopt(node->createFadeOutAffector());
    node->addAffector(fade.get());
    auto counting = makeRef<CountingAffector>();
    node->addAffector(counting.get());

    u32 now = 1000;
    auto frame = [&]
    {
        now += 10;
        SystemClock::setTime(now);
        manager->drawAll();
    };
    for (u32 i = 0; i < 600; ++i)
        frame();

    std::size_t allocated = 0;
    for (auto _ : state)
    {
        const test::AllocationCounter counter;
        frame();
        allocated += counter.count();
    }
    state.counters["allocations"] = double(allocated) / double(state.iterations());
    state.counters["particles"] = double(counting->count);
}

} // namespace

BENCHMARK(steadyFrame)->Unit(benchmark::kMillisecond);

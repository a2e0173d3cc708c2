// A frame of turning nodes: each node's animator turns it, so its relative matrix is rebuilt every frame; the
// nodes are culled against the camera, registered for the solid pass and set their world transformation.
// "per node ratio" compares a frame of 100,000 nodes with 100 frames of 1,000; "allocations" counts what a
// steady frame allocates.
#include "AllocationCounter.h"
#include "StubVideoDriver.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ISceneNode.h"
#include "kel/scene/ISceneNodeAnimator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

using namespace kel;

namespace
{

class TurningAnimator : public scene::ISceneNodeAnimator
{
public:
    void animateNode(scene::ISceneNode* node, u32) override
    {
        core::vector3df rotation = node->getRotation();
        rotation.Y += 0.5f;
        if (rotation.Y >= 360)
            rotation.Y -= 360;
        node->setRotation(rotation);
    }
    scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
    {
        return new TurningAnimator();
    }
};

class BoxNode : public scene::ISceneNode
{
public:
    using ISceneNode::ISceneNode;
    void registerForRendering() override
    {
        if (Visible)
            SceneManager->registerForRenderPass(this, scene::RENDER_PASS_SOLID);
        ISceneNode::registerForRendering();
    }
    void render() override
    {
        SceneManager->getVideoDriver()->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
    }
    const core::box3df& getBoundingBox() const override { return box_; }

private:
    core::box3df box_;
};

/// A scene of `count` turning nodes on a grid in front of the camera.
struct Scene
{
    RefPtr<video::StubVideoDriver> driver = makeRef<video::StubVideoDriver>();
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<scene::ISceneManager> manager = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));

    explicit Scene(u32 count)
    {
        manager->addCameraSceneNode(nullptr, core::vector3df(0, 0, -50), core::vector3df(0, 0, 100));
        auto animator = makeRef<TurningAnimator>();
        const u32 side = 100;
        for (u32 i = 0; i < count; ++i)
        {
            const core::vector3df position(f32(i % side) * 4 - 200, f32(i / side % side) * 4 - 200,
                                           f32(i / (side * side)) * 4);
            auto node = makeRef<BoxNode>(manager->getRootSceneNode(), manager.get(), -1, position);
            node->addAnimator(animator.get());
        }
        // The lists grow to their size in the first frames.
        manager->drawAll();
        manager->drawAll();
    }
};

void frame(benchmark::State& state)
{
    Scene scene(u32(state.range(0)));
    std::size_t allocated = 0;
    for (auto _ : state)
    {
        const test::AllocationCounter counter;
        scene.manager->drawAll();
        allocated += counter.count();
    }
    state.counters["allocations"] = double(allocated) / double(state.iterations());
    state.SetItemsProcessed(s64(state.iterations()) * state.range(0));
}

void perNodeRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Scene large(100000);
    Scene small(1000);
    double largeTotal = 0, smallTotal = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        large.manager->drawAll();
        const auto middle = Clock::now();
        for (u32 i = 0; i < 100; ++i)
            small.manager->drawAll();
        const auto end = Clock::now();
        const double largeTime = std::chrono::duration<double>(middle - start).count();
        largeTotal += largeTime;
        smallTotal += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(largeTime);
    }
    state.counters["ratio"] = smallTotal > 0 ? largeTotal / smallTotal : 0;
}

} // namespace

BENCHMARK(frame)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(perNodeRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

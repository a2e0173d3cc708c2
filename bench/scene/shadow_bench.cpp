// Building a stencil shadow volume from a sphere, its edge neighbours found anew each time (the mesh changes):
// "ratio" compares one build of a sphere with ten builds of a sphere a tenth its size, 1 when building is
// linear in the faces and 10 when it is quadratic. (The generator caps a sphere near 65,000 triangles.)
#include "Comparison.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshGenerator.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "kel/video/SLight.h"
#include "scene/nodes/CShadowVolumeSceneNode.h"
#include "video/CNullVideoDriver.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace kel;
using namespace kel::scene;

namespace
{

/// A sphere of about `faces` triangles, twice, and a shadow node that switches between the two copies.
struct ShadowScene
{
    explicit ShadowScene(u32 faces)
    {
        driver->addDynamicLight(video::SLight());
        const u32 rings = u32(std::sqrt(f64(faces) / 2)) + 2;
        for (RefPtr<IMesh>& sphere : spheres)
            sphere = adopt(manager->getMeshGenerator()->createSphereMesh(50, rings, rings));
        parent = manager->addEmptySceneNode();
        shadow = adopt(new CShadowVolumeSceneNode(nullptr, parent, manager.get(), -1, true, 1000));
    }

    void build()
    {
        shadow->setShadowMesh(spheres[next].get());
        next ^= 1;
        shadow->updateShadowVolumes();
    }

    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), core::dimension2du(64, 64)));
    RefPtr<ISceneManager> manager = adopt(createSceneManager(driver.get(), fileSystem.get()));
    RefPtr<IMesh> spheres[2];
    ISceneNode* parent = nullptr;
    RefPtr<CShadowVolumeSceneNode> shadow;
    u32 next = 0;
};

void shadowBuildRatio(benchmark::State& state)
{
    const u32 faces = u32(state.range(0));
    ShadowScene whole(faces), tenth(faces / 10);
    bench::compare(
        state, [&](u32) { whole.build(); },
        [&](u32)
        {
            for (u32 i = 0; i < 10; ++i)
                tenth.build();
        });
}

} // namespace

BENCHMARK(shadowBuildRatio)->Arg(6000)->Arg(60000)->UseManualTime()->Unit(benchmark::kMillisecond);

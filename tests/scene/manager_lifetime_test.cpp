// A scene manager whose last reference the application drops from inside one of its own calls: the call ends
// safely and the manager goes when it returns.

#include "MemoryFiles.h"
#include "SceneTesting.h"
#include "kel/io/IWriteFile.h"
#include "kel/scene/IMeshLoader.h"
#include "kel/scene/ISceneNodeFactory.h"
#include "kel/scene/ISceneUserDataCallback.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kel::scene
{
namespace
{

using Hook = std::function<void()>;

/// A mesh loader that takes every name and runs a hook instead of reading; it tells when it is destroyed, which
/// happens with the scene manager that holds it.
class WitnessLoader : public IMeshLoader
{
public:
    explicit WitnessLoader(bool& gone) : gone_(gone) {}
    ~WitnessLoader() override { gone_ = true; }
    bool isLoadableExtension(const io::path&) const override { return true; }
    IAnimatedMesh* createMesh(io::IReadFile*) override
    {
        if (onCreate)
            onCreate();
        return nullptr;
    }
    Hook onCreate;

private:
    bool& gone_;
};

/// A node of the application: hooks for its registration and its destruction.
class HookNode : public test::TestNode
{
public:
    using TestNode::TestNode;
    ~HookNode() override
    {
        if (onDestroy)
            onDestroy();
    }
    void registerForRendering() override
    {
        if (onRegister)
            onRegister();
        TestNode::registerForRendering();
    }
    Hook onRegister, onDestroy;
};

/// Runs a hook for every question the scene files ask.
class HookCallback : public ISceneUserDataCallback
{
public:
    explicit HookCallback(Hook hook) : hook_(std::move(hook)) {}
    void nodeRead(ISceneNode*) override { hook_(); }
    void readUserData(ISceneNode*, io::IAttributes*) override { hook_(); }
    io::IAttributes* createUserData(ISceneNode*) override
    {
        hook_();
        return nullptr;
    }

private:
    Hook hook_;
};

/// A node factory that knows no type and runs a hook whenever it is asked.
class HookFactory : public ISceneNodeFactory
{
public:
    explicit HookFactory(Hook hook) : hook_(std::move(hook)) {}
    ISceneNode* addSceneNode(ESceneNodeType, ISceneNode*) override { return ask<ISceneNode*>(); }
    ISceneNode* addSceneNode(const c8*, ISceneNode*) override { return ask<ISceneNode*>(); }
    u32 getCreatableSceneNodeTypeCount() const override { return 0; }
    ESceneNodeType getCreatableSceneNodeType(u32) const override { return SCENE_NODE_UNKNOWN; }
    const c8* getCreatableSceneNodeTypeName(u32) const override { return ask<const c8*>(); }
    const c8* getCreatableSceneNodeTypeName(ESceneNodeType) const override { return ask<const c8*>(); }

private:
    template <class T>
    T ask() const
    {
        hook_();
        return nullptr;
    }
    Hook hook_;
};

HookNode* addHookNode(ISceneManager& manager)
{
    auto node = makeRef<HookNode>(manager.getRootSceneNode(), &manager);
    return node.get();
}

std::vector<u8> bytesOf(std::string_view text) { return std::vector<u8>(text.begin(), text.end()); }

/// One way in which a call of the manager runs application code: `run` makes that code drop the manager's last
/// reference through `dropLast`, then makes the call.
struct SCallOut
{
    const c8* what;
    std::function<void(ISceneManager&, WitnessLoader&, const Hook& dropLast)> run;
};

const SCallOut CallOuts[] = {
    {"an animator of the root, in drawAll",
     [](ISceneManager& m, WitnessLoader&, const Hook& dropLast)
     {
         m.getRootSceneNode()->addAnimator(makeRef<test::TestAnimator>([=](ISceneNode*, u32) { dropLast(); }).get());
         m.drawAll();
     }},
    {"a node's registration, in drawAll",
     [](ISceneManager& m, WitnessLoader&, const Hook& dropLast)
     {
         addHookNode(m)->onRegister = dropLast;
         m.drawAll();
     }},
    {"a node's render, in drawAll",
     [](ISceneManager& m, WitnessLoader&, const Hook& dropLast)
     {
         HookNode* node = addHookNode(m);
         node->passes = {RENDER_PASS_SOLID};
         node->onRender = [=](test::TestNode&) { dropLast(); };
         m.drawAll();
     }},
    {"a mesh loader, in getMesh",
     [](ISceneManager& m, WitnessLoader& loader, const Hook& dropLast)
     {
         loader.onCreate = dropLast;
         EXPECT_EQ(m.getMesh(test::readFile({1, 2, 3}, "one.mesh").get()), nullptr);
     }},
    {"the user data callback, in loadScene",
     [](ISceneManager& m, WitnessLoader&, const Hook& dropLast)
     {
         HookCallback callback(dropLast);
         EXPECT_TRUE(m.loadScene(test::readFile(bytesOf("<kel_scene></kel_scene>"), "empty.kel").get(), &callback));
     }},
    {"the user data callback, in saveScene",
     [](ISceneManager& m, WitnessLoader&, const Hook& dropLast)
     {
         HookCallback callback(dropLast);
         test::BufferWriteFile file("scene.kel");
         EXPECT_TRUE(m.saveScene(&file, &callback, addHookNode(m)));
     }},
    {"a node factory, in addSceneNode",
     [](ISceneManager& m, WitnessLoader&, const Hook& dropLast)
     {
         m.registerSceneNodeFactory(makeRef<HookFactory>(dropLast).get());
         EXPECT_EQ(m.addSceneNode("nothing"), nullptr);
     }},
    {"a node's destructor, in clear",
     [](ISceneManager& m, WitnessLoader&, const Hook& dropLast)
     {
         addHookNode(m)->onDestroy = dropLast;
         m.clear();
     }},
};

TEST(SceneManagerLifetime, TheLastReferenceDroppedInsideACallEndsTheManagerAfterIt)
{
    test::SceneFixture f;
    // The two ways of making a manager that the application alone holds.
    const std::pair<const c8*, std::function<ISceneManager*()>> makers[] = {
        {"createSceneManager", [&] { return createSceneManager(f.driver.get(), f.fileSystem.get()); }},
        {"createNewSceneManager", [&] { return f.scene->createNewSceneManager(false); }},
    };
    for (const auto& [maker, make] : makers)
        for (const SCallOut& callOut : CallOuts)
        {
            SCOPED_TRACE(std::string(maker) + ": " + callOut.what);
            ISceneManager* manager = make();
            bool gone = false;
            auto loader = makeRef<WitnessLoader>(gone);
            manager->addMeshLoader(loader.get());
            WitnessLoader& witness = *loader;
            loader = nullptr; // the manager holds it alone
            u32 drops = 0;
            const Hook dropLast = [&]
            {
                if (drops++ == 0)
                    manager->drop();
            };
            callOut.run(*manager, witness, dropLast);

            EXPECT_GE(drops, 1u);
            EXPECT_TRUE(gone);
            if (drops == 0)
                manager->drop();
        }
    // The manager that made some of them works on.
    f.scene->drawAll();
    EXPECT_TRUE(f.scene->getRootSceneNode()->getChildren().empty());
}

} // namespace
} // namespace kel::scene

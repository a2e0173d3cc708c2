/*
 * Checks the order and ownership rules of a registry container, then checks that the engine's own
 * searches survive a registry that grows while it is being searched. The second part is
 * table-driven: a row of `RegistryKinds` pairs a way to register a declining entry with a public
 * call that makes the engine search. The entries of one run share an `SProbe`, which notes who was
 * asked and lets the first one asked register more. Since the entries decline, the search must go
 * on to an entry the engine brought itself, so a successful call shows that it reached the end of
 * the newer ones.
 */
#include "PakFixture.h"
#include "kel/core/Registry.h"
#include "kel/device/createDevice.h"
#include "kel/kel.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace kel;

namespace
{

// A minimal counted entry; its letter lets the test read the order of iteration as a list of
// characters.
struct Loader : IReferenceCounted
{
    explicit Loader(char letter) : name(letter) {}
    char name;
};

} // namespace

TEST(Registry, NewestIsAskedFirst)
{
    auto a = makeRef<Loader>('a'), b = makeRef<Loader>('b'), c = makeRef<Loader>('c');
    core::Registry<Loader> registry;
    registry.add(a);
    registry.add(b);
    // Null is left out while the second `a` below is stored again, so five calls make four
    // entries: a, b, c, a.
    registry.add(nullptr);
    registry.add(c);
    registry.add(a);
    EXPECT_EQ(registry.count(), 4u);
    // Indices run from the oldest entry, and an index past the end gives null, even the largest
    // one.
    EXPECT_EQ(registry.get(0), a.get());
    EXPECT_EQ(registry.get(3), a.get());
    EXPECT_EQ(registry.get(4), nullptr);
    EXPECT_EQ(registry.get(0xFFFFFFFFu), nullptr);

    // Iteration runs against the indices, from the newest entry to the oldest.
    std::vector<char> order;
    for (Loader* loader : registry)
        order.push_back(loader->name);
    EXPECT_EQ(order, (std::vector<char>{'a', 'c', 'b', 'a'}));

    // The newest `a` fails the test, so the search stops at `c` and never gets to `b`.
    EXPECT_EQ(registry.findNewest([](Loader* l) { return l->name != 'a'; }), c.get());
    EXPECT_EQ(registry.findNewest([](Loader* l) { return l->name == 'z'; }), nullptr);

    // One reference is the local pointer and two belong to the two entries; clearing must give
    // back both.
    EXPECT_EQ(a->getReferenceCount(), 3);
    registry.clear();
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(c->getReferenceCount(), 1);
}

namespace
{

/// What the entries of one registry under test share: who was asked in the current search, and what the
/// first one asked does before it answers.
struct SProbe
{
    // A set, because one search may put several questions to the same entry, such as its extension
    // and then its content; that still counts as one entry asked.
    std::set<const void*> asked;
    std::function<void()> whenFirstAsked;

    /// Records `entry` as asked; the first entry asked runs `whenFirstAsked` (once), then declines.
    bool decline(const void* entry)
    {
        // The hook is taken out before it runs, so a question asked from within it cannot start it
        // again. The local copy keeps the function alive during the call, and the empty member
        // later proves that it ran.
        asked.insert(entry);
        if (auto hook = std::exchange(whenFirstAsked, nullptr))
            hook();
        return false;
    }
};

// One entry of each kind that declines every question, after recording it.
struct DecliningMeshLoader final : scene::IMeshLoader
{
    explicit DecliningMeshLoader(SProbe& p) : probe(p) {}
    bool isLoadableExtension(const io::path&) const override { return probe.decline(this); }
    scene::IAnimatedMesh* createMesh(io::IReadFile*) override { return nullptr; }
    // A plain reference, so const methods can record through it. The test's probe is destroyed
    // before its device, so an entry must not use the probe in its destructor.
    SProbe& probe;
};

struct DecliningImageLoader final : video::IImageLoader
{
    explicit DecliningImageLoader(SProbe& p) : probe(p) {}
    bool isLoadableExtension(const io::path&) const override { return probe.decline(this); }
    // Both questions are declined, so neither the name nor the content of the file can make the
    // engine choose this loader.
    bool isLoadableFile(io::IReadFile*) const override { return probe.decline(this); }
    video::IImage* loadImage(io::IReadFile*) const override { return nullptr; }
    SProbe& probe;
};

struct DecliningImageWriter final : video::IImageWriter
{
    explicit DecliningImageWriter(SProbe& p) : probe(p) {}
    bool isWritableExtension(const io::path&) const override { return probe.decline(this); }
    bool writeImage(io::IWriteFile*, video::IImage*, u32) const override { return false; }
    SProbe& probe;
};

struct DecliningSceneLoader final : scene::ISceneLoader
{
    explicit DecliningSceneLoader(SProbe& p) : probe(p) {}
    bool isLoadableExtension(const io::path&) const override { return probe.decline(this); }
    bool isLoadableFile(io::IReadFile*) const override { return probe.decline(this); }
    bool loadScene(io::IReadFile*, scene::ISceneUserDataCallback*, scene::ISceneNode*) override { return false; }
    SProbe& probe;
};

struct DecliningNodeFactory final : scene::ISceneNodeFactory
{
    explicit DecliningNodeFactory(SProbe& p) : probe(p) {}
    // Only the overload that takes a name records, because the table asks for its node by name.
    scene::ISceneNode* addSceneNode(scene::ESceneNodeType, scene::ISceneNode*) override { return nullptr; }
    scene::ISceneNode* addSceneNode(const c8*, scene::ISceneNode*) override
    {
        probe.decline(this);
        return nullptr;
    }
    // With a count of zero there is no valid index for the getters below, so their answers are
    // mere placeholders.
    u32 getCreatableSceneNodeTypeCount() const override { return 0; }
    scene::ESceneNodeType getCreatableSceneNodeType(u32) const override { return scene::SCENE_NODE_UNKNOWN; }
    const c8* getCreatableSceneNodeTypeName(u32) const override { return nullptr; }
    const c8* getCreatableSceneNodeTypeName(scene::ESceneNodeType) const override { return nullptr; }
    SProbe& probe;
};

struct DecliningAnimatorFactory final : scene::ISceneNodeAnimatorFactory
{
    explicit DecliningAnimatorFactory(SProbe& p) : probe(p) {}
    scene::ISceneNodeAnimator* createSceneNodeAnimator(scene::EAnimatorType, scene::ISceneNode*) override
    {
        return nullptr;
    }
    scene::ISceneNodeAnimator* createSceneNodeAnimator(const c8*, scene::ISceneNode*) override
    {
        probe.decline(this);
        return nullptr;
    }
    u32 getCreatableAnimatorTypeCount() const override { return 0; }
    scene::EAnimatorType getCreatableAnimatorType(u32) const override { return scene::ANIMATOR_UNKNOWN; }
    const c8* getCreatableAnimatorTypeName(u32) const override { return nullptr; }
    const c8* getCreatableAnimatorTypeName(scene::EAnimatorType) const override { return nullptr; }
    SProbe& probe;
};

struct DecliningElementFactory final : gui::IGUIElementFactory
{
    explicit DecliningElementFactory(SProbe& p) : probe(p) {}
    gui::IGUIElement* addGUIElement(gui::EGUIElementType, gui::IGUIElement*) override { return nullptr; }
    gui::IGUIElement* addGUIElement(const c8*, gui::IGUIElement*) override
    {
        probe.decline(this);
        return nullptr;
    }
    s32 getCreatableTypeCount() const override { return 0; }
    gui::EGUIElementType getCreatableType(s32) const override { return gui::GUI_ELEMENT_ELEMENT; }
    const c8* getCreatableTypeName(s32) const override { return nullptr; }
    const c8* getTypeName(gui::EGUIElementType) const override { return nullptr; }
    SProbe& probe;
};

struct DecliningArchiveLoader final : io::IArchiveLoader
{
    explicit DecliningArchiveLoader(SProbe& p) : probe(p) {}
    bool isLoadableFileName(const io::path&) const override { return probe.decline(this); }
    bool isLoadableFile(io::IReadFile*) const override { return probe.decline(this); }
    // The third way to choose an archive loader, used when the caller states the type; the
    // "ArchiveLoaderByType" row exists for it.
    bool isLoadableType(io::EArchiveType) const override { return probe.decline(this); }
    io::IFileArchive* createArchive(const io::path&, bool, bool) const override { return nullptr; }
    io::IFileArchive* createArchiveFromFile(io::IReadFile*, bool, bool) const override { return nullptr; }
    SProbe& probe;
};

/// A registry reached through the engine's public calls: `add` registers a declining entry, `ask` makes the
/// engine search once (the `n`-th time), where a built-in entry answers.
struct SRegistryKind
{
    // Becomes the ending of the test's name, so it must be unique in the table and hold only
    // characters that GoogleTest accepts there.
    const char* name;
    std::function<void(IDevice&, SProbe&)> add;
    std::function<bool(IDevice&, int n)> ask;
};

// Wraps a typed registration call so that all kinds share one signature. `Interface` is deduced
// from a function pointer, which a lambda does not match; hence the unary plus on the lambdas in
// the table.
template <class Entry, class Interface>
std::function<void(IDevice&, SProbe&)> adding(void (*add)(IDevice&, Interface*))
{
    // The temporary pointer lets go once `add` returns, so the entry lives on only by the
    // reference the engine took.
    return [add](IDevice& device, SProbe& probe) { add(device, adopt<Interface>(new Entry(probe)).get()); };
}

RefPtr<io::IReadFile> memoryFile(IDevice& device, const std::string& bytes, const std::string& name)
{
    // The file needs an array of its own, as callers pass temporary strings. The final `true`
    // hands that array over to the file, so nothing is deleted here.
    auto* copy = new c8[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    return adopt(device.getFileSystem()->openMemoryReadFile(copy, s32(bytes.size()), name.c_str(), true));
}

// Serves two rows: writing is itself the search for an image writer, and the bytes feed the search
// for an image loader.
std::string bitmapBytes(IDevice& device)
{
    auto image = adopt(device.getVideoDriver()->createImage(video::A8R8G8B8, {2, 2}));
    std::vector<c8> buffer(4096);
    auto file = adopt(device.getFileSystem()->openMemoryWriteFile(buffer.data(), s32(buffer.size()), "p.bmp"));
    EXPECT_TRUE(device.getVideoDriver()->writeImageToFile(image, file));
    // The write position is the length of the picture; the rest of the 4096 bytes is unused room.
    return std::string(buffer.data(), size_t(file->getPos()));
}

const SRegistryKind RegistryKinds[] = {
    {"MeshLoader",
     adding<DecliningMeshLoader>(+[](IDevice& d, scene::IMeshLoader* e) { d.getSceneManager()->addMeshLoader(e); }),
     [](IDevice& d, int n)
     {
         // The number gives each search a new name, m0.obj and then m1.obj, so the mesh cache
         // cannot answer the second one without asking the loaders.
         auto file = memoryFile(d, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "m" + std::to_string(n) + ".obj");
         return d.getSceneManager()->getMesh(file) != nullptr;
     }},
    {"ImageLoader",
     adding<DecliningImageLoader>(+[](IDevice& d, video::IImageLoader* e) { d.getVideoDriver()->addImageLoader(e); }),
     [](IDevice& d, int)
     { return adopt(d.getVideoDriver()->createImageFromFile(memoryFile(d, bitmapBytes(d), "p.bmp"))) != nullptr; }},
    {"ImageWriter",
     adding<DecliningImageWriter>(+[](IDevice& d, video::IImageWriter* e) { d.getVideoDriver()->addImageWriter(e); }),
     [](IDevice& d, int) { return !bitmapBytes(d).empty(); }},
    {"SceneLoader",
     adding<DecliningSceneLoader>(+[](IDevice& d, scene::ISceneLoader* e) { d.getSceneManager()->addSceneLoader(e); }),
     [](IDevice& d, int)
     { return d.getSceneManager()->loadScene(memoryFile(d, "<kel_scene></kel_scene>", "s.kelscene")); }},
    {"SceneNodeFactory", adding<DecliningNodeFactory>(+[](IDevice& d, scene::ISceneNodeFactory* e) {
         d.getSceneManager()->registerSceneNodeFactory(e);
     }),
     [](IDevice& d, int) { return d.getSceneManager()->addSceneNode("empty") != nullptr; }},
    {"AnimatorFactory", adding<DecliningAnimatorFactory>(+[](IDevice& d, scene::ISceneNodeAnimatorFactory* e) {
         d.getSceneManager()->registerAnimatorFactory(e);
     }),
     [](IDevice& d, int)
     {
         scene::ISceneNode* node = d.getSceneManager()->addEmptySceneNode();
         // A created animator belongs to the caller, hence `adopt`; the node is owned by the scene
         // and is not adopted.
         return adopt(d.getSceneManager()->createSceneNodeAnimator("rotation", node)) != nullptr;
     }},
    {"GUIElementFactory", adding<DecliningElementFactory>(+[](IDevice& d, gui::IGUIElementFactory* e) {
         d.getGUIEnvironment()->registerGUIElementFactory(e);
     }),
     [](IDevice& d, int) { return d.getGUIEnvironment()->addGUIElement("button") != nullptr; }},
    {"ArchiveLoader",
     adding<DecliningArchiveLoader>(+[](IDevice& d, io::IArchiveLoader* e) { d.getFileSystem()->addArchiveLoader(e); }),
     [](IDevice& d, int n)
     {
         const std::vector<u8> pak = test::makePak({{"member.txt", "member"}});
         return d.getFileSystem()->addArchiveFromFile(
             memoryFile(d, std::string(pak.begin(), pak.end()), "a" + std::to_string(n) + ".pak"));
     }},
    {"ArchiveLoaderByType",
     adding<DecliningArchiveLoader>(+[](IDevice& d, io::IArchiveLoader* e) { d.getFileSystem()->addArchiveLoader(e); }),
     [](IDevice& d, int n)
     {
         // The name has no extension, t0 or t1, so the type passed below is what picks the loader.
         const std::vector<u8> pak = test::makePak({{"member.txt", "member"}});
         return d.getFileSystem()->addArchiveFromFile(
             memoryFile(d, std::string(pak.begin(), pak.end()), "t" + std::to_string(n)), true, true, io::ARCHIVE_PAK);
     }},
};

} // namespace

class RegistryKind : public ::testing::TestWithParam<SRegistryKind>
{
};

// An entry that registers more of its kind while the engine asks it (enough to move the storage): the search
// goes on with the older entries, the new ones are asked from the next search on.
TEST_P(RegistryKind, EntriesAddedWhileAskedWaitForTheNextSearch)
{
    // One entry is there at first and the hook adds 40, so the second search must ask 41.
    constexpr int Added = 40;
    const SRegistryKind& kind = GetParam();
    auto device = adopt(createDevice(video::DRIVER_NULL));
    ASSERT_TRUE(device);
    SProbe probe;
    kind.add(*device, probe);
    probe.whenFirstAsked = [&]
    {
        for (int i = 0; i < Added; ++i)
            kind.add(*device, probe);
    };
    // Success means that the search went on past the declining entry after the registry had grown
    // under it.
    EXPECT_TRUE(kind.ask(*device, 0));
    EXPECT_EQ(probe.asked.size(), 1u);
    EXPECT_FALSE(probe.whenFirstAsked);

    // Cleared so that the next count covers the second search alone; the hook is spent, so no
    // further entries join.
    probe.asked.clear();
    EXPECT_TRUE(kind.ask(*device, 1));
    EXPECT_EQ(probe.asked.size(), size_t(Added + 1));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RegistryKind, ::testing::ValuesIn(RegistryKinds),
                         [](const ::testing::TestParamInfo<SRegistryKind>& kind)
                         { return std::string(kind.param.name); });

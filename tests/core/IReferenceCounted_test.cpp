/*
 * Proves that an object implementing several interfaces has a single reference count. The static
 * assertions check at compile time that no listed interface brings a counter of its own. The test
 * then builds objects with two or more interfaces, lets a device or `RefPtr`s take references
 * through different ones, and compares the count seen through each. Finally it drops the
 * references one by one and reads the flag set by `Watched` to see that the object dies with the
 * last of them and not before.
 */
#include "kel/device/createDevice.h"
#include "kel/kel.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kel;

namespace
{

/// True when `Interface` has `IReferenceCounted` as an ordinary base: only then may a pointer to the counter
/// be cast down to it, and a class implementing it with another interface would have two counters.
template <class Interface>
concept HasOwnCounter = requires(IReferenceCounted* counted)
{
    // C++ forbids a static_cast from a virtual base down to a derived class. Inside the
    // requires-expression that ill-formed cast makes the concept false instead of stopping
    // compilation, so an interface that inherits the counter virtually passes the assertions
    // below.
    static_cast<Interface*>(counted);
};

// The fold joins the checks with &&, so a single interface with an ordinary counter base makes the
// whole value false.
template <class... Interfaces>
constexpr bool noneHasItsOwnCounter = (!HasOwnCounter<Interfaces> && ...);

// Every interface an application may implement shares the one counter of the object that implements it.
static_assert(noneHasItsOwnCounter<ICursorControl, ILogger, IOSServices, IRandomizer, ITimer>);
// The lists are kept by hand: a new interface is checked only once its name is added to one of
// them.
static_assert(
    noneHasItsOwnCounter<io::IArchiveLoader, io::IAttributes, io::IFileArchive, io::IFileEntryList, io::IFileSystem,
                         io::IReadFile, io::IWriteFile, io::IXMLReader, io::IXMLReader8, io::IXMLWriter>);
static_assert(
    noneHasItsOwnCounter<video::IImage, video::IImageLoader, video::IImageWriter, video::IMaterialRenderer,
                         video::IShaderConstantCallback, video::ITexture, video::IVideoDriver, video::IVideoModeList>);
static_assert(noneHasItsOwnCounter<gui::IGUIElement, gui::IGUIElementFactory, gui::IGUIEnvironment, gui::IGUIFont,
                                   gui::IGUIImageList, gui::IGUISkin, gui::IGUISpriteBank, gui::IGUITreeViewNode>);
static_assert(
    noneHasItsOwnCounter<scene::IAnimationFinishedCallback, scene::ICollisionCallback, scene::ICollisionManager,
                         scene::IColladaNameGenerator, scene::IColladaPropertyProvider, scene::IIndexBuffer,
                         scene::ILightManager, scene::IMesh, scene::IMeshBuffer, scene::IMeshCache,
                         scene::IMeshGenerator, scene::IMeshLoader, scene::IMeshTools, scene::IMeshWriter,
                         scene::IParticleAffector, scene::IParticleEmitter, scene::ISceneLoader, scene::ISceneManager,
                         scene::ISceneNode, scene::ISceneNodeAnimator, scene::ISceneNodeAnimatorFactory,
                         scene::ISceneNodeFactory, scene::ITriangleSelector, scene::IVertexBuffer>);
static_assert(noneHasItsOwnCounter<IDevice>);

/// Tells when the object of several interfaces is destroyed.
struct Watched
{
    explicit Watched(bool& flag) : destroyed(flag) {}
    // `Watched` is the first base of the classes below and bases are destroyed in reverse order,
    // so the flag is set after the destructors of the interfaces listed beside it have run.
    ~Watched() { destroyed = true; }
    // The flag is written during destruction and must outlive the object. The test blocks
    // therefore declare it before the device and the `RefPtr`s, which are destroyed first when a
    // block ends.
    bool& destroyed;
};

/// Reads and writes images of no format.
struct ImageCodec final : Watched, video::IImageLoader, video::IImageWriter
{
    using Watched::Watched;
    bool isLoadableExtension(const io::path&) const override { return false; }
    bool isLoadableFile(io::IReadFile*) const override { return false; }
    video::IImage* loadImage(io::IReadFile*) const override { return nullptr; }
    bool isWritableExtension(const io::path&) const override { return false; }
    bool writeImage(io::IWriteFile*, video::IImage*, u32) const override { return false; }
};

/// Reads and writes meshes of no format.
struct MeshCodec final : Watched, scene::IMeshLoader, scene::IMeshWriter
{
    using Watched::Watched;
    bool isLoadableExtension(const io::path&) const override { return false; }
    scene::IAnimatedMesh* createMesh(io::IReadFile*) override { return nullptr; }
    scene::EMeshWriterType getType() const override { return scene::EMeshWriterType(0); }
    bool writeMesh(io::IWriteFile*, scene::IMesh*, s32) override { return false; }
};

/// Makes nothing of any kind.
struct Factories final : Watched, scene::ISceneNodeFactory, scene::ISceneNodeAnimatorFactory, gui::IGUIElementFactory
{
    using Watched::Watched;
    scene::ISceneNode* addSceneNode(scene::ESceneNodeType, scene::ISceneNode*) override { return nullptr; }
    scene::ISceneNode* addSceneNode(const c8*, scene::ISceneNode*) override { return nullptr; }
    // A count of zero leaves no valid index, so the lookups by index have only placeholders to
    // return.
    u32 getCreatableSceneNodeTypeCount() const override { return 0; }
    scene::ESceneNodeType getCreatableSceneNodeType(u32) const override { return scene::SCENE_NODE_UNKNOWN; }
    const c8* getCreatableSceneNodeTypeName(u32) const override { return nullptr; }
    const c8* getCreatableSceneNodeTypeName(scene::ESceneNodeType) const override { return nullptr; }
    scene::ISceneNodeAnimator* createSceneNodeAnimator(scene::EAnimatorType, scene::ISceneNode*) override
    {
        return nullptr;
    }
    scene::ISceneNodeAnimator* createSceneNodeAnimator(const c8*, scene::ISceneNode*) override { return nullptr; }
    u32 getCreatableAnimatorTypeCount() const override { return 0; }
    scene::EAnimatorType getCreatableAnimatorType(u32) const override { return scene::ANIMATOR_UNKNOWN; }
    const c8* getCreatableAnimatorTypeName(u32) const override { return nullptr; }
    const c8* getCreatableAnimatorTypeName(scene::EAnimatorType) const override { return nullptr; }
    gui::IGUIElement* addGUIElement(gui::EGUIElementType, gui::IGUIElement*) override { return nullptr; }
    gui::IGUIElement* addGUIElement(const c8*, gui::IGUIElement*) override { return nullptr; }
    s32 getCreatableTypeCount() const override { return 0; }
    gui::EGUIElementType getCreatableType(s32) const override { return gui::GUI_ELEMENT_ELEMENT; }
    const c8* getCreatableTypeName(s32) const override { return nullptr; }
    const c8* getTypeName(gui::EGUIElementType) const override { return nullptr; }
};

/// Answers events, collisions, animation ends and shader constants alike.
struct Callbacks final : Watched,
                         IEventReceiver,
                         scene::ICollisionCallback,
                         scene::IAnimationFinishedCallback,
                         video::IShaderConstantCallback
{
    using Watched::Watched;
    bool OnEvent(const SEvent&) override { return false; }
    bool onCollision(const scene::ICollisionResponseAnimator&) override { return false; }
    void animationFinished(scene::IAnimatedMeshSceneNode*) override {}
    void onSetConstants(video::IMaterialRendererServices*, s32) override {}
};

/// The reference counts that each of `views` sees.
template <class... Views>
std::vector<s32> counts(const Views*... views)
{
    // The callers name `Views` explicitly, which converts the one object pointer to each interface
    // before the call. Separate counters would show up here as smaller numbers, since each would
    // miss the references taken through the other interfaces.
    return {views->getReferenceCount()...};
}

} // namespace

// A class that implements several interfaces has one counter, whichever of them its holders know it by: the
// engine's references taken through one interface count for all, and the last drop destroys it whole.
TEST(ReferenceCounted, AnObjectOfSeveralInterfacesHasOneCounter)
{
    {
        bool destroyed = false;
        auto device = adopt(createDevice(video::DRIVER_NULL));
        auto* codec = new ImageCodec(destroyed);
        device->getVideoDriver()->addImageLoader(codec);
        device->getVideoDriver()->addImageWriter(codec);
        // One reference from `new`, one held as loader and one held as writer make 3, and both
        // views must report it.
        EXPECT_EQ((counts<video::IImageLoader, video::IImageWriter>(codec, codec)), (std::vector<s32>{3, 3}));
        // Gives up the reference from `new` through the writer view; the driver's two remain, so
        // the object lives until the device goes.
        static_cast<video::IImageWriter*>(codec)->drop();
        EXPECT_FALSE(destroyed);
        device = nullptr;
        EXPECT_TRUE(destroyed);
    }
    {
        bool destroyed = false;
        auto device = adopt(createDevice(video::DRIVER_NULL));
        auto* codec = new MeshCodec(destroyed);
        // This reference is independent of the device and lets the codec outlive it.
        RefPtr<scene::IMeshWriter> writer = codec;
        device->getSceneManager()->addMeshLoader(codec);
        // `new`, `writer` and the scene manager hold one reference each.
        EXPECT_EQ((counts<scene::IMeshLoader, scene::IMeshWriter>(codec, codec)), (std::vector<s32>{3, 3}));
        // The creator's reference goes through the loader view, 3 to 2; releasing the device then
        // takes back the scene manager's, 2 to 1, which leaves `writer` as the sole holder.
        static_cast<scene::IMeshLoader*>(codec)->drop();
        device = nullptr;
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(writer->getReferenceCount(), 1);
        writer = nullptr;
        EXPECT_TRUE(destroyed);
    }
    {
        bool destroyed = false;
        auto device = adopt(createDevice(video::DRIVER_NULL));
        auto* factories = new Factories(destroyed);
        device->getSceneManager()->registerSceneNodeFactory(factories);
        device->getSceneManager()->registerAnimatorFactory(factories);
        device->getGUIEnvironment()->registerGUIElementFactory(factories);
        // Three registrations, two with the scene manager and one with the GUI environment, add to
        // the reference from `new`: 1 + 3 = 4.
        EXPECT_EQ((counts<scene::ISceneNodeFactory, scene::ISceneNodeAnimatorFactory, gui::IGUIElementFactory>(
                      factories, factories, factories)),
                  (std::vector<s32>{4, 4, 4}));
        // Leaves the three references of the registrations, all of which must be returned when the
        // device is destroyed.
        static_cast<gui::IGUIElementFactory*>(factories)->drop();
        device = nullptr;
        EXPECT_TRUE(destroyed);
    }
    {
        bool destroyed = false;
        auto* callbacks = new Callbacks(destroyed);
        // No device takes part here: each `RefPtr` takes its reference through a different
        // interface, so the count is again 1 + 3 = 4.
        RefPtr<scene::ICollisionCallback> collision = callbacks;
        RefPtr<scene::IAnimationFinishedCallback> finished = callbacks;
        RefPtr<video::IShaderConstantCallback> constants = callbacks;
        EXPECT_EQ((counts<scene::ICollisionCallback, scene::IAnimationFinishedCallback, video::IShaderConstantCallback>(
                      callbacks, callbacks, callbacks)),
                  (std::vector<s32>{4, 4, 4}));
        // The qualified name selects the `drop` reached through this interface. The count falls
        // from 4 to 3 here, then to 1 as `collision` and `finished` let go.
        callbacks->scene::ICollisionCallback::drop();
        collision = nullptr;
        finished = nullptr;
        EXPECT_FALSE(destroyed);
        // The last reference is released through the shader constant interface, yet the whole
        // object must be destroyed, including its `Watched` part. `callbacks` dangles from here
        // on.
        constants = nullptr;
        EXPECT_TRUE(destroyed);
    }
}

#include "CapturingLogger.h"
#include "MemoryFiles.h"
#include "SceneTesting.h"
#include "TempDirectory.h"
#include "io/RelativeFileNames.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IXMLWriter.h"
#include "kel/io/SAttributeReadWriteOptions.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/IMeshLoader.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneLoader.h"
#include "kel/scene/ISceneNodeAnimatorFactory.h"
#include "kel/scene/ISceneNodeFactory.h"
#include "kel/scene/ISceneUserDataCallback.h"
#include "kel/video/IImage.h"
#include "video/CNullVideoDriver.h"

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kel::scene
{
namespace
{

std::string readBytes(const io::path& name)
{
    // Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparisons need. A
    // file that cannot be opened gives an empty string, so callers that compare two files should
    // know that at least one of them is not empty.
    std::ifstream in(name.chars(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The text of a file the XML writer wrote: 32-bit characters in the byte order its byte-order mark shows.
std::wstring wideText(const std::string& bytes)
{
    // The mark U+FEFF is stored as 00 00 FE FF in big-endian order and as FF FE 00 00 in
    // little-endian order, so two leading zero bytes decide it.
    const bool bigEndian = bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0;
    // Gives byte k of character i, counted from the least significant, already shifted into place.
    // For FF FE 00 00 the terms are 0xFF and 0xFE << 8, which together make 0xFEFF.
    auto byte = [&](size_t i, u32 k) { return u32(u8(bytes[4 * i + (bigEndian ? 3 - k : k)])) << (8 * k); };
    // The mark stays in the result as its first character, and up to three bytes left over at the
    // end are dropped. Characters beyond U+FFFF fit only where wchar_t has 32 bits.
    std::wstring text(bytes.size() / 4, L'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = wchar_t(byte(i, 0) | byte(i, 1) | byte(i, 2) | byte(i, 3));
    return text;
}

/// The recording driver with a texture cache over the file system and the texture layer of materials in
/// their attribute form.
class TextureDriver : public test::RecordingDriver
{
public:
    explicit TextureDriver(io::IFileSystem* fileSystem) : fileSystem_(fileSystem) {}

    video::ITexture* getTexture(const io::path& name) override
    {
        // Opening the file is the existence test: a name that does not resolve gives no texture,
        // so a wrongly resolved name in a scene file shows up as a null texture. The contents are
        // not read.
        auto file = adopt(fileSystem_->openFile(name));
        if (!file)
            return nullptr;
        // The key is the name the opened file reports, not the name asked for, so different
        // spellings share a texture when the file reports the same name for them. The reference is
        // to the map's own slot, which is filled on the first request.
        auto& texture = textures_[std::string(file->getFileName().chars())];
        if (!texture)
            texture = makeRef<video::StubTexture>(file->getFileName());
        // The caller gets a plain pointer; the map's reference keeps the texture alive as long as
        // the driver.
        return texture.get();
    }
    io::IAttributes* materialToAttributes(const video::SMaterial& material,
                                          const io::SAttributeReadWriteOptions* options) override
    {
        io::IAttributes* out = fileSystem_->createAttributes(this);
        video::ITexture* texture = material.TextureLayer[0].Texture;
        // An absent texture is still written, with an empty path. Only layer 0 and the lighting
        // flag are carried, so other material settings are lost in a round trip through this
        // driver.
        out->addTexture("Texture1", texture,
                        texture ? io::fileNameForWriting(*fileSystem_, texture->getName(), options) : io::path());
        out->addBool("Lighting", material.Lighting);
        return out;
    }
    void materialFromAttributes(video::SMaterial& material, io::IAttributes* attributes) override
    {
        material.TextureLayer[0].Texture = attributes->getTexture("Texture1");
        material.Lighting = attributes->getBool("Lighting");
    }
    u32 textureCount() const { return u32(textures_.size()); }

private:
    io::IFileSystem* fileSystem_;
    std::map<std::string, RefPtr<video::StubTexture>> textures_;
};

// Accepts a mesh by its file name alone and never looks at the contents, so the tests can write
// any text into a .tmesh file.
class MeshLoader : public IMeshLoader
{
public:
    bool isLoadableExtension(const io::path& name) const override { return name.endsWith(".tmesh"); }
    IAnimatedMesh* createMesh(io::IReadFile*) override { return new test::EmptyMesh(); }
};

constexpr ESceneNodeType TestMeshNode = ESceneNodeType(makeFourCC('t', 'm', 's', 'h'));

/// An application's node with a mesh named in its attributes and one material, as the mesh nodes have.
class MeshHolder : public test::TestNode
{
public:
    using TestNode::TestNode;
    ESceneNodeType getType() const override { return TestMeshNode; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override
    {
        TestNode::serializeAttributes(out, options);
        // The node keeps only the mesh pointer, so the name to save is looked up in the mesh
        // cache. It is then rewritten for the scene file that the options name, and
        // deserializeAttributes reverses that step.
        const io::path name = SceneManager->getMeshCache()->getMeshName(mesh).getPath();
        out->addString("Mesh", io::fileNameForWriting(*SceneManager->getFileSystem(), name, options).chars());
    }
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override
    {
        const io::path name = in->getString("Mesh");
        // An empty name leaves the current mesh alone. Otherwise the name is resolved against the
        // scene file given in the options, or against an empty name if there are no options or
        // they carry none.
        if (!name.empty())
            mesh = SceneManager->getMesh(io::fileNameForReading(*SceneManager->getFileSystem(), name,
                                                                options && options->Filename ? options->Filename : ""));
        TestNode::deserializeAttributes(in, options);
    }
    // A plain pointer: the node takes no reference of its own and relies on the mesh being kept
    // alive elsewhere.
    IAnimatedMesh* mesh = nullptr;
};

class NodeFactory : public ISceneNodeFactory
{
public:
    explicit NodeFactory(ISceneManager* manager) : manager_(manager) {}
    ISceneNode* addSceneNode(ESceneNodeType type, ISceneNode* parent) override
    {
        // Null for other types lets the caller tell that this factory does not know the kind.
        if (type != TestMeshNode && type != SCENE_NODE_UNKNOWN)
            return nullptr;
        auto* node = type == TestMeshNode
                         ? new MeshHolder(parent ? parent : manager_->getRootSceneNode(), manager_)
                         : new test::TestNode(parent ? parent : manager_->getRootSceneNode(), manager_);
        // Both kinds get exactly one material, so index 0 is valid right after creation, as
        // buildScene and the tests assume.
        node->materials.resize(1);
        // The temporary gives up the creating reference at the end of the statement, so the
        // returned pointer is valid only because the parent holds the node. Callers must not
        // release it.
        return adopt<ISceneNode>(node).get();
    }
    ISceneNode* addSceneNode(const c8* name, ISceneNode* parent) override
    {
        // A null name becomes "?", which matches neither kind, since building a std::string from
        // null is undefined.
        const std::string text = name ? name : "?";
        return text == "testMesh" ? addSceneNode(TestMeshNode, parent)
               : text == "test"   ? addSceneNode(SCENE_NODE_UNKNOWN, parent)
                                  : nullptr;
    }
    u32 getCreatableSceneNodeTypeCount() const override { return 2; }
    ESceneNodeType getCreatableSceneNodeType(u32 index) const override
    {
        // The order must agree with that of getCreatableSceneNodeTypeName(u32): index 0 is the
        // mesh node, and any other index is taken as the plain one.
        return index == 0 ? TestMeshNode : SCENE_NODE_UNKNOWN;
    }
    const c8* getCreatableSceneNodeTypeName(u32 index) const override { return index == 0 ? "testMesh" : "test"; }
    // These names must be the ones that addSceneNode(const c8*) accepts, or a node saved under its
    // type name could not be created again on loading.
    const c8* getCreatableSceneNodeTypeName(ESceneNodeType type) const override
    {
        return type == TestMeshNode ? "testMesh" : type == SCENE_NODE_UNKNOWN ? "test" : nullptr;
    }

private:
    ISceneManager* manager_;
};

/// An animator with one setting of its own.
class Spinner : public test::TestAnimator
{
public:
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const override
    {
        out->addFloat("Speed", speed);
    }
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*) override
    {
        speed = in->getFloat("Speed");
    }
    f32 speed = 0;
};

// Knows a single animator kind, reported as ANIMATOR_UNKNOWN and named "spinner".
class AnimatorFactory : public ISceneNodeAnimatorFactory
{
public:
    // The type is ignored. Unlike NodeFactory, this returns the animator with its creating
    // reference still held, on top of the one the target takes, so the caller has to adopt the
    // result as buildScene does.
    ISceneNodeAnimator* createSceneNodeAnimator(EAnimatorType, ISceneNode* target) override
    {
        auto* animator = new Spinner();
        if (target)
            target->addAnimator(animator);
        return animator;
    }
    ISceneNodeAnimator* createSceneNodeAnimator(const c8* name, ISceneNode* target) override
    {
        // The null test must come first, because the name is turned into a std::string right after
        // it.
        return name && std::string(name) == "spinner" ? createSceneNodeAnimator(ANIMATOR_UNKNOWN, target) : nullptr;
    }
    u32 getCreatableAnimatorTypeCount() const override { return 1; }
    EAnimatorType getCreatableAnimatorType(u32) const override { return ANIMATOR_UNKNOWN; }
    const c8* getCreatableAnimatorTypeName(u32) const override { return "spinner"; }
    const c8* getCreatableAnimatorTypeName(EAnimatorType type) const override
    {
        return type == ANIMATOR_UNKNOWN ? "spinner" : nullptr;
    }
};

/// Writes a text of its own beside each node and hears the nodes read.
class UserData : public ISceneUserDataCallback
{
public:
    explicit UserData(io::IFileSystem* fileSystem) : fileSystem_(fileSystem) {}
    // Records the order of the calls as well as the nodes, so a test can check that children come
    // before their parents and that no node is reported twice.
    void nodeRead(ISceneNode* node) override { read.push_back(node); }
    void readUserData(ISceneNode* node, io::IAttributes* data) override
    {
        notes[node] = std::string(data->getString("Note").chars());
    }
    io::IAttributes* createUserData(ISceneNode* node) override
    {
        // Only the node with id 3, the "statue" of buildScene, gets user data. Null means there is
        // nothing to write for the node.
        if (node->getId() != 3)
            return nullptr;
        io::IAttributes* data = fileSystem_->createAttributes();
        data->addString("Note", "third");
        return data;
    }
    std::vector<ISceneNode*> read;
    std::map<ISceneNode*, std::string> notes;

private:
    io::IFileSystem* fileSystem_;
};

/// A scene manager over `Driver` that knows the test's node, animator and mesh kinds.
template <class Driver>
struct SceneOver
{
    // The order of these three members matters: the driver is made from the file system and the
    // scene from both. Destruction runs the other way, so the plain file system pointer in
    // TextureDriver stays valid for the driver's whole life.
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<Driver> driver = makeDriver();
    RefPtr<ISceneManager> scene = adopt(createSceneManager(driver.get(), fileSystem.get()));

    SceneOver()
    {
        // The factories and the loader are temporaries that let go of their reference at the end
        // of each statement, so it is the scene's own references that keep them alive.
        scene->registerSceneNodeFactory(makeRef<NodeFactory>(scene.get()).get());
        scene->registerAnimatorFactory(makeRef<AnimatorFactory>().get());
        scene->addMeshLoader(makeRef<MeshLoader>().get());
    }
    // Runs while the driver member is being initialised, so it may use fileSystem but not scene,
    // which does not exist yet.
    RefPtr<Driver> makeDriver()
    {
        // The choice has to be made at compile time: the null driver comes back as a plain
        // IVideoDriver, which does not convert to a RefPtr<TextureDriver>, so the other branch
        // must not be instantiated.
        if constexpr (std::is_same_v<Driver, TextureDriver>)
            return makeRef<TextureDriver>(fileSystem.get());
        else
            return adopt(video::createNullDriver(fileSystem.get(), core::dimension2du(640, 480)));
    }
};
using Scene = SceneOver<TextureDriver>;
using NullScene = SceneOver<video::IVideoDriver>;

/// A scene of a camera, a mesh node with a textured material, its children and an animator, with the fog set.
void buildScene(Scene& s, const test::TempDirectory& folder, u32 extraNodes = 0)
{
    ISceneManager& scene = *s.scene;
    scene.getRootSceneNode()->setName("courtyard");
    scene.setAmbientLight(video::SColorf(0.25f, 0.5f, 0.75f, 1));
    s.driver->setFog(video::SColor(0xFF336699), video::FOG_EXPONENTIAL_SQUARED, 10, 200, 0.25f, true, false);
    // The camera is added first and so comes first in the saved file. The cut-off test depends on
    // this when it looks for "eye" after reading half of the text.
    ICameraSceneNode* camera = scene.addCameraSceneNode(nullptr, core::vector3df(0, 5, -20));
    camera->setName("eye");
    // The cast is valid because NodeFactory makes a MeshHolder for the name "testMesh"; a node
    // found by name after loading is cast on the same grounds.
    auto* holder = static_cast<MeshHolder*>(scene.addSceneNode("testMesh"));
    holder->setName("statue");
    holder->setId(3);
    holder->setPosition(core::vector3df(1.5f, 0, 2));
    // Mesh and texture are requested by their full path in the folder, so the short names found in
    // the saved file must come from the writing side.
    holder->mesh = scene.getMesh(folder / "models/statue.tmesh");
    holder->materials[0].TextureLayer[0].Texture = s.driver->getTexture(folder / "wall.tga");
    holder->materials[0].Lighting = false;
    // The node holds its own reference to the animator; adopt takes over the one the factory left
    // with the caller.
    auto spinner = adopt(scene.createSceneNodeAnimator("spinner", holder));
    static_cast<Spinner*>(spinner.get())->speed = 0.5f;
    ISceneNode* child = scene.addSceneNode("test", holder);
    child->setName("plinth");
    child->setRotation(core::vector3df(0, 45, 0));
    ISceneNode* hidden = scene.addSceneNode("test", holder);
    // A debug object is left out of the saved file together with everything below it, so "statue"
    // comes back with "plinth" as its only child.
    hidden->setIsDebugObject(true);
    scene.addSceneNode("test", hidden);
    // The extra nodes only make the file longer. Their ids start at 100, clear of the id 3 that
    // UserData looks for; 40 nodes take 100 to 139.
    for (u32 i = 0; i < extraNodes; ++i)
        scene.addSceneNode("test")->setId(s32(100 + i));
}

/// A folder with the scene's assets.
struct Assets
{
    test::TempDirectory folder;
    // The texture is not a real picture. That is enough for TextureDriver, which only opens the
    // file, but tests with the null driver write tinyTGA() instead.
    Assets()
    {
        folder.write("models/statue.tmesh", "mesh");
        folder.write("wall.tga", "texture");
    }
};

TEST(SceneFiles, ASceneSavedElsewhereLoadsWithItsMeshesAndTexturesAndSavesTheSameBytes)
{
    Assets assets;
    const io::path first = assets.folder / "scene.kel", second = assets.folder / "again.kel";
    {
        // The first scene ends with this block, so the loaded scene cannot pick up meshes or
        // textures from its caches.
        Scene s;
        buildScene(s, assets.folder);
        UserData data(s.fileSystem.get());
        ASSERT_TRUE(s.scene->saveScene(first, &data));
    }
    const std::string bytes = readBytes(first);
    ASSERT_FALSE(bytes.empty());
    // File names inside are relative to the scene's folder.
    const std::wstring text = wideText(bytes);
    EXPECT_NE(text.find(L"value=\"models/statue.tmesh\""), std::wstring::npos);
    EXPECT_NE(text.find(L"value=\"wall.tga\""), std::wstring::npos);
    // The folder's own path must not appear anywhere, otherwise the scene would stop loading once
    // its folder is moved.
    EXPECT_EQ(text.find(std::wstring(assets.folder.path().wstring())), std::wstring::npos);

    Scene fresh;
    UserData data(fresh.fileSystem.get());
    ASSERT_TRUE(fresh.scene->loadScene(first, &data));
    ISceneManager& scene = *fresh.scene;
    EXPECT_STREQ(scene.getRootSceneNode()->getName(), "courtyard");
    EXPECT_EQ(scene.getAmbientLight(), video::SColorf(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(fresh.driver->fogType, video::FOG_EXPONENTIAL_SQUARED);
    EXPECT_EQ(fresh.driver->fogColor, video::SColor(0xFF336699));
    EXPECT_TRUE(fresh.driver->fogPixel);

    ISceneNode* camera = scene.findSceneNodeByName("eye");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(static_cast<ISceneNode*>(scene.getActiveCamera()), camera);
    auto* holder = static_cast<MeshHolder*>(scene.findSceneNodeByName("statue"));
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder->mesh, nullptr);
    ASSERT_NE(holder->materials[0].TextureLayer[0].Texture, nullptr);
    // The file holds just "wall.tga"; the full path here shows that loading resolved it against
    // the scene's folder.
    EXPECT_EQ(holder->materials[0].TextureLayer[0].Texture->getName(), assets.folder / "wall.tga");
    EXPECT_FALSE(holder->materials[0].Lighting);
    ASSERT_EQ(holder->getAnimators().size(), 1u);
    EXPECT_EQ(static_cast<Spinner*>(holder->getAnimators().begin()->get())->speed, 0.5f);
    // The debug child and the node below it were never written.
    ASSERT_EQ(holder->getChildren().size(), 1u);
    EXPECT_STREQ((*holder->getChildren().begin())->getName(), "plinth");
    EXPECT_EQ(data.notes[holder], "third");
    // Once per node, children before their parents.
    EXPECT_EQ(data.read,
              (std::vector<ISceneNode*>{camera, *holder->getChildren().begin(), holder, scene.getRootSceneNode()}));

    // The second file goes into the same folder, so its relative names should be equal too. The
    // callback is passed again because the note of node 3 is part of the bytes. Comparing the
    // whole files also covers settings that are not checked one by one above.
    ASSERT_TRUE(scene.saveScene(second, &data));
    EXPECT_EQ(readBytes(second), bytes);
}

/// A 1 x 1 TGA picture, uncompressed 32-bit.
std::string tinyTGA()
{
    const u8 bytes[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 0x10, 0x20, 0x30, 0xFF};
    // The length is given explicitly because the picture contains zero bytes, and the first of
    // them would end a C string.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(SceneFiles, TheNullDriversMaterialsTravelWithTheScene)
{
    test::TempDirectory folder;
    folder.write("models/statue.tmesh", "mesh");
    folder.write("wall.tga", tinyTGA());
    const io::path first = folder / "scene.kel", second = folder / "again.kel";
    {
        NullScene s;
        auto* holder = static_cast<MeshHolder*>(s.scene->addSceneNode("testMesh"));
        holder->setName("statue");
        holder->mesh = s.scene->getMesh(folder / "models/statue.tmesh");
        holder->materials[0].TextureLayer[0].Texture = s.driver->getTexture(folder / "wall.tga");
        ASSERT_NE(holder->materials[0].TextureLayer[0].Texture, nullptr);
        // Saved before the in-memory texture is added, so the round trip below deals only with a
        // texture that has a file behind it.
        ASSERT_TRUE(s.scene->saveScene(first));

        // A texture made in memory keeps its name in the file.
        auto image = adopt(s.driver->createImage(video::A8R8G8B8, core::dimension2du(1, 1)));
        // Goes into the second layer, so the picture from the file stays in the first one and the
        // in-memory name is written beside it.
        holder->materials[0].TextureLayer[1].Texture = s.driver->addTextureFromImage("made in memory", image.get());
        const io::path withMemory = folder / "memory.kel";
        ASSERT_TRUE(s.scene->saveScene(withMemory));
        EXPECT_NE(wideText(readBytes(withMemory)).find(L"value=\"made in memory\""), std::wstring::npos);
    }
    NullScene fresh;
    ASSERT_TRUE(fresh.scene->loadScene(first));
    auto* holder = static_cast<MeshHolder*>(fresh.scene->findSceneNodeByName("statue"));
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder->mesh, nullptr);
    ASSERT_NE(holder->materials[0].TextureLayer[0].Texture, nullptr);
    EXPECT_EQ(holder->materials[0].TextureLayer[0].Texture->getName(), folder / "wall.tga");
    ASSERT_TRUE(fresh.scene->saveScene(second));
    EXPECT_EQ(readBytes(second), readBytes(first));
}

/// The text as the engine once wrote it: 32-bit units in host order, one for each byte.
std::string bytewiseUTF32(const std::string& text)
{
    std::string units;
    // The byte-order mark comes first, copied from memory like the other units, which gives it the
    // host's byte order.
    for (const u32 unit : std::vector<u32>{0xFEFF})
        units.append(reinterpret_cast<const char*>(&unit), 4);
    for (const char c : text)
    {
        // The cast to u8 prevents sign extension, which would turn 0xC3 into 0xFFFFFFC3 where char
        // is signed. The two UTF-8 bytes C3 BC of one letter therefore become two units, 0xC3 and
        // 0xBC, and not the single character 0xFC.
        const u32 unit = u8(c);
        units.append(reinterpret_cast<const char*>(&unit), 4);
    }
    return units;
}

// A scene written by hand in UTF-8, and the same text in the other five encodings, and as the engine once
// wrote it: the names of its node, mesh and texture reach the file system as their UTF-8 bytes. Saved again,
// the names are their characters.
TEST(SceneFiles, NamesBeyondASCIIFindTheirFilesInEveryEncoding)
{
    test::TempDirectory folder;
    // The literals are split because a hex escape takes in as many hex digits as follow: "\x80b"
    // and "\xBCe" would each be read as one oversized character.
    const std::string mesh = "gr\xC3\xBCn a\xF0\x9F\x98\x80"
                             "b.tmesh",
                      picture = "w\xC3\xA4nd.tga",
                      name = "Stat\xC3\xBC"
                             "e";
    folder.write(mesh, "mesh");
    folder.write(picture, tinyTGA());
    // The mesh and the picture are named by their full paths, so the names do not depend on how
    // relative ones are resolved.
    const std::string text = "<?xml version=\"1.0\"?>\n<kel_scene>\n<node type=\"testMesh\">\n<attributes>\n"
                             "<string name=\"Name\" value=\"" +
                             name + "\"/>\n<string name=\"Mesh\" value=\"" + std::string((folder / mesh).chars()) +
                             "\"/>\n</attributes>\n<materials>\n<attributes>\n<texture name=\"Texture1\" value=\"" +
                             std::string((folder / picture).chars()) +
                             "\"/>\n</attributes>\n</materials>\n</node>\n</kel_scene>\n";
    std::vector<std::pair<std::string, std::string>> files = {
        {"UTF-8 without a mark", text}, {"UTF-8", "\xEF\xBB\xBF" + text}, {"bytewise UTF-32", bytewiseUTF32(text)}};
    for (const char* encoding : {"UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"})
    {
        std::string bytes;
        // The mark at the front of the input is carried over as the target's byte-order mark,
        // since the LE and BE forms of the encoding names add none themselves.
        ASSERT_TRUE(test::runTool(std::string("iconv -f UTF-8 -t ") + encoding, "\xEF\xBB\xBF" + text, bytes));
        files.emplace_back(encoding, bytes);
    }
    const io::path saved = folder / "saved.kel";
    for (const auto& [encoding, bytes] : files)
    {
        SCOPED_TRACE(encoding);
        // The same file name is written anew for each encoding, and a new scene loads it, so no
        // cached mesh or texture can hide a failed lookup.
        const io::path file = folder.write("scene.kel", bytes);
        NullScene s;
        ASSERT_TRUE(s.scene->loadScene(file));
        auto* node = static_cast<MeshHolder*>(s.scene->findSceneNodeByName(name.c_str()));
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->mesh, nullptr);
        EXPECT_EQ(s.scene->getMeshCache()->getMeshName(node->mesh).getPath(), folder / mesh);
        const video::ITexture* texture = node->materials[0].TextureLayer[0].Texture;
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getName(), folder / picture);
        // Overwritten in each round, so what is examined after the loop is the save made from the
        // last encoding in the list.
        ASSERT_TRUE(s.scene->saveScene(saved));
    }
    const std::wstring written = wideText(readBytes(saved));
    // For the mesh and the picture only the end of the value is matched, which leaves open whether
    // a folder stands before the name.
    for (const wchar_t* characters : {L"value=\"Stat\u00FCe\"", L"gr\u00FCn a\U0001F600b.tmesh\"", L"w\u00E4nd.tga\""})
        EXPECT_NE(written.find(characters), std::wstring::npos) << characters;
    NullScene again;
    ASSERT_TRUE(again.scene->loadScene(saved));
    auto* node = static_cast<MeshHolder*>(again.scene->findSceneNodeByName(name.c_str()));
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->mesh, nullptr);
    EXPECT_NE(node->materials[0].TextureLayer[0].Texture, nullptr);
}

// The same round trip with the engine's own mesh node in place of MeshHolder, so the node's own
// handling of the mesh name is what is tested.
TEST(SceneFiles, MeshNodesFindTheirMeshesUnderTheScenesFolder)
{
    test::TempDirectory folder;
    folder.write("models/statue.tmesh", "mesh");
    const io::path first = folder / "scene.kel", second = folder / "again.kel";
    {
        NullScene s;
        IMeshSceneNode* node = s.scene->addMeshSceneNode(s.scene->getMesh(folder / "models/statue.tmesh"));
        ASSERT_NE(node, nullptr);
        node->setName("statue");
        ASSERT_TRUE(s.scene->saveScene(first));
    }
    EXPECT_NE(wideText(readBytes(first)).find(L"value=\"models/statue.tmesh\""), std::wstring::npos);
    NullScene fresh;
    ASSERT_TRUE(fresh.scene->loadScene(first));
    auto* node = static_cast<IMeshSceneNode*>(fresh.scene->findSceneNodeByName("statue"));
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->getMesh(), nullptr);
    ASSERT_TRUE(fresh.scene->saveScene(second));
    EXPECT_EQ(readBytes(second), readBytes(first));
}

TEST(SceneFiles, ForeignAndCutOffFilesGiveFalse)
{
    Assets assets;
    const io::path whole = assets.folder / "scene.kel";
    {
        Scene s;
        buildScene(s, assets.folder);
        ASSERT_TRUE(s.scene->saveScene(whole));
    }
    const std::string bytes = readBytes(whole);
    test::CapturingLogger log;
    // In turn: nothing at all, text without markup, well-formed XML with another root element, and
    // a root element one letter short of the right one.
    const std::string foreign[] = {"", "plain text, no markup", "<?xml version=\"1.0\"?><html><body/></html>",
                                   "<kel_scen></kel_scen>"};
    for (const std::string& content : foreign)
    {
        Scene s;
        EXPECT_FALSE(s.scene->loadScene(assets.folder.write("foreign.kel", content))) << content;
    }
    EXPECT_TRUE(log.saw("Could not load scene file, perhaps the format is unsupported: "));

    // The file has four bytes to a character, so the last cut removes only five characters from
    // the very end. Even then, with all nodes already read, the load has to report failure.
    for (size_t cut : {bytes.size() / 5, bytes.size() / 2, bytes.size() - 20})
    {
        Scene s;
        EXPECT_FALSE(s.scene->loadScene(assets.folder.write("cut.kel", bytes.substr(0, cut)))) << cut;
    }
    // What was read before the cut stays.
    Scene s;
    EXPECT_FALSE(s.scene->loadScene(assets.folder.write("cut.kel", bytes.substr(0, bytes.size() / 2))));
    EXPECT_NE(s.scene->findSceneNodeByName("eye"), nullptr);

    EXPECT_FALSE(s.scene->loadScene(assets.folder / "missing.kel"));
    EXPECT_TRUE(log.saw("Unable to open scene file: "));
    // The cast selects the overload that takes a file; a bare nullptr would not say which one is
    // meant.
    EXPECT_FALSE(s.scene->loadScene(static_cast<io::IReadFile*>(nullptr)));
}

TEST(SceneFiles, SavingToAFullDiskGivesFalse)
{
    // On Linux this device opens normally but fails each write for lack of space, which a missing
    // folder cannot imitate. Systems without it skip the test.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    Assets assets;
    Scene small, large;
    buildScene(small, assets.folder);
    buildScene(large, assets.folder, 40);
    test::CapturingLogger log;
    // With so little text the error may not show until buffered data is flushed at the end, so
    // saving has to check that last step as well as the writes before it.
    EXPECT_FALSE(small.scene->saveScene("/dev/full")) << "a scene smaller than any buffer";
    EXPECT_FALSE(large.scene->saveScene("/dev/full"));
    // Here opening the file already fails, unlike with the device above.
    EXPECT_FALSE(small.scene->saveScene(assets.folder / "no/such/folder/scene.kel"));
    EXPECT_TRUE(log.saw("Unable to open file: "));
}

TEST(SceneFiles, SavingOverNothingGivesFalse)
{
    Scene s;
    s.scene->addSceneNode("test");
    EXPECT_EQ(s.fileSystem->openXMLWriterFromFile(nullptr), nullptr);
    auto nowhere = adopt(io::createXMLWriter(nullptr));
    // There is no file behind this writer, so saving must report failure and not merely run to its
    // end.
    EXPECT_FALSE(s.scene->saveScene(nowhere.get(), ""));
    ISceneNode* debug = s.scene->addSceneNode("test");
    debug->setIsDebugObject(true);
    // Starting from a debug object leaves only the XML header to write, and even that must not
    // count as a success here.
    EXPECT_FALSE(s.scene->saveScene(nowhere.get(), "", nullptr, debug));
}

TEST(SceneFiles, SavingFromANodeOrADebugObject)
{
    Assets assets;
    Scene s;
    buildScene(s, assets.folder);
    const io::path partial = assets.folder / "partial.kel";
    // The saved file still carries the attributes of the scene's root, with the chosen node as the
    // only child. That is why the loaded root is called "courtyard" although saving started at
    // "plinth".
    ASSERT_TRUE(s.scene->saveScene(partial, nullptr, s.scene->findSceneNodeByName("plinth")));
    Scene fresh;
    ASSERT_TRUE(fresh.scene->loadScene(partial));
    EXPECT_STREQ(fresh.scene->getRootSceneNode()->getName(), "courtyard");
    ASSERT_EQ(fresh.scene->getRootSceneNode()->getChildren().size(), 1u);
    EXPECT_STREQ((*fresh.scene->getRootSceneNode()->getChildren().begin())->getName(), "plinth");

    ISceneNode* debug = s.scene->addSceneNode("test");
    debug->setIsDebugObject(true);
    const io::path header = assets.folder / "header.kel";
    ASSERT_TRUE(s.scene->saveScene(header, nullptr, debug));
    // One mark, 21 characters of declaration and one line feed make 23 characters, or 92 bytes.
    EXPECT_EQ(readBytes(header).size(), 4u * 23); // the byte-order mark, "<?xml version="1.0"?>" and a line feed
}

/// Loads an 8-bit scene text into a fresh scene under `root` (null: the scene's root).
struct LoadedText
{
    // Must stay ahead of data, which takes the file system from it.
    Scene s;
    UserData data{s.fileSystem.get()};
    test::TempDirectory folder;
    bool loaded;
    LoadedText(const std::string& text, ISceneNode* (*root)(Scene&) = nullptr)
    {
        // The root function runs on this object's own scene before loading starts, so it can
        // create the node to load under.
        loaded = s.scene->loadScene(folder.write("text.kel", text), &data, root ? root(s) : nullptr);
    }
};

// An element such as <materials/> has no closing tag of its own. A reader that waits for one would
// run on into the nodes that follow, and the count or the last name would then be wrong.
TEST(SceneFiles, EmptyElementsSwallowNothing)
{
    LoadedText t("<?xml version=\"1.0\"?>\n<kel_scene>\n"
                 "<node type=\"test\"><attributes><string name=\"Name\" value=\"a\"/></attributes>"
                 "<materials/><animators/><userData/></node>\n"
                 "<node type=\"test\"/>\n"
                 "<node type=\"test\"><attributes><string name=\"Name\" value=\"c\"/><bool name=\"Visible\" "
                 "value=\"true\"/></attributes></node>\n"
                 "</kel_scene>\n");
    EXPECT_TRUE(t.loaded);
    const ISceneNode::ChildList& top = t.s.scene->getRootSceneNode()->getChildren();
    ASSERT_EQ(top.size(), 3u);
    EXPECT_STREQ(top.back()->getName(), "c");
    EXPECT_TRUE(top.back()->isVisible());
    // Three nodes and the scene's root.
    EXPECT_EQ(t.data.read.size(), 4u);
}

TEST(SceneFiles, LoadingUnderANodeKeepsItVisibleAndTellsItOnce)
{
    // Captures nothing, so it converts to the plain function pointer that LoadedText takes.
    auto underNode = [](Scene& s) { return s.scene->addSceneNode("test"); };
    LoadedText t("<kel_scene><attributes><string name=\"Name\" value=\"imported\"/><int name=\"Id\" value=\"4\"/>"
                 "</attributes><node type=\"test\"/></kel_scene>",
                 underNode);
    EXPECT_TRUE(t.loaded);
    // The node made by underNode, the first child of the scene's root. The attributes of
    // <kel_scene> are applied to it and not to the scene's root.
    ISceneNode* root = *t.s.scene->getRootSceneNode()->getChildren().begin();
    EXPECT_STREQ(root->getName(), "imported");
    EXPECT_EQ(root->getId(), 4);
    // The text says nothing about visibility or scale, so both must keep the values the node had
    // before loading.
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(root->getScale(), core::vector3df(1, 1, 1));
    EXPECT_EQ(root->getChildren().size(), 1u);
    EXPECT_EQ(t.data.read, (std::vector<ISceneNode*>{*root->getChildren().begin(), root}));

    // Under a node, bare nodes are a scene too; without one, they are not.
    LoadedText bare("<node type=\"test\"/>", underNode);
    EXPECT_TRUE(bare.loaded);
    LoadedText rootless("<node type=\"test\"/>");
    EXPECT_FALSE(rootless.loaded);
}

TEST(SceneFiles, AReceiverMayClearTheSceneWhileItIsRead)
{
    // An application's logger that empties the scene when a mesh of the file is missing.
    class Clearing : public test::CapturingLogger
    {
    public:
        explicit Clearing(ISceneManager& scene) : scene_(scene) {}
        void log(std::string_view text, ELogLevel level) override
        {
            // The text is recorded before the scene is cleared, so the test can still ask for it
            // afterwards.
            test::CapturingLogger::log(text, level);
            if (text.find("Could not load mesh") != std::string_view::npos)
                scene_.clear();
        }
        using test::CapturingLogger::log;

    private:
        ISceneManager& scene_;
    };
    // Each of these kinds asks for its mesh while its attributes are being read, so the node is
    // removed from the scene in the middle of its own loading. The materials, animators and child
    // that follow in the text must still be passed over correctly.
    for (const char* type : {"animatedMesh", "mesh", "octree", "waterSurface"})
    {
        SCOPED_TRACE(type);
        NullScene s;
        test::TempDirectory folder;
        const io::path file = folder.write(
            "clear.kel", std::string("<kel_scene><node type=\"") + type +
                             "\"><attributes><string name=\"Name\" value=\"a\"/>"
                             "<string name=\"Mesh\" value=\"missing.obj\"/><bool name=\"Visible\" value=\"true\"/>"
                             "</attributes><materials><attributes/></materials><animators><attributes>"
                             "<string name=\"Type\" value=\"rotation\"/></attributes></animators>"
                             "<node type=\"empty\"/></node><node type=\"empty\"/></kel_scene>");
        // Declared after the scene and so destroyed before it, which keeps its reference to the
        // scene valid.
        const Clearing logger(*s.scene);
        EXPECT_TRUE(s.scene->loadScene(file));
        EXPECT_TRUE(logger.saw("Could not load mesh"));
        // The node that was read when the scene was cleared went with it; what came after stands.
        EXPECT_EQ(s.scene->getRootSceneNode()->getChildren().size(), 1u);
    }
}

TEST(SceneFiles, AUserDataCallbackMayChangeTheSceneWhileItIsWritten)
{
    // The callback changes the scene when it is asked about one node: entries removed before their turn are not
    // written.
    class Changing : public ISceneUserDataCallback
    {
    public:
        void nodeRead(ISceneNode*) override {}
        void readUserData(ISceneNode*, io::IAttributes*) override {}
        io::IAttributes* createUserData(ISceneNode* node) override
        {
            if (node->getId() == actor)
                if (auto act = std::exchange(action, nullptr))
                    act();
            return nullptr;
        }
        s32 actor = 0;
        std::function<void()> action;
    };
    struct Case
    {
        const char* what;
        s32 actor;
        std::function<void(ISceneManager&)> act;
        // How many nodes and animators the written text should contain.
        size_t nodes, animators;
    };
    // The full scene has nodes 1, 2 and 3 with children 11, 21 and 31, and two animators on each
    // of the first three: 6 nodes and 6 animators. A node already being written is finished even
    // when removed. Removing node 2 early takes 21 and two animators along, leaving 4 and 4.
    // Clearing at node 1 leaves 1, 11 and two animators, so 2 and 2.
    const Case cases[] = {
        {"removes itself", 1, [](ISceneManager& s) { s.findSceneNodeById(1)->remove(); }, 6, 6},
        {"removes the next", 1, [](ISceneManager& s) { s.findSceneNodeById(2)->remove(); }, 4, 4},
        {"removes a later node's animators", 11, [](ISceneManager& s) { s.findSceneNodeById(2)->removeAnimators(); }, 6,
         4},
        {"clears the scene", 1, [](ISceneManager& s) { s.clear(); }, 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NullScene s;
        for (s32 id = 1; id <= 3; ++id)
        {
            ISceneNode* node = s.scene->addEmptySceneNode(nullptr, id);
            s.scene->addEmptySceneNode(node, id * 10 + 1);
            // adopt drops the creating reference once the node has taken its own, so removing the
            // animators or the node during the save can really destroy them.
            node->addAnimator(adopt(s.scene->createRotationAnimator(core::vector3df(0, 1, 0))).get());
            node->addAnimator(adopt(s.scene->createDeletionAnimator(1000)).get());
        }
        Changing callback;
        callback.actor = c.actor;
        callback.action = [&] { c.act(*s.scene); };
        test::BufferWriteFile file("changed.kel");
        EXPECT_TRUE(s.scene->saveScene(&file, &callback));
        const std::wstring text = wideText(std::string(file.bytes.begin(), file.bytes.end()));
        auto count = [&text](const std::wstring& part)
        {
            size_t found = 0;
            for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
                ++found;
            return found;
        };
        EXPECT_EQ(count(L"<node type=\"empty\""), c.nodes);
        // Animators are counted by their "Type" attribute, one for each animator.
        EXPECT_EQ(count(L"name=\"Type\""), c.animators);
    }
}

TEST(SceneFiles, UnknownKindsAndNamesAreSkipped)
{
    test::CapturingLogger log;
    // The scene contains an enum value that does not exist, an unknown element and a node of
    // unknown type with a known one inside. The reader has to get past each of them and still take
    // in what follows.
    LoadedText t("<kel_scene><attributes><enum name=\"FogType\" value=\"FogFog\"/><float name=\"FogEnd\" "
                 "value=\"321\"/></attributes><gadget/>"
                 "<node type=\"nothing\"><node type=\"test\"/></node><node type=\"test\"/></kel_scene>");
    EXPECT_TRUE(t.loaded);
    // The child of the unknown node is dropped along with it, so only the last node arrives.
    EXPECT_EQ(t.s.scene->getRootSceneNode()->getChildren().size(), 1u);
    // The unknown fog name leaves the type linear, while the fog end from the same block is still
    // applied.
    EXPECT_EQ(t.s.driver->fogType, video::FOG_LINEAR);
    EXPECT_EQ(t.s.driver->fogEnd, 321.0f);
    EXPECT_TRUE(log.has("Could not create scene node of unknown type: nothing"));
    EXPECT_TRUE(log.has("Found unknown element in keldrith scene file: gadget"));
    EXPECT_FALSE(t.s.scene->getParameters()->getBool("COLLADA_CreateSceneInstances"));
}

TEST(SceneFiles, EveryLoaderSeesTheFileFromItsStart)
{
    Scene s;
    // Claims any file, moves the read position both when asked and when loading, and then fails.
    // The file must be rewound after each of these, or the next loader would start in the middle
    // of the text.
    struct Peeking : ISceneLoader
    {
        bool isLoadableExtension(const io::path&) const override { return true; }
        bool isLoadableFile(io::IReadFile* file) const override
        {
            u8 buffer[16];
            file->read(buffer, sizeof buffer);
            return true;
        }
        bool loadScene(io::IReadFile* file, ISceneUserDataCallback*, ISceneNode*) override
        {
            u8 buffer[8];
            file->read(buffer, sizeof buffer);
            return false;
        }
    };
    s.scene->addSceneLoader(makeRef<Peeking>().get());
    test::TempDirectory folder;
    EXPECT_TRUE(s.scene->loadScene(folder.write("s.kel", "<kel_scene><node type=\"test\"/></kel_scene>")));
    EXPECT_EQ(s.scene->getRootSceneNode()->getChildren().size(), 1u);

    ISceneLoader* xml = s.scene->getSceneLoader(0);
    // The extension is compared without regard to case, and a name that ends in a bare dot is
    // accepted as well. Below, "kel" is refused because it has no dot.
    for (const c8* name : {"a.kel", "a.KEL", "a.Kel", "a."})
        EXPECT_TRUE(xml->isLoadableExtension(name)) << name;
    for (const c8* name : {"kel", "a.kelx", "a.xml"})
        EXPECT_FALSE(xml->isLoadableExtension(name)) << name;
}

TEST(SceneFiles, DeepNestingIsCut)
{
    std::string text = "<kel_scene>";
    // Far more levels than the loader keeps. The text itself is well-formed, so loading still
    // succeeds and only the tree comes out shallower.
    for (u32 i = 0; i < 5000; ++i)
        text += "<node type=\"test\">";
    for (u32 i = 0; i < 5000; ++i)
        text += "</node>";
    text += "</kel_scene>";
    LoadedText t(text);
    EXPECT_TRUE(t.loaded);
    u32 depth = 0;
    // Follows the first child downwards and counts the levels below the root.
    for (const ISceneNode* node = t.s.scene->getRootSceneNode(); !node->getChildren().empty();
         node = *node->getChildren().begin())
        ++depth;
    // The bounds are loose on purpose of the check: some real depth must survive and some must be
    // cut, without fixing the exact limit.
    EXPECT_GT(depth, 100u);
    EXPECT_LT(depth, 5000u);
}

} // namespace
} // namespace kel::scene

// Saving and loading scenes, and the scene's own attributes.

#include "core/LoadBoundary.h"
#include "core/Utf8.h"
#include "kel/core/Logging.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"
#include "kel/io/IXMLWriter.h"
#include "kel/io/SAttributeReadWriteOptions.h"
#include "kel/scene/ISceneUserDataCallback.h"
#include "scene/CSceneManager.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace kel::scene
{

namespace
{

// The position of a name is the value of its EFogType: saving looks the name up by value, and
// loading casts the index back, so "FogLinear" is read as 1. The order has to follow the
// enumeration, and the names are stored in saved scenes, so renaming one makes existing files fall
// back to the driver's type. The null ends the list and must stay last.
const c8* const FogTypeNames[] = {"FogExp", "FogLinear", "FogExp2", nullptr};

/// One scene being written.
class SceneWriter
{
public:
    // The manager needs a file system, since it is used here without a test; saveScene checks for
    // it before building a writer.
    SceneWriter(ISceneManager& manager, io::IXMLWriter& writer, const io::path& directory,
                ISceneUserDataCallback* callback)
        : manager_(manager),
          writer_(writer),
          callback_(callback),
          directory_(directory),
          attributes_(adopt(manager.getFileSystem()->createAttributes(manager.getVideoDriver())))
    {
        // File names in the attributes are written relative to the scene's folder, so that a scene
        // can be moved together with its files.
        options_.Flags = io::ATTRIBUTE_READ_WRITE_RELATIVE_FILE_NAMES;
        options_.Filename = directory_.chars();
    }

    /// The "kel_scene" element: the scene's attributes, the root's animators and user data, then `start` (the
    /// whole scene when it is the root). False when a write failed.
    bool writeScene(ISceneNode* given)
    {
        // Held because the callback may take the node out of the scene while the root's content is
        // written. It is still written afterwards, since writeNode does not look at its parent.
        const RefPtr<ISceneNode> start = given;
        writer_.writeElement(L"kel_scene");
        writer_.writeLineBreak();
        ISceneNode* root = manager_.getRootSceneNode();
        writeContent(root);
        // The root gets no "node" element of its own: its content has just been written directly
        // into the scene element, and writing it as a node would repeat it.
        if (start == root)
            writeChildren(root);
        else
            writeNode(start.get());
        writer_.writeClosingTag(L"kel_scene");
        writer_.writeLineBreak();
        writer_.writeLineBreak();
        // Two sources of failure are joined: ok_ collects the results of the attribute blocks, and
        // the writer itself knows about failed tags and line breaks, whose calls are not checked
        // one by one.
        return ok_ && !writer_.hasWriteFailed();
    }

private:
    void writeNode(ISceneNode* node)
    {
        const c8* typeName = manager_.getSceneNodeTypeName(node->getType());
        const core::stringw type = core::fromUtf8(typeName);
        writer_.writeElement(L"node", false, L"type", type.chars());
        writer_.writeLineBreak();
        writeContent(node);
        // The children come after the node's own content because they reuse the same attribute
        // set. The recursion goes as deep as the scene graph.
        writeChildren(node);
        writer_.writeClosingTag(L"node");
        writer_.writeLineBreak();
        writer_.writeLineBreak();
    }

    // The user data callback, and the nodes and animators asked to serialize, may change the scene while it is
    // written: each list is walked as it was when its turn came, held, and an entry that has left it before it is
    // reached is not written.
    void writeChildren(ISceneNode* node)
    {
        // A debug object is left out together with everything below it, since the walk goes down
        // through writeNode alone. A child moved to another parent meanwhile fails the parent test
        // here.
        const std::vector<RefPtr<ISceneNode>> children(node->getChildren().begin(), node->getChildren().end());
        for (const RefPtr<ISceneNode>& child : children)
            if (child->getParent() == node && !child->isDebugObject())
                writeNode(child.get());
    }

    // The write stands before ok_ so that it runs even after an earlier failure; the other way
    // round, the first failed block would silently skip the rest. Once false, ok_ stays false.
    void writeBlock(io::IAttributes& block) { ok_ = block.write(&writer_) && ok_; }

    /// The attributes, materials, animators and user data of `subject`.
    void writeContent(ISceneNode* subject)
    {
        // The set still holds what the previous node or animator put into it.
        attributes_->clear();
        subject->serializeAttributes(attributes_.get(), &options_);
        if (attributes_->getAttributeCount() > 0)
        {
            writeBlock(*attributes_);
            writer_.writeLineBreak();
        }

        video::IVideoDriver* driver = manager_.getVideoDriver();
        // The driver turns materials into attributes, so without one the element is left out
        // altogether.
        if (driver && subject->getMaterialCount() > 0)
        {
            writer_.writeElement(L"materials");
            writer_.writeLineBreak();
            for (u32 i = 0; i < subject->getMaterialCount(); ++i)
                if (auto material = adopt(driver->materialToAttributes(subject->getMaterial(i), &options_)))
                    writeBlock(*material);
            writer_.writeClosingTag(L"materials");
            writer_.writeLineBreak();
        }

        if (!subject->getAnimators().empty())
        {
            writer_.writeElement(L"animators");
            writer_.writeLineBreak();
            const ISceneNode::AnimatorList& list = subject->getAnimators();
            const std::vector<RefPtr<ISceneNodeAnimator>> animators(list.begin(), list.end());
            for (const RefPtr<ISceneNodeAnimator>& animator : animators)
            {
                // The live list is searched for the held entry. With animators A, B and C, where
                // serializing A removes B, A and C are written. One added during the walk is not
                // in the copy and is left out.
                if (std::find(list.begin(), list.end(), animator) == list.end())
                    continue;
                attributes_->clear();
                const c8* typeName = manager_.getAnimatorTypeName(animator->getType());
                // The type goes in before the animator adds its own values. A type without a known
                // name is stored with an empty string, so that no null reaches addString.
                attributes_->addString("Type", typeName ? typeName : "");
                animator->serializeAttributes(attributes_.get());
                writeBlock(*attributes_);
            }
            writer_.writeClosingTag(L"animators");
            writer_.writeLineBreak();
        }

        // The callback gives up its reference to the attributes it returns, and they are released
        // after writing. Null means that the node has no user data and gets no element.
        if (callback_)
            if (auto userData = adopt(callback_->createUserData(subject)))
            {
                writer_.writeLineBreak();
                writer_.writeElement(L"userData");
                writer_.writeLineBreak();
                writeBlock(*userData);
                writer_.writeClosingTag(L"userData");
                writer_.writeLineBreak();
                writer_.writeLineBreak();
            }
    }

    ISceneManager& manager_;
    io::IXMLWriter& writer_;
    ISceneUserDataCallback* callback_;
    // Must not change after construction, because the options are given its characters.
    const io::path directory_;
    io::SAttributeReadWriteOptions options_;
    // One set shared by nodes and animators: whoever fills it clears it first and writes it out
    // before the next one starts.
    RefPtr<io::IAttributes> attributes_;
    bool ok_ = true;
};

} // namespace

// The three overloads form a chain: this one opens the file, the next makes an XML writer and
// finds the folder, and the last writes the scene. Each can be called directly, so each holds the
// manager and checks its own arguments.
bool CSceneManager::saveScene(const io::path& fileName, ISceneUserDataCallback* userDataCallback, ISceneNode* node)
{
    const RefPtr<ISceneManager> self(this);
    auto file = adopt(FileSystem ? FileSystem->openWriteFile(fileName, false) : nullptr);
    if (!file)
    {
        Logging::log("Unable to open file", fileName, LOG_ERROR);
        return false;
    }
    return saveScene(file.get(), userDataCallback, node);
}

bool CSceneManager::saveScene(io::IWriteFile* file, ISceneUserDataCallback* userDataCallback, ISceneNode* node)
{
    const RefPtr<ISceneManager> self(this);
    if (!file || !FileSystem)
        return false;
    auto writer = adopt(FileSystem->openXMLWriterFromFile(file));
    if (!writer)
    {
        Logging::log("Unable to create XML writer", file->getFileName(), LOG_ERROR);
        return false;
    }
    // The path is made absolute first so that a bare name has a folder too: "a.xml" with /data as
    // working directory gives the folder /data.
    const io::path directory = FileSystem->getDirectoryPart(FileSystem->getAbsolutePath(file->getFileName()));
    return saveScene(writer.get(), directory, userDataCallback, node);
}

bool CSceneManager::saveScene(io::IXMLWriter* writer, const io::path& directory,
                              ISceneUserDataCallback* userDataCallback, ISceneNode* node)
{
    const RefPtr<ISceneManager> self(this);
    if (!writer || !FileSystem)
        return false;
    // No node means the whole scene, as the manager is itself the root node.
    ISceneNode* start = node ? node : this;
    writer->writeXMLHeader();
    // Debug objects are not saved, even when asked for directly: the file then holds the XML
    // header alone, and that counts as success.
    if (start->isDebugObject())
        return !writer->hasWriteFailed();
    return SceneWriter(*this, *writer, directory, userDataCallback).writeScene(start);
}

bool CSceneManager::loadScene(const io::path& fileName, ISceneUserDataCallback* userDataCallback, ISceneNode* rootNode)
{
    const RefPtr<ISceneManager> self(this);
    return core::guardLoad(fileName,
                           [&]
                           {
                               auto file = adopt(FileSystem ? FileSystem->openFile(fileName) : nullptr);
                               if (!file)
                               {
                                   Logging::log("Unable to open scene file", fileName, LOG_ERROR);
                                   return false;
                               }
                               return loadScene(file.get(), userDataCallback, rootNode);
                           });
}

bool CSceneManager::loadScene(io::IReadFile* file, ISceneUserDataCallback* userDataCallback, ISceneNode* rootNode)
{
    const RefPtr<ISceneManager> self(this);
    if (!file)
    {
        Logging::log("Unable to open scene file", LOG_ERROR);
        return false;
    }
    // Nodes land under the given root or the scene's.
    return core::guardLoadUnder(file->getFileName(), rootNode ? *rootNode : *this,
                                [&]
                                {
                                    // A load that runs out leaves the camera that was active before it (the
                                    // cameras that it made go with its nodes) and the scene's own settings.
                                    const RefPtr<ICameraSceneNode> camera = ActiveCamera;
                                    // With the manager as root, a load may overwrite its own
                                    // settings, so they have to be restorable. Under another node
                                    // just the active camera is put back.
                                    const bool ownRoot = !rootNode || rootNode == this;
                                    // ownSettings gives references to the members; this copies
                                    // their values before a loader can change them.
                                    auto settings =
                                        std::apply([](auto&... field) { return std::tuple(field...); }, ownSettings());
                                    // The elements stand in the order of getFog's parameters,
                                    // because std::apply passes them as its output arguments.
                                    // Without a driver they are not used.
                                    std::tuple<video::SColor, video::EFogType, f32, f32, f32, bool, bool> fog;
                                    if (Driver)
                                        std::apply([&](auto&... part) { Driver->getFog(part...); }, fog);
                                    // Putting them back allocates nothing: the name is moved.
                                    const core::UndoOnUnwind restore(
                                        [&]
                                        {
                                            ActiveCamera = camera;
                                            if (!ownRoot)
                                                return;
                                            ownSettings() = std::move(settings);
                                            // The absolute transformation is computed from other
                                            // members, so it is renewed after they are back.
                                            updateAbsoluteTransformation();
                                            if (Driver)
                                                std::apply([&](auto... part) { Driver->setFog(part...); }, fog);
                                        });
                                    return loadSceneWithLoaders(file, userDataCallback, rootNode);
                                });
}

bool CSceneManager::loadSceneWithLoaders(io::IReadFile* file, ISceneUserDataCallback* userDataCallback,
                                         ISceneNode* rootNode)
{
    // Every loader sees the file from where it was handed in, whatever the ones before read of it.
    const s32 start = file->getPos();
    // A loader ends the search when it both accepts and loads the file. If it accepts but then
    // fails, the next one is tried.
    const ISceneLoader* loaded = SceneLoaders.findNewest(
        [&](ISceneLoader* loader)
        {
            file->seek(start);
            const bool accepts = loader->isLoadableFile(file);
            // The check may have read from the file, so it is rewound before loading. The start
            // need not be 0: a file handed in at position 128 is read from 128 by each loader.
            file->seek(start);
            return accepts && loader->loadScene(file, userDataCallback, rootNode);
        });
    if (loaded)
        return true;
    Logging::log("Could not load scene file, perhaps the format is unsupported: ", file->getFileName(), LOG_ERROR);
    return false;
}

void CSceneManager::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addString("Name", Name.chars());
    out->addInt("Id", Id);
    out->addColorf("AmbientLight", AmbientLight);
    // Fog belongs to the driver, so without one just the name, id and ambient light are stored.
    if (!Driver)
        return;
    video::SColor color;
    video::EFogType type;
    f32 start, end, density;
    bool pixel, range;
    Driver->getFog(color, type, start, end, density, pixel, range);
    out->addEnumValue("FogType", type, FogTypeNames);
    // The colour's channels run from 0 to 255 and are stored as fractions: 51 becomes 0.2 and 255
    // becomes 1.0.
    out->addColorf("FogColor", video::SColorf(f32(color.getRed()) / 255.0f, f32(color.getGreen()) / 255.0f,
                                              f32(color.getBlue()) / 255.0f, f32(color.getAlpha()) / 255.0f));
    out->addFloat("FogStart", start);
    out->addFloat("FogEnd", end);
    out->addFloat("FogDensity", density);
    out->addBool("FogPixel", pixel);
    out->addBool("FogRange", range);
}

void CSceneManager::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    Name = in->getString("Name");
    Id = in->getInt("Id");
    AmbientLight = in->getColorf("AmbientLight");
    // FogType stands for the whole fog group. A scene saved without a driver lacks it, and the
    // present fog is then kept.
    if (Driver && in->hasAttribute("FogType"))
    {
        video::SColor color;
        video::EFogType type;
        f32 start, end, density;
        bool pixel, range;
        // Read for the type alone, as the fallback below; the other values are replaced by those
        // from the attributes.
        Driver->getFog(color, type, start, end, density, pixel, range);
        // An unknown fog name keeps the driver's type.
        const s32 named = in->getEnumIndex("FogType", FogTypeNames);
        if (named >= 0)
            type = video::EFogType(named);
        Driver->setFog(in->getColorf("FogColor").toSColor(), type, in->getFloat("FogStart"), in->getFloat("FogEnd"),
                       in->getFloat("FogDensity"), in->getBool("FogPixel"), in->getBool("FogRange"));
    }
    // None of these are among the saved attributes, so they are reset: the root sits at the
    // origin, unrotated and unscaled, and is visible.
    RelativePosition = core::vector3df(0, 0, 0);
    RelativeRotation = core::vector3df(0, 0, 0);
    RelativeScale = core::vector3df(1, 1, 1);
    AutomaticCulling = CULLING_BOX;
    DebugDataVisible = DEBUG_OFF;
    Visible = true;
    IsDebugObject = false;
    // Has to follow the resets above, since it works from the relative values.
    updateAbsoluteTransformation();
}

} // namespace kel::scene

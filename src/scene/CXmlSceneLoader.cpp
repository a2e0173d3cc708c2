#include "scene/CXmlSceneLoader.h"

#include "core/LoadBoundary.h"
#include "core/Utf8.h"
#include "io/RelativeFileNames.h"
#include "kel/core/Logging.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IXMLReader.h"
#include "kel/io/SAttributeReadWriteOptions.h"
#include "kel/io/matchFileExtension.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ISceneNode.h"
#include "kel/scene/ISceneNodeAnimator.h"
#include "kel/scene/ISceneUserDataCallback.h"
#include "kel/video/IVideoDriver.h"

#include <string_view>

namespace kel::scene
{

namespace
{

constexpr std::wstring_view SceneElement = L"kel_scene";
constexpr std::wstring_view NodeElement = L"node";
constexpr const wchar* TypeAttribute = L"type";
constexpr std::wstring_view AttributesElement = L"attributes";
constexpr std::wstring_view MaterialsElement = L"materials";
constexpr std::wstring_view AnimatorsElement = L"animators";
constexpr std::wstring_view UserDataElement = L"userData";

/// Deeper scene and node elements are skipped: every walk over the tree recurses once a level.
constexpr u32 MaxNesting = 256;

/// One scene file being read into a scene manager.
class SceneReader
{
public:
    SceneReader(ISceneManager& manager, io::IFileSystem& fileSystem, io::IXMLReader& reader,
                ISceneUserDataCallback* callback, const io::path& directory)
        : manager_(manager),
          fileSystem_(fileSystem),
          reader_(reader),
          callback_(callback),
          directory_(directory)
    {
        options_.Flags = io::ATTRIBUTE_READ_WRITE_RELATIVE_FILE_NAMES;
        options_.Filename = directory_.chars();
    }

    /// True when a scene was found (or, under a given root, at least one node) and the file did not end
    /// inside one of its elements.
    bool read(ISceneNode* root)
    {
        while (reader_.read())
            visit(root, Element::Document);
        return (sawScene_ || (root && sawNode_)) && !truncated_;
    }

private:
    enum class Element
    {
        Document,
        Scene,
        Node,
    };

    bool at(std::wstring_view name) const { return name == reader_.getNodeName(); }
    bool atStart() const { return reader_.getNodeType() == io::XML_NODE_ELEMENT; }
    bool atEnd() const { return reader_.getNodeType() == io::XML_NODE_ELEMENT_END; }
    bool atSceneOrNodeEnd() const { return atEnd() && (at(NodeElement) || at(SceneElement)); }

    /// Handles the XML node the reader stands on, inside an element of kind `within` whose node is `parent`.
    void visit(ISceneNode* parent, Element within)
    {
        if (!atStart())
            return;
        if (at(AttributesElement))
            readAttributes(parent, within);
        else if (at(MaterialsElement))
            readMaterials(parent);
        else if (at(AnimatorsElement))
            readAnimators(parent);
        else if (at(UserDataElement))
            readUserData(parent);
        else if (at(NodeElement))
            readNode(parent);
        else if (at(SceneElement))
            readScene(parent);
        else
            Logging::log("Found unknown element in keldrith scene file", core::nameToUtf8(reader_.getNodeName()),
                         LOG_INFORMATION);
    }

    /// Reads the content of the scene or node element the reader stands on, up to the end of a scene or node
    /// element. The input ending first leaves the element open.
    void readContent(ISceneNode* parent, Element element)
    {
        if (reader_.isEmptyElement())
            return;
        if (nesting_ >= MaxNesting)
        {
            Logging::log("Scene file nests too deeply; the deeper nodes are skipped", LOG_WARNING);
            skipElement();
            return;
        }
        ++nesting_;
        bool closed = false;
        while (!closed && reader_.read())
        {
            if (atSceneOrNodeEnd())
                closed = true;
            else
                visit(parent, element);
        }
        --nesting_;
        if (!closed)
            truncated_ = true;
    }

    /// Reads past the end of the element the reader stands on.
    void skipElement()
    {
        u32 open = 1;
        while (open > 0 && reader_.read())
        {
            if (atStart() && !reader_.isEmptyElement())
                ++open;
            else if (atEnd())
                --open;
        }
        if (open > 0)
            truncated_ = true;
    }

    void readScene(ISceneNode* given)
    {
        sawScene_ = true;
        // Held, as is every node read: what the reader calls (a log receiver, a user data callback) may clear
        // the scene meanwhile, and the reader goes on with the nodes it has, outside the scene then.
        const RefPtr<ISceneNode> parent = given ? given : manager_.getRootSceneNode();
        readContent(parent.get(), Element::Scene);
        if (callback_)
            callback_->nodeRead(parent);
    }

    void readNode(ISceneNode* parent)
    {
        sawNode_ = true;
        RefPtr<ISceneNode> node;
        if (parent)
        {
            const core::stringc type = core::nameToUtf8(reader_.getAttributeValueOrEmpty(TypeAttribute));
            node = manager_.addSceneNode(type.chars(), parent);
            if (!node)
                Logging::log("Could not create scene node of unknown type", type, LOG_INFORMATION);
        }
        readContent(node.get(), Element::Node);
        if (node && callback_)
            callback_->nodeRead(node);
    }

    /// The attribute block the reader stands on. Texture names are looked up under the scene file's
    /// directory first, as they were written relative to it.
    RefPtr<io::IAttributes> readBlock()
    {
        auto block = adopt(fileSystem_.createAttributes(nullptr));
        block->read(&reader_, true);
        video::IVideoDriver* driver = manager_.getVideoDriver();
        for (u32 i = 0; i < block->getAttributeCount(); ++i)
        {
            if (block->getAttributeType(s32(i)) != io::ATTRIBUTE_TEXTURE)
                continue;
            const io::path name = block->getStringByIndex(s32(i));
            if (name.empty() || name == "0" || !driver)
                continue;
            video::ITexture* texture = driver->getTexture(io::fileNameForReading(fileSystem_, name, directory_));
            block->setTextureByIndex(s32(i), texture, name);
        }
        return block;
    }

    void readAttributes(ISceneNode* parent, Element within)
    {
        auto block = readBlock();
        if (!parent)
            return;
        if (within == Element::Scene && parent != manager_.getRootSceneNode())
        {
            // The scene's block has no transformation or visibility: an ordinary node under which the scene
            // is loaded takes only its name and id.
            if (block->hasAttribute("Name"))
                parent->setName(block->getString("Name"));
            if (block->hasAttribute("Id"))
                parent->setId(block->getInt("Id"));
            return;
        }
        parent->deserializeAttributes(block.get(), &options_);
    }

    /// Reads the elements up to the end of the element `name`, handing each attribute block to `take`.
    template <class Take>
    void readBlocks(std::wstring_view name, Take take)
    {
        if (reader_.isEmptyElement())
            return;
        while (reader_.read())
        {
            if (atEnd() && at(name))
                return;
            if (atStart() && at(AttributesElement))
                take(readBlock());
        }
        truncated_ = true;
    }

    void readMaterials(ISceneNode* node)
    {
        u32 index = 0;
        video::IVideoDriver* driver = manager_.getVideoDriver();
        readBlocks(MaterialsElement,
                   [&](const RefPtr<io::IAttributes>& block)
                   {
                       if (node && driver && index < node->getMaterialCount())
                           driver->materialFromAttributes(node->getMaterial(index), block.get());
                       ++index;
                   });
    }

    void readAnimators(ISceneNode* node)
    {
        readBlocks(AnimatorsElement,
                   [&](const RefPtr<io::IAttributes>& block)
                   {
                       if (!node)
                           return;
                       const core::stringc type = block->getString("Type");
                       if (auto animator = adopt(manager_.createSceneNodeAnimator(type.chars(), node)))
                           animator->deserializeAttributes(block.get());
                   });
    }

    void readUserData(ISceneNode* node)
    {
        readBlocks(UserDataElement,
                   [&](const RefPtr<io::IAttributes>& block)
                   {
                       if (node && callback_)
                           callback_->readUserData(node, block.get());
                   });
    }

    ISceneManager& manager_;
    io::IFileSystem& fileSystem_;
    io::IXMLReader& reader_;
    ISceneUserDataCallback* callback_;
    const io::path directory_;
    io::SAttributeReadWriteOptions options_;
    u32 nesting_ = 0;
    bool sawScene_ = false;
    bool sawNode_ = false;
    bool truncated_ = false;
};

} // namespace

bool CXmlSceneLoader::isLoadableExtension(const io::path& fileName) const
{
    return io::matchFileExtension(fileName, "kel");
}

bool CXmlSceneLoader::isLoadableFile(io::IReadFile*) const { return true; }

bool CXmlSceneLoader::loadScene(io::IReadFile* file, ISceneUserDataCallback* userDataCallback, ISceneNode* rootNode)
{
    if (!file)
    {
        Logging::log("Unable to open scene file", LOG_ERROR);
        return false;
    }
    if (!Manager)
    {
        Logging::log("Unable to load scene: its scene manager is gone", file->getFileName(), LOG_ERROR);
        return false;
    }
    auto reader = adopt(FileSystem ? FileSystem->openXMLReaderFromFile(file) : nullptr);
    if (!reader)
    {
        Logging::log("Scene is not a valid XML file", file->getFileName(), LOG_ERROR);
        return false;
    }

    // Meshes of the scene's nodes are loaded as meshes, not as scenes of their own.
    io::IAttributes* parameters = Manager->getParameters();
    const bool createInstances = parameters->getBool("COLLADA_CreateSceneInstances");
    parameters->setBool("COLLADA_CreateSceneInstances", false);
    // The parameter exists now, so that setting it back allocates nothing.
    const core::UndoOnUnwind restore([&] { parameters->setBool("COLLADA_CreateSceneInstances", createInstances); });

    SceneReader scene(*Manager, *FileSystem, *reader, userDataCallback,
                      FileSystem->getDirectoryPart(file->getFileName()));
    const bool loaded = scene.read(rootNode);

    parameters->setBool("COLLADA_CreateSceneInstances", createInstances);
    return loaded;
}

} // namespace kel::scene

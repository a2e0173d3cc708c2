// The environment's GUI files: saving and loading element trees as "kel_gui" XML.

#include "CGUIEnvironment.h"
#include "core/LoadBoundary.h"
#include "core/Utf8.h"
#include "kel/core/Logging.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"
#include "kel/io/IXMLReader.h"
#include "kel/io/IXMLWriter.h"

#include <string_view>

namespace kel::gui
{

namespace
{

// Elements nested deeper than this end the load: reading recurses once per level.
constexpr u32 MaxNesting = 256;

// A node without a name matches nothing. The null check comes first because comparing a
// wstring_view with a null pointer is undefined.
bool isNamed(const io::IXMLReader& reader, std::wstring_view name)
{
    const wchar* nodeName = reader.getNodeName();
    return nodeName && name == nodeName;
}

bool isLevel(const io::IXMLReader& reader) { return isNamed(reader, L"element") || isNamed(reader, L"kel_gui"); }

} // namespace

bool CGUIEnvironment::saveGUI(const io::path& fileName, IGUIElement* start)
{
    // Keeps the environment alive until the call returns, even if code called from here drops the
    // last other reference to it.
    const RefPtr<IGUIElement> self(this);
    if (!fileSystem_)
        return false;
    auto file = adopt(fileSystem_->openWriteFile(fileName, false));
    if (!file)
        return false;
    return saveGUI(file.get(), start);
}

// A null `start` saves the whole environment. Success is the writer's own verdict at the end, so a
// write that failed halfway through the tree still turns the result false.
bool CGUIEnvironment::saveGUI(io::IWriteFile* file, IGUIElement* start)
{
    const RefPtr<IGUIElement> self(this);
    if (!file || !fileSystem_)
        return false;
    auto writer = adopt(fileSystem_->openXMLWriterFromFile(file));
    if (!writer)
        return false;
    writer->writeXMLHeader();
    writeGUIElement(writer.get(), start ? start : this);
    return !writer->hasWriteFailed();
}

// Writes one level and recurses into its children. An element that serializes no attributes gets
// no tag, yet its children are still written and so move up to the nearest level that has one. An
// environment without a skin is such a case: its children then stand at the top of the file, where
// readGUIFile() accepts them as well.
void CGUIEnvironment::writeGUIElement(io::IXMLWriter* writer, IGUIElement* element)
{
    if (!writer || !element || !fileSystem_)
        return;
    auto attributes = adopt(fileSystem_->createAttributes());
    element->serializeAttributes(attributes.get());
    const bool written = attributes->getAttributeCount() > 0;
    const wchar* name = element == this ? L"kel_gui" : L"element";
    if (written)
    {
        // Only "element" tags carry a type, from which loading chooses what to create. "kel_gui"
        // stands for the environment itself, which is never created from a file.
        if (element == this)
            writer->writeElement(name);
        else
            writer->writeElement(name, false, L"type", core::fromUtf8(element->getTypeName()).chars());
        writer->writeLineBreak();
        writer->writeLineBreak();
        attributes->write(writer);
        writer->writeLineBreak();
    }
    // A sub-element is left out together with everything below it, since the recursion does not
    // enter it.
    for (const auto& child : element->getChildren())
        if (!child->isSubElement())
            writeGUIElement(writer, child.get());
    if (written)
    {
        writer->writeClosingTag(name);
        writer->writeLineBreak();
        writer->writeLineBreak();
    }
}

bool CGUIEnvironment::loadGUI(const io::path& fileName, IGUIElement* parent)
{
    const RefPtr<IGUIElement> self(this);
    return core::guardLoad(fileName,
                           [&]
                           {
                               // Without a file system the file stays null and takes the same path
                               // as one that cannot be opened.
                               auto file = fileSystem_ ? adopt(fileSystem_->openFile(fileName)) : nullptr;
                               if (!file)
                               {
                                   Logging::log("Unable to open gui file", fileName, LOG_ERROR);
                                   return false;
                               }
                               return loadGUI(file.get(), parent);
                           });
}

bool CGUIEnvironment::loadGUI(io::IReadFile* file, IGUIElement* parent)
{
    const RefPtr<IGUIElement> self(this);
    if (!file)
    {
        Logging::log("Unable to open GUI file", LOG_ERROR);
        return false;
    }
    // Elements land under the parent, or at the top level.
    return core::guardLoadUnder(file->getFileName(), parent ? *parent : *this,
                                [&]
                                {
                                    const auto focus = keepFocusOnUnwind();
                                    return keepingWorkingDirectory([&] { return readGUIFile(file, parent); });
                                });
}

// Hands each top-level node to readGUIElement(), which consumes the whole level it opens, so this
// loop sees only what lies between levels.
bool CGUIEnvironment::readGUIFile(io::IReadFile* file, IGUIElement* parent)
{
    auto reader = fileSystem_ ? adopt(fileSystem_->openXMLReaderFromFile(file)) : nullptr;
    if (!reader)
    {
        Logging::log("GUI is not a valid XML file", file->getFileName(), LOG_ERROR);
        return false;
    }
    // An empty file or arbitrary bytes hold neither an XML declaration nor a GUI level.
    bool recognised = false;
    // Both are members shared by the whole recursion. A flag left over from an earlier load would
    // end this one before its first element.
    readDepth_ = 0;
    readTooDeep_ = false;
    while (reader->read() && !readTooDeep_)
    {
        const io::EXMLNodeType type = reader->getNodeType();
        // The XML declaration arrives as an unknown node, so a file with a declaration and no
        // elements loads successfully and adds nothing.
        if (type == io::XML_NODE_UNKNOWN || (type == io::XML_NODE_ELEMENT && isLevel(*reader)))
            recognised = true;
        readGUIElement(reader.get(), parent);
    }
    if (!recognised)
    {
        Logging::log("GUI is not a valid XML file", file->getFileName(), LOG_ERROR);
        return false;
    }
    return !readTooDeep_;
}

// Expects the reader on the node that opens the level and leaves it on the matching end tag or at
// the end of the file, so the caller's next read() continues with the sibling. A node that is
// neither tag, such as text, also opens a level here, with the parent as its current element.
void CGUIEnvironment::readGUIElement(io::IXMLReader* reader, IGUIElement* parent)
{
    if (!reader)
        return;
    const io::EXMLNodeType type = reader->getNodeType();
    if (type == io::XML_NODE_NONE || type == io::XML_NODE_ELEMENT_END || type == io::XML_NODE_UNKNOWN)
        return;

    RefPtr<IGUIElement> current(parent);
    IGUIElement* nestedParent = parent;
    const bool isElement = type == io::XML_NODE_ELEMENT && isNamed(*reader, L"element");
    const bool isRoot = type == io::XML_NODE_ELEMENT && isNamed(*reader, L"kel_gui");
    if (isRoot)
    {
        current = this;
        // The attributes of "kel_gui" go to the environment, but its children go under the parent
        // the caller asked for, if there is one.
        nestedParent = parent && parent != this ? parent : this;
    }
    else if (isElement)
    {
        const core::stringc typeName = core::nameToUtf8(reader->getAttributeValue(L"type"));
        current = addGUIElement(typeName.chars(), parent);
        if (!current)
            Logging::log("Could not create GUI element of unknown type", typeName, LOG_INFORMATION);
        // The level of an unknown type is still read to its end. Its attributes are parsed and
        // dropped, and its children land directly under the environment.
        nestedParent = current ? current.get() : this;
    }
    // An empty element tag has no end tag: the level holds nothing more.
    if ((isRoot || isElement) && reader->isEmptyElement())
        return;
    // With 256 levels open the next one is refused, and the flag stops every loop up the
    // recursion. An empty tag at that depth still passes, as it has returned above.
    if (readDepth_ >= MaxNesting)
    {
        Logging::log("GUI file nests its elements too deeply", LOG_ERROR);
        readTooDeep_ = true;
        return;
    }
    ++readDepth_;
    while (!readTooDeep_ && reader->read())
    {
        const io::EXMLNodeType nodeType = reader->getNodeType();
        // Nested levels consume their own end tags, so the first one seen here closes this level.
        if (nodeType == io::XML_NODE_ELEMENT_END && isLevel(*reader))
            break;
        if (nodeType != io::XML_NODE_ELEMENT)
            continue;
        if (isNamed(*reader, L"attributes"))
        {
            auto attributes = adopt(fileSystem_->createAttributes(driver_.get()));
            // An empty tag has no end tag to read up to. The element still gets its
            // deserializeAttributes() call, with an empty set.
            if (!reader->isEmptyElement())
                attributes->read(reader, true);
            if (current)
                current->deserializeAttributes(attributes.get());
        }
        else if (isLevel(*reader))
            readGUIElement(reader, nestedParent);
        else
            Logging::log("Found unknown element in keldrith GUI file", core::nameToUtf8(reader->getNodeName()),
                         LOG_INFORMATION);
    }
    --readDepth_;
}

// Adds nothing without a skin, which makes writeGUIElement() leave out the "kel_gui" tag.
void CGUIEnvironment::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!skin_)
        return;
    out->addEnumValue("Skin", skin_->getType(), GUISkinTypeNames);
    skin_->serializeAttributes(out, options);
}

void CGUIEnvironment::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (in->findAttributeIndex("Skin") >= 0)
    {
        // A look the engine lacks ("unknown" or none of the names) keeps the current skin.
        const s32 look = in->getEnumIndex("Skin", GUISkinTypeNames);
        // The skin is switched before its values are read, so that they land in the new one. A
        // skin of the same type is kept and only takes the values.
        if (look >= 0 && look < GUI_SKIN_UNKNOWN && (!skin_ || skin_->getType() != look))
            setSkin(adopt(createSkin(EGUISkinType(look))).get());
        if (skin_)
            skin_->deserializeAttributes(in, options);
    }
    // Runs whether or not the file names a skin.
    followScreenSize();
}

} // namespace kel::gui

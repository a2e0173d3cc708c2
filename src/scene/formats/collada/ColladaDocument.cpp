/*
 * Reads an XML stream into a tree of elements and offers small helpers for their attributes,
 * texts, URIs and versions. read makes one pass, with a stack of open elements that decides where
 * each new element and text belongs. The elements live in elements_ and point to their children,
 * so the tree lasts as long as the document. mayHoldOlderNames uses what read stored and is
 * meaningful only after it.
 */
#include "scene/formats/collada/ColladaDocument.h"

#include "kel/core/Logging.h"
#include "kel/core/numbers.h"
#include "kel/io/IXMLReader.h"
#include "scene/formats/common/NumberList.h"

#include <algorithm>
#include <cmath>

namespace kel::scene
{

// A missing attribute and an empty one both give empty text; hasAttribute tells them apart. The
// view points into this element.
std::string_view SColladaElement::attribute(std::string_view attributeName) const
{
    for (const auto& [key, value] : attributes)
        if (key == attributeName)
            return value;
    return {};
}

bool SColladaElement::hasAttribute(std::string_view attributeName) const
{
    for (const auto& entry : attributes)
        if (entry.first == attributeName)
            return true;
    return false;
}

s32 SColladaElement::intAttribute(std::string_view attributeName) const
{
    return core::parseInt(attribute(attributeName));
}

// An empty "id" counts as missing, and "name" takes its place.
std::string_view SColladaElement::elementId() const
{
    const std::string_view own = attribute("id");
    return own.empty() ? attribute("name") : own;
}

std::string_view SColladaElement::trimmedText() const { return trimBlanks(text); }

const SColladaElement* SColladaElement::child(std::string_view childName) const
{
    for (const SColladaElement* element : children)
        if (element->name == childName)
            return element;
    return nullptr;
}

std::string_view trimBlanks(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n\r";
    const size_t first = text.find_first_not_of(blanks);
    // Text of blanks alone has to leave here, as substr would throw for a start of npos.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string fileNameOfUri(std::string_view uri)
{
    const auto lower = [](c8 c) { return c >= 'A' && c <= 'Z' ? c8(c + ('a' - 'A')) : c; };
    if (uri.size() >= 5 && std::equal(uri.begin(), uri.begin() + 5, "file:", [&](c8 a, c8 b) { return lower(a) == b; }))
    {
        uri.remove_prefix(5);
        if (uri.starts_with("//"))
        {
            uri.remove_prefix(2);
            if (!uri.starts_with("/"))
                uri.remove_prefix(std::min(uri.find('/'), uri.size()));
            // "file:///C:/dir" names "C:/dir".
            if (uri.size() >= 3 && uri[0] == '/' && uri[2] == ':')
                uri.remove_prefix(1);
        }
    }
    std::string name;
    name.reserve(uri.size());
    for (size_t i = 0; i < uri.size(); ++i)
    {
        // Decodes "%20" to a space, as 2 * 16 + 0 is 32. A '%' without two hex digits after it is
        // kept as it stands. Decoding follows the prefix handling, so an escaped slash is not
        // taken for the end of a host.
        const s32 high = i + 2 < uri.size() && uri[i] == '%' ? NumberListScanner::hexDigit(uri[i + 1]) : -1;
        const s32 low = high >= 0 ? NumberListScanner::hexDigit(uri[i + 2]) : -1;
        if (low < 0)
        {
            name += uri[i];
            continue;
        }
        name += c8(high * 16 + low);
        i += 2;
    }
    return name;
}

// Only a leading '#' goes; a reference such as "other.dae#id" is returned unchanged.
std::string_view withoutHash(std::string_view reference)
{
    if (!reference.empty() && reference[0] == '#')
        reference.remove_prefix(1);
    return reference;
}

u32 parseColladaVersion(std::string_view text)
{
    f32 value = 0;
    core::parseFloat(text, value);
    // The negated test also turns away NaN. The upper limit keeps the result within 32 bits:
    // 399999 * 10000 is 3999990000.
    if (!(value > 0) || value >= 400000.0f)
        return 0;
    const f32 major = std::floor(value);
    // Rounded because 1.4 is stored slightly too small: its fraction times 1000 would be cut to
    // 399, while rounding gives 400 and so version 10400.
    const f32 minor = std::floor((value - major) * 1000.0f + 0.5f);
    return u32(major) * 10000 + u32(minor);
}

namespace
{

// The parents under which an "asset" sets the up axis for the rest of the document.
bool setsUpAxis(const SColladaElement* asset, const std::vector<SColladaElement*>& open)
{
    if (!asset || !asset->is("asset") || open.size() < 2)
        return false;
    const SColladaElement& parent = *open[open.size() - 2];
    return parent.is("COLLADA") || parent.is("library_visual_scenes") || parent.is("visual_scene") || parent.is("node");
}

} // namespace

bool ColladaDocument::read(io::IXMLReader8& reader)
{
    std::vector<SColladaElement*> open;
    bool rootClosed = false;
    bool zUp = false;
    u32 skipDepth = 0; // while above 0, the nodes of a passed-over element are being read
    wideText_ = reader.getSourceFormat() >= io::TEXT_FORMAT_UTF16_BIG_ENDIAN;
    while (reader.read())
    {
        const io::EXMLNodeType type = reader.getNodeType();
        if (skipDepth > 0)
        {
            // Empty elements have no end node, so they must not be counted. The depth returns to 0
            // at the end tag of the element that began the skip.
            if (type == io::XML_NODE_ELEMENT && !reader.isEmptyElement())
                ++skipDepth;
            else if (type == io::XML_NODE_ELEMENT_END)
                --skipDepth;
            continue;
        }
        if (type == io::XML_NODE_ELEMENT)
        {
            const std::string_view name = reader.getNodeName();
            const bool empty = reader.isEmptyElement();
            if (open.empty() && !rootClosed)
            {
                if (name != "COLLADA" || empty)
                {
                    Logging::log("COLLADA skipping section", reader.getNodeName(), LOG_DEBUG);
                    skipDepth = empty ? 0 : 1;
                    continue;
                }
                version_ = parseColladaVersion(reader.getAttributeValueOrEmpty("version"));
                if (version_ == 0)
                    return false;
            }
            // An element nested too deeply is dropped with all it contains; reading goes on behind
            // it.
            if (open.size() >= MaxDepth)
            {
                skipDepth = empty ? 0 : 1;
                continue;
            }
            // Pointers to elements are kept in the stack and in child lists, so elements_ must not
            // move its entries as it grows.
            SColladaElement& element = elements_.emplace_back();
            element.name = name;
            // Fixed when the element opens: a later "up_axis" affects only elements that open
            // after it.
            element.zUp = zUp;
            element.emptyTag = empty;
            const s32 count = reader.getAttributeCount();
            element.attributes.reserve(size_t(count > 0 ? count : 0));
            for (s32 i = 0; i < count; ++i)
                element.attributes.emplace_back(reader.getAttributeName(i), reader.getAttributeValue(i));
            if (!root_)
                root_ = &element;
            else if (open.empty())
                root_->children.push_back(&element); // sections after the root's end tag still count
            else
                open.back()->children.push_back(&element);
            if (!empty)
                open.push_back(&element);
        }
        else if (type == io::XML_NODE_ELEMENT_END)
        {
            if (open.empty())
                continue;
            SColladaElement* closing = open.back();
            // Judged at the end tag, when the text is complete. The stack is passed without the
            // "up_axis" itself, so that the asset is last in it. Any value but "Z_UP" switches
            // back.
            if (closing->is("up_axis") &&
                setsUpAxis(open.size() >= 2 ? open[open.size() - 2] : nullptr, {open.begin(), open.end() - 1}))
                zUp = closing->trimmedText() == "Z_UP";
            open.pop_back();
            if (open.empty() && closing == root_)
                rootClosed = true;
        }
        else if ((type == io::XML_NODE_TEXT || type == io::XML_NODE_CDATA) && !open.empty())
        {
            std::string& text = open.back()->text;
            // Comments and child elements split a text into pieces; the blank keeps the numbers on
            // both sides from running together.
            if (!text.empty())
                text += ' ';
            text += reader.getNodeData();
        }
    }
    return root_ != nullptr;
}

// True only for a UTF-16 or wider source in which some contributor names EngineAuthoringTool as
// its tool.
bool ColladaDocument::mayHoldOlderNames() const
{
    if (!wideText_ || !root_)
        return false;
    for (const SColladaElement* asset : root_->children)
        if (asset->is("asset"))
            for (const SColladaElement* contributor : asset->children)
                if (contributor->is("contributor"))
                    for (const SColladaElement* tool : contributor->children)
                        if (tool->is("authoring_tool") && tool->trimmedText() == EngineAuthoringTool)
                            return true;
    return false;
}

} // namespace kel::scene

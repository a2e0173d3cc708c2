#pragma once

#include "kel/core/types.h"
#include "scene/formats/common/NumberList.h"

#include <array>

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kel::io
{
template <class T>
class IXMLReaderOf;
using IXMLReader8 = IXMLReaderOf<c8>;
} // namespace kel::io

namespace kel::scene
{

/// One element of a COLLADA document as read once into memory, so that every part of the reader can look at
/// its children in any order and references can be resolved after all libraries are read.
struct SColladaElement
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    /// The element's own text, its text pieces joined by a blank.
    std::string text;
    std::vector<const SColladaElement*> children;
    /// Whether the document's up axis was Z when the element began.
    bool zUp = false;
    /// Written as an empty-element tag.
    bool emptyTag = false;

    bool is(std::string_view other) const { return name == other; }
    /// The attribute's value; empty when it is missing.
    std::string_view attribute(std::string_view attributeName) const;
    bool hasAttribute(std::string_view attributeName) const;
    /// The attribute read as a decimal integer, saturating; 0 when missing.
    s32 intAttribute(std::string_view attributeName) const;
    /// The attribute "id", or "name" when that is missing or empty.
    std::string_view elementId() const;
    /// The text without surrounding space, tab, line feed and carriage return.
    std::string_view trimmedText() const;
    /// The first child of that name, or null.
    const SColladaElement* child(std::string_view childName) const;
};

/// The text without surrounding space, tab, line feed and carriage return.
std::string_view trimBlanks(std::string_view text);
/// The file name that an image URI names: without a "file:" scheme (and an empty or local authority after
/// "file://"), its percent escapes undone ("file:./wood%20grain.png" names "./wood grain.png"). A name without a
/// scheme is taken as a relative URI.
std::string fileNameOfUri(std::string_view uri);
/// The reference without one leading '#'.
std::string_view withoutHash(std::string_view reference);

/// The first `Count` numbers of the element's text; those it lacks, and all from a token that starts no number
/// on, are 0.
template <size_t Count>
std::array<f32, Count> readFloats(const SColladaElement& element)
{
    std::array<f32, Count> values{};
    NumberListScanner in(element.text);
    for (f32& value : values)
        if (!in.next(value))
            break;
    return values;
}

/// A whole COLLADA document in memory: the root element "COLLADA" with its sections.
class ColladaDocument
{
public:
    /// Elements nested deeper than this are passed over with their content.
    static constexpr u32 MaxDepth = 256;

    /// Reads the document; false, with nothing kept, when it has no usable root element (none, an empty one,
    /// or one whose "version" reads as 0). Reading stops at the root without a usable version.
    bool read(io::IXMLReader8& reader);

    const SColladaElement& root() const { return *root_; }
    /// The version as major x 10000 + minor: 1.4.1 gives 10400.
    u32 version() const { return version_; }
    /// Whether the engine's own writer made the document (its asset names the engine as the authoring tool) as
    /// UTF-16 or UTF-32 text, which the writer of older versions filled with names a byte a character.
    bool mayHoldOlderNames() const;

private:
    std::deque<SColladaElement> elements_;
    SColladaElement* root_ = nullptr;
    u32 version_ = 0;
    bool wideText_ = false;
};

/// The authoring tool that the engine's writer names in the asset of every document.
inline constexpr std::string_view EngineAuthoringTool = "Keldrith Engine / kelStudio";

/// The version number of a "version" text: major x 10000 + thousandths of the fraction; 0 when the text does
/// not start with a number.
u32 parseColladaVersion(std::string_view text);

} // namespace kel::scene

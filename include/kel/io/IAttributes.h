#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/SColor.h"
#include "kel/core/array.h"
#include "kel/core/box3d.h"
#include "kel/core/dimension2d.h"
#include "kel/core/line2d.h"
#include "kel/core/line3d.h"
#include "kel/core/matrix4.h"
#include "kel/core/plane3d.h"
#include "kel/core/quaternion.h"
#include "kel/core/rect.h"
#include "kel/core/string.h"
#include "kel/core/triangle3d.h"
#include "kel/core/vector2d.h"
#include "kel/core/vector3d.h"
#include "kel/io/EAttributeType.h"
#include "kel/io/IXMLReader.h"

namespace kel::video
{
class ITexture;
class IVideoDriver;
} // namespace kel::video

namespace kel::io
{

class IXMLWriter;

/// The value families of `IAttributes` that follow one pattern: family name, parameter type, value type.
///
/// Each family F has five operations:
/// - `addF` (name, value) appends a new attribute of F's kind; it never replaces one of the same name.
/// - `setF` (name, value) hands the value to the first attribute of that name, which converts it to its own
///   kind (or ignores it when it cannot); without one it appends as `addF` does.
/// - `getF` (name) gives the first attribute's value in F's representation, or F's missing value.
/// - `getFByIndex` (index) and `setFByIndex` (index, value) act on that position; an index outside
///   0 .. count - 1 gives the missing value or does nothing.
///
/// Missing values: 0, 0.0 and false for Int, Float and Bool; an empty list for Array; 0 (transparent black) for
/// Color and (0, 0, 0, 1) for Colorf; zeros for Vector3d, Vector2d, Position2d, Rect, Dimension2d, Box3d,
/// Triangle, Line2d and Line3d; the identity for Matrix; (0, 1, 0, 0) for Quaternion; normal (0, 1, 0) and
/// distance -0 for Plane; null for UserPointer. An existing attribute whose kind lacks the representation
/// answers with its kind's default instead (for example 0xFFFFFFFF for `getColor` on a string, or the
/// quaternion (0, 0, 0, 1)).
#define KEL_ATTRIBUTE_VALUE_FAMILIES(X)                                                                                \
    X(Int, s32, s32)                                                                                                   \
    X(Float, f32, f32)                                                                                                 \
    X(Array, const core::array<core::stringw>&, core::array<core::stringw>)                                            \
    X(Bool, bool, bool)                                                                                                \
    X(Color, video::SColor, video::SColor)                                                                             \
    X(Colorf, const video::SColorf&, video::SColorf)                                                                   \
    X(Vector3d, const core::vector3df&, core::vector3df)                                                               \
    X(Vector2d, const core::vector2df&, core::vector2df)                                                               \
    X(Position2d, const core::vector2di&, core::vector2di)                                                             \
    X(Rect, const core::recti&, core::recti)                                                                           \
    X(Dimension2d, const core::dimension2du&, core::dimension2du)                                                      \
    X(Matrix, const core::matrix4&, core::matrix4)                                                                     \
    X(Quaternion, const core::quaternion&, core::quaternion)                                                           \
    X(Box3d, const core::box3df&, core::box3df)                                                                        \
    X(Plane, const core::plane3df&, core::plane3df)                                                                    \
    X(Triangle, const core::triangle3df&, core::triangle3df)                                                           \
    X(Line2d, const core::line2df&, core::line2df)                                                                     \
    X(Line3d, const core::line3df&, core::line3df)                                                                     \
    X(UserPointer, void*, void*)

#define KEL_DECLARE_ATTRIBUTE_VALUE_FAMILY(Family, Parameter, Value)                                                   \
    virtual void add##Family(const c8* name, Parameter value) = 0;                                                     \
    virtual void set##Family(const c8* name, Parameter value) = 0;                                                     \
    virtual Value get##Family(const c8* name) const = 0;                                                               \
    virtual Value get##Family##ByIndex(s32 index) const = 0;                                                           \
    virtual void set##Family##ByIndex(s32 index, Parameter value) = 0;

/// A list of named, typed values in insertion order: how objects save and load their settings.
///
/// Names are compared byte for byte; the first attribute of a name is the one found. An attribute keeps its
/// kind: a value of another representation is converted by the attribute, or ignored.
class IAttributes : public virtual IReferenceCounted
{
public:
    virtual u32 getAttributeCount() const = 0;
    /// Null for an index outside 0 .. count - 1.
    virtual const c8* getAttributeName(s32 index) const = 0;
    /// `ATTRIBUTE_UNKNOWN` when there is no such attribute.
    virtual EAttributeType getAttributeType(const c8* name) const = 0;
    virtual EAttributeType getAttributeType(s32 index) const = 0;
    /// The kind's type string, or "unknown" when there is no such attribute.
    virtual const wchar* getAttributeTypeString(const c8* name) const = 0;
    virtual const wchar* getAttributeTypeString(s32 index) const = 0;
    virtual bool hasAttribute(const c8* name) const = 0;
    /// The position of the first attribute of that name; -1 when there is none or `name` is null.
    virtual s32 findAttributeIndex(const c8* name) const = 0;
    /// Removes every attribute; the video driver stays.
    virtual void clear() = 0;

    /// Replaces the content with the attribute block at the reader, `elementName` ("attributes" when null)
    /// enclosing one element per attribute. With `singleElement` the reader must stand on that element, or
    /// the result is false (and the container empty). Reads up to the closing tag of the block, or to the end
    /// of the input. False for a null reader.
    virtual bool read(IXMLReader* reader, bool singleElement = false, const wchar* elementName = nullptr) = 0;
    /// Writes the content as an attribute block named `elementName` ("attributes" when null), after the XML
    /// header when asked. False for a null writer, or when a write to the file failed.
    virtual bool write(IXMLWriter* writer, bool writeXMLHeader = false, const wchar* elementName = nullptr) = 0;

    KEL_ATTRIBUTE_VALUE_FAMILIES(KEL_DECLARE_ATTRIBUTE_VALUE_FAMILY)

    // Texts: an attribute added from 8-bit text holds 8-bit text, one added from wide text holds wide text;
    // missing texts are empty. Setting a null text removes the attribute of that name (and never adds one);
    // by index it hands the attribute the empty text. 8-bit text is UTF-8 both ways: read or set in the other
    // width, 8-bit text gives its characters (a byte that starts no UTF-8 character gives the character of
    // its value) and wide text its UTF-8 bytes (a text whose characters are all bytes that form UTF-8, as
    // names were once widened a byte a character, gives those bytes). Enumerations and textures convert alike.

    virtual void addString(const c8* name, const c8* value) = 0;
    virtual void setString(const c8* name, const c8* value) = 0;
    virtual core::stringc getString(const c8* name) const = 0;
    /// Copies the text, cut to `capacity` - 1 characters, with its terminator into `target`.
    virtual void getStringInto(const c8* name, c8* target, u32 capacity) const = 0;
    virtual core::stringc getStringByIndex(s32 index) const = 0;
    virtual void setStringByIndex(s32 index, const c8* value) = 0;
    virtual void addStringW(const c8* name, const wchar* value) = 0;
    virtual void setStringW(const c8* name, const wchar* value) = 0;
    virtual core::stringw getStringW(const c8* name) const = 0;
    /// Copies the text, cut to `capacity` - 1 characters, with its terminator into `target`.
    virtual void getStringWInto(const c8* name, wchar* target, u32 capacity) const = 0;
    virtual core::stringw getStringWByIndex(s32 index) const = 0;
    virtual void setStringWByIndex(s32 index, const wchar* value) = 0;

    // Bytes, held as two lowercase hexadecimal digits each. Getting fills `maxLength` bytes of `out`, zeros
    // behind the decoded ones; a missing attribute leaves `out` untouched.

    virtual void addBinary(const c8* name, const void* data, s32 length) = 0;
    virtual void setBinary(const c8* name, const void* data, s32 length) = 0;
    virtual void getBinary(const c8* name, void* out, s32 maxLength) const = 0;
    virtual void getBinaryByIndex(s32 index, void* out, s32 maxLength) const = 0;
    virtual void setBinaryByIndex(s32 index, const void* data, s32 length) = 0;

    // Enumerations: a current literal and the list of allowed ones, a null-terminated array of texts (a null
    // list: none). The current literal need not be in the list; as a text it converts as the texts above do.

    virtual void addEnum(const c8* name, const c8* literal, const c8* const* literals) = 0;
    /// Adds an enumeration whose current literal is `literals[index]`, or empty when `index` is outside.
    virtual void addEnumValue(const c8* name, s32 index, const c8* const* literals) = 0;
    /// On an enumeration: a non-null `literals` replaces the allowed list, then `literal` becomes current.
    virtual void setEnum(const c8* name, const c8* literal, const c8* const* literals) = 0;
    /// The current literal, owned by the attribute until it changes; null when missing or not an enumeration.
    virtual const c8* getEnum(const c8* name) const = 0;
    /// The position in `literals` of the first entry equal to the current literal; -1 when none is.
    virtual s32 getEnumIndex(const c8* name, const c8* const* literals) const = 0;
    virtual s32 getEnumIndexByIndex(s32 index, const c8* const* literals) const = 0;
    virtual const c8* getEnumByIndex(s32 index) const = 0;
    /// Copies the allowed literals into `out`; leaves `out` alone when the attribute is no enumeration.
    virtual void getEnumLiterals(const c8* name, core::array<core::stringc>& out) const = 0;
    virtual void getEnumLiteralsByIndex(s32 index, core::array<core::stringc>& out) const = 0;
    virtual void setEnumByIndex(s32 index, const c8* literal, const c8* const* literals) = 0;

    // Textures of the video driver that the container was made with. `fileName` is written in place of the
    // texture's own name when it is not empty. A missing texture is null; the attribute holds a reference.

    virtual void addTexture(const c8* name, video::ITexture* texture, const path& fileName = "") = 0;
    virtual void setTexture(const c8* name, video::ITexture* texture, const path& fileName = "") = 0;
    virtual video::ITexture* getTexture(const c8* name) const = 0;
    virtual video::ITexture* getTextureByIndex(s32 index) const = 0;
    virtual void setTextureByIndex(s32 index, video::ITexture* texture, const path& fileName = "") = 0;
};

/// A new, empty container whose texture attributes load through `driver` (which may be null; it is held).
/// The caller owns the reference.
IAttributes* createAttributes(video::IVideoDriver* driver = nullptr);

} // namespace kel::io

#pragma once

#include "kel/video/SVertex.h"

#include <string_view>

namespace kel::scene::kelmesh
{

/// The namespace written on the root element.
inline constexpr std::string_view Namespace = "urn:keldrith:kelmesh:1.0";

/// The vertex layouts by name and record, in `EVertexType` order; both reader and writer use this table.
struct SLayout
{
    std::string_view name;
    video::EVertexType type;
};
inline constexpr SLayout Layouts[] = {
    {"standard", video::VERTEX_STANDARD},
    {"2tcoords", video::VERTEX_TWO_COORDS},
    {"tangents", video::VERTEX_TANGENTS},
};

/// A buffer of more vertices than this has 32-bit indices when read.
inline constexpr u32 Max16BitVertexCount = 65536;
/// Indices on one written line.
inline constexpr u32 IndicesPerLine = 25;

} // namespace kel::scene::kelmesh

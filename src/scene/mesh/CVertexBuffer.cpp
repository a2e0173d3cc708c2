/*
 * Converts vertices as they enter the array: a layout change rebuilds all records, and a pushed
 * vertex of another layout passes through its standard fields.
 */
#include "scene/mesh/CVertexBuffer.h"

#include "scene/mesh/VertexVisitor.h"

namespace kel::scene
{

CVertexBuffer::CVertexBuffer(video::EVertexType type) { setType(type); }

void CVertexBuffer::setType(video::EVertexType type)
{
    // A value that names no layout is taken as the standard one.
    records_.change(isKnownVertexType(type) ? u32(type) : 0,
                    []<class To, class From>(const To&, const From& vertex)
                    {
                        // A vertex already in layout `To` is copied whole; going through the
                        // standard fields would zero its second texture coordinates or tangents.
                        if constexpr (std::is_same_v<To, From>)
                            return vertex;
                        else
                            return withStandardFields<To>(vertex);
                    });
}

template <class V>
void CVertexBuffer::append(const V& vertex)
{
    records_.visit(
        [&]<class To>(core::array<To>& records)
        {
            if constexpr (std::is_same_v<To, V>)
                records.push_back(vertex);
            else
                records.push_back(withStandardFields<To>(vertex));
        });
}

void CVertexBuffer::push_back(const video::SVertex& vertex) { append(vertex); }
void CVertexBuffer::push_back(const video::SVertexTwoCoords& vertex) { append(vertex); }
void CVertexBuffer::push_back(const video::SVertexTangents& vertex) { append(vertex); }

video::SVertex& CVertexBuffer::operator[](u32 index)
{
    // The reference is to the `SVertex` part of a record that may be longer, so reach the next
    // vertex by index or by `stride()`, not by stepping an `SVertex` pointer.
    return records_.visit([index](auto& records) -> video::SVertex& { return records[index]; });
}

const video::SVertex& CVertexBuffer::operator[](u32 index) const
{
    return records_.visit([index](const auto& records) -> const video::SVertex& { return records[index]; });
}

} // namespace kel::scene

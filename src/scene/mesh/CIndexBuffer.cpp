/*
 * Reads and writes indices as 32-bit values whatever the array's current width; in 16-bit form a
 * stored value keeps its low 16 bits, so 65537 becomes 1.
 */
#include "scene/mesh/CIndexBuffer.h"

namespace kel::scene
{

void CIndexBuffer::setType(video::EIndexType type)
{
    // The number picks the array's element type, in the order in which the member lists them.
    indices_.change(type == video::INDEX_32_BIT ? 1 : 0, []<class To>(const To&, u32 value) { return To(value); });
}

void CIndexBuffer::push_back(const u32& value)
{
    indices_.visit([value]<class To>(core::array<To>& indices) { indices.push_back(To(value)); });
}

u32 CIndexBuffer::operator[](u32 index) const
{
    return indices_.visit([index](const auto& indices) { return u32(indices[index]); });
}

void CIndexBuffer::setValue(u32 index, u32 value)
{
    indices_.visit([index, value]<class To>(core::array<To>& indices) { indices[index] = To(value); });
}

} // namespace kel::scene

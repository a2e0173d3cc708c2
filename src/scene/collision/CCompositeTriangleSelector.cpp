#include "scene/collision/CCompositeTriangleSelector.h"

#include "core/reaches.h"
#include "kel/core/Logging.h"

namespace kel::scene
{

namespace
{

/// True when `target` is `selector` or one of the selectors that it stands for, at any depth.
bool standsFor(const ITriangleSelector* selector, const ITriangleSelector* target)
{
    return core::reaches(selector, target,
                         [](const ITriangleSelector& current, auto visit)
                         {
                             for (u32 i = 0, count = current.getSelectorCount(); i < count; ++i)
                                 if (const ITriangleSelector* member = current.getSelector(i); member != &current)
                                     visit(member);
                         });
}

} // namespace

s32 CCompositeTriangleSelector::getTriangleCount() const
{
    s32 count = 0;
    for (const RefPtr<ITriangleSelector>& selector : Selectors)
        count += selector->getTriangleCount();
    return count;
}

template <class Query>
void CCompositeTriangleSelector::fill(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                      Query query) const
{
    s32 written = 0;
    for (const RefPtr<ITriangleSelector>& selector : Selectors)
    {
        if (written >= arraySize)
            break;
        s32 count = 0;
        query(*selector, triangles + written, arraySize - written, count);
        written += count;
    }
    outTriangleCount = written;
}

void CCompositeTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                              const core::matrix4* transform) const
{
    fill(triangles, arraySize, outTriangleCount,
         [&](const ITriangleSelector& member, core::triangle3df* out, s32 room, s32& count)
         { member.getTriangles(out, room, count, transform); });
}

void CCompositeTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                              const core::box3df& box, const core::matrix4* transform) const
{
    fill(triangles, arraySize, outTriangleCount,
         [&](const ITriangleSelector& member, core::triangle3df* out, s32 room, s32& count)
         { member.getTriangles(out, room, count, box, transform); });
}

void CCompositeTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                              const core::line3df& line, const core::matrix4* transform) const
{
    fill(triangles, arraySize, outTriangleCount,
         [&](const ITriangleSelector& member, core::triangle3df* out, s32 room, s32& count)
         { member.getTriangles(out, room, count, line, transform); });
}

ISceneNode* CCompositeTriangleSelector::getSceneNodeForTriangle(u32 triangleIndex) const
{
    if (Selectors.empty())
        return nullptr;
    u32 offset = 0;
    for (const RefPtr<ITriangleSelector>& selector : Selectors)
    {
        const s32 count = selector->getTriangleCount();
        const u32 next = offset + u32(count > 0 ? count : 0);
        if (triangleIndex < next)
            return selector->getSceneNodeForTriangle(triangleIndex - offset);
        offset = next;
    }
    return Selectors[0]->getSceneNodeForTriangle(0);
}

ITriangleSelector* CCompositeTriangleSelector::getSelector(u32 index)
{
    return index < Selectors.size() ? Selectors[index].get() : nullptr;
}

const ITriangleSelector* CCompositeTriangleSelector::getSelector(u32 index) const
{
    return index < Selectors.size() ? Selectors[index].get() : nullptr;
}

void CCompositeTriangleSelector::addSelector(ITriangleSelector* selector)
{
    if (!selector)
        return;
    // A composite among its own members would ask itself without end.
    if (standsFor(selector, this))
    {
        Logging::log("Could not add triangle selector, because the composite would contain itself", LOG_WARNING);
        return;
    }
    Selectors.push_back(RefPtr<ITriangleSelector>(selector));
}

bool CCompositeTriangleSelector::removeSelector(ITriangleSelector* selector)
{
    for (u32 i = 0; i < Selectors.size(); ++i)
        if (Selectors[i].get() == selector)
        {
            Selectors.erase(i);
            return true;
        }
    return false;
}

} // namespace kel::scene

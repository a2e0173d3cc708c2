/*
 * Joins several triangle selectors into one whose queries may safely change the member list while
 * they run. Counting, filling and node lookup go through `walk`, which keeps a cursor on the stack
 * and links it into `Walks`; nested walks form a chain from innermost to outermost.
 * `removeSelector` and `removeAllSelectors` correct every cursor in that chain before they touch
 * `Selectors`. `addSelector` refuses a selector that already leads back to this composite, since
 * queries recurse through members.
 */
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
                             // A selector may list itself as its own member; that entry leads
                             // nowhere new and is passed over.
                             for (u32 i = 0, count = current.getSelectorCount(); i < count; ++i)
                                 if (const ITriangleSelector* member = current.getSelector(i); member != &current)
                                     visit(member);
                         });
}

} // namespace

template <class Visit>
void CCompositeTriangleSelector::walk(Visit visit) const
{
    // Held: a member may drop the last other reference on the composite too.
    const RefPtr<const CCompositeTriangleSelector> self(this);
    // The end is fixed here, so a member added during the walk is not visited by it.
    Walk cursor{0, Selectors.size(), Walks};
    Walks = &cursor;
    while (cursor.next < cursor.end)
    {
        // The cursor moves on before the visit, so a member that removes itself counts as passed.
        // With A, B, C and B removing itself, next goes from 2 to 1 and end from 3 to 2, and C,
        // now at 1, comes next.
        const RefPtr<ITriangleSelector> member = Selectors[cursor.next++];
        if (visit(*member))
            break;
    }
    Walks = cursor.outer;
}

s32 CCompositeTriangleSelector::getTriangleCount() const
{
    s32 count = 0;
    walk(
        [&](const ITriangleSelector& member)
        {
            count += member.getTriangleCount();
            return false;
        });
    return count;
}

template <class Query>
void CCompositeTriangleSelector::fill(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                      Query query) const
{
    // Each member writes behind the triangles of those before it and is told only the room left:
    // with an array of 10 and 6 written by the first, the second gets room for 4. A size of zero
    // or less asks no member and reports 0.
    s32 written = 0;
    walk(
        [&](const ITriangleSelector& member)
        {
            if (written >= arraySize)
                return true;
            s32 count = 0;
            query(member, triangles + written, arraySize - written, count);
            written += count;
            return false;
        });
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
    ISceneNode* node = nullptr;
    // Kept apart from `node`, because the member that owns the index may itself answer null, and
    // that answer must stand.
    bool found = false;
    u32 offset = 0;
    walk(
        [&](const ITriangleSelector& member)
        {
            const s32 count = member.getTriangleCount();
            // A negative count is taken as zero so that the offset cannot run backwards. With
            // counts 4 and 6, index 7 passes the first range (next = 4) and falls in the second
            // (next = 10), which is asked for its triangle 3.
            const u32 next = offset + u32(count > 0 ? count : 0);
            if (triangleIndex < next)
            {
                node = member.getSceneNodeForTriangle(triangleIndex - offset);
                found = true;
            }
            offset = next;
            return found;
        });
    if (found || Selectors.empty())
        return node;
    // The temporary reference keeps the member alive during the call, as `walk` does for its
    // visits.
    return RefPtr<ITriangleSelector>(Selectors[0])->getSceneNodeForTriangle(0);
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
    // Duplicates are accepted: a selector added twice is asked twice, and its triangles count
    // twice.
    Selectors.push_back(RefPtr<ITriangleSelector>(selector));
}

// Removes the first match only, so a selector added twice stays a member once; returns false when
// there is none.
bool CCompositeTriangleSelector::removeSelector(ITriangleSelector* selector)
{
    for (u32 i = 0; i < Selectors.size(); ++i)
        if (Selectors[i].get() == selector)
        {
            for (Walk* cursor = Walks; cursor; cursor = cursor->outer)
            {
                // A member before `next` was already passed, so the following ones slide down by
                // one. One at or beyond `end` was added after the walk began and leaves both
                // bounds alone.
                if (i < cursor->next)
                    --cursor->next;
                if (i < cursor->end)
                    --cursor->end;
            }
            Selectors.erase(i);
            return true;
        }
    return false;
}

void CCompositeTriangleSelector::removeAllSelectors()
{
    // Empties the span of each running walk, so its loop stops once the current visit returns.
    for (Walk* cursor = Walks; cursor; cursor = cursor->outer)
        cursor->next = cursor->end = 0;
    Selectors.clear();
}

} // namespace kel::scene

#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/scene/ITriangleSelector.h"

namespace kel::scene
{

/// Answers every query by asking its members in the order they were added, each with the full box or line and
/// the caller's transform, until the output is full. A triangle's number is its number in its member shifted
/// by the triangle counts of the members before it.
class CCompositeTriangleSelector : public ICompositeTriangleSelector
{
public:
    s32 getTriangleCount() const override;
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                      const core::matrix4* transform = nullptr) const override;
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount, const core::box3df& box,
                      const core::matrix4* transform = nullptr) const override;
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount, const core::line3df& line,
                      const core::matrix4* transform = nullptr) const override;
    /// The node of the member whose range holds the index, asked with the index within that member; past the
    /// end the first member's node for its triangle 0; null without members.
    ISceneNode* getSceneNodeForTriangle(u32 triangleIndex) const override;
    u32 getSelectorCount() const override { return Selectors.size(); }
    ITriangleSelector* getSelector(u32 index) override;
    const ITriangleSelector* getSelector(u32 index) const override;

    void addSelector(ITriangleSelector* selector) override;
    bool removeSelector(ITriangleSelector* selector) override;
    void removeAllSelectors() override;

private:
    /// A walk over the members in progress: the index of the next member and the end of the members it began
    /// with. Removing a member moves every walk past it.
    struct Walk
    {
        u32 next = 0;
        u32 end = 0;
        Walk* outer = nullptr;
    };

    /// Asks `visit` for each member of the walk's start that is still a member when reached, held for the call,
    /// until it returns true.
    template <class Visit>
    void walk(Visit visit) const;
    template <class Query>
    void fill(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount, Query query) const;

    core::array<RefPtr<ITriangleSelector>> Selectors;
    mutable Walk* Walks = nullptr;
};

} // namespace kel::scene

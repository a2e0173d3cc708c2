#pragma once

#include "kel/core/array.h"
#include "kel/scene/ISceneNode.h"
#include "kel/scene/ITriangleSelector.h"

#include <span>

namespace kel::scene
{

class IAnimatedMeshSceneNode;
class IMesh;

/// The selector of one node's mesh: a copy of the mesh's triangles in the node's own space, taken through the
/// node's absolute transformation at query time, so the selector follows the node as it moves. Built from an
/// animated mesh node, it takes the triangles of the node's current frame again whenever the integer frame
/// changes. It is also the base of the other selectors of one node: the output matrix, the bounded writer and
/// the `getSelector` defaults live here.
class CTriangleSelector : public ITriangleSelector
{
public:
    /// No triangles and the box (0,0,0)-(0,0,0).
    explicit CTriangleSelector(ISceneNode* node);
    /// The triangles of `mesh` (null: none).
    CTriangleSelector(const IMesh* mesh, ISceneNode* node);
    /// The triangles of the node's current frame, followed as the frame changes.
    explicit CTriangleSelector(IAnimatedMeshSceneNode* node);
    /// No triangles and the given box.
    CTriangleSelector(const core::box3df& box, ISceneNode* node);

    s32 getTriangleCount() const override;
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                      const core::matrix4* transform = nullptr) const override;
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount, const core::box3df& box,
                      const core::matrix4* transform = nullptr) const override;
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount, const core::line3df& line,
                      const core::matrix4* transform = nullptr) const override;
    /// The node, whatever the index; null once it is gone.
    ISceneNode* getSceneNodeForTriangle(u32 triangleIndex) const override;
    u32 getSelectorCount() const override { return 1; }
    ITriangleSelector* getSelector(u32 index) override { return index == 0 ? this : nullptr; }
    const ITriangleSelector* getSelector(u32 index) const override { return index == 0 ? this : nullptr; }

    /// Writes `source` through `matrix` to the front of `out`, at most `room` of them; the number written.
    static s32 write(std::span<const core::triangle3df> source, core::triangle3df* out, s32 room,
                     const core::matrix4& matrix);

protected:
    /// Replaces the triangles and the box by those of `mesh`. Indices of either width are read; one or two
    /// trailing indices and triangles naming missing vertices are skipped, buffer by buffer.
    virtual void buildFromMesh(const IMesh* mesh);
    /// Overwrites the triangles in place from a mesh of the same layout (another frame of the same mesh); the
    /// number of triangles never changes.
    virtual void refreshFromMesh(const IMesh* mesh) const;
    /// Takes the animated node's frame anew when its integer frame changed.
    virtual void updateFromAnimatedNode() const;

    /// True when the selector was made for a node that has since been destroyed: it then answers nothing.
    bool nodeIsGone() const { return HadNode && !SceneNode.get(); }

    /// The matrix an output point goes through: `transform` (or the identity) after the node's absolute
    /// transformation.
    core::matrix4 outputMatrix(const core::matrix4* transform) const;

    /// The world box in the node's space (the box around its transformed self); false when the node's
    /// transformation has no inverse. Without a node the box stays.
    bool toNodeSpace(const core::box3df& worldBox, core::box3df& out) const;

    CSceneNodeLink SceneNode;
    bool HadNode = false;
    mutable core::array<core::triangle3df> Triangles;
    /// Around every stored point and the origin, in the node's space.
    mutable core::box3df BoundingBox{0, 0, 0, 0, 0, 0};
    /// Set when the selector follows an animated mesh node (the same node as `SceneNode`).
    bool FollowsAnimatedNode = false;
    mutable u32 LastMeshFrame = 0;
};

/// The twelve triangles of the faces of the node's bounding box, rebuilt at every query; its box and line
/// queries return all twelve.
class CBoundingBoxTriangleSelector : public CTriangleSelector
{
public:
    explicit CBoundingBoxTriangleSelector(ISceneNode* node);

    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                      const core::matrix4* transform = nullptr) const override;
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount, const core::box3df& box,
                      const core::matrix4* transform = nullptr) const override;
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount, const core::line3df& line,
                      const core::matrix4* transform = nullptr) const override;
};

} // namespace kel::scene

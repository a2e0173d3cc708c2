#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/RefPtr.h"
#include "kel/core/box3d.h"
#include "kel/core/list.h"
#include "kel/core/matrix4.h"
#include "kel/core/string.h"
#include "kel/core/vector3d.h"
#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/ECullingMode.h"
#include "kel/scene/EDebugDataFlag.h"
#include "kel/scene/ESceneNodeType.h"
#include "kel/scene/ISceneNodeAnimator.h"
#include "kel/scene/ITriangleSelector.h"

namespace kel::io
{
class IAttributes;
struct SAttributeReadWriteOptions;
} // namespace kel::io

namespace kel::video
{
struct SMaterial;
} // namespace kel::video

namespace kel::scene
{

class ISceneManager;

/// The base of every scene node: its place in the scene tree, its transformation relative to the parent and
/// the cached world (absolute) transformation, its animators, triangle selector, name, id, visibility,
/// automatic-culling bits and debug flags, and the serialization of these common settings.
///
/// A node is owned by its parent, which holds one reference on each child; the scene manager's creating calls
/// hand the new node to its parent. Each frame the scene manager calls `animate` on its root (animators run,
/// absolute transformations are refreshed parent before child), then `registerForRendering`, through which
/// visible nodes register for their render passes, and `render` pass by pass. An animator or `render` may
/// remove animators, its own node or other nodes during the frame: the walks go on with what remains.
///
/// Node classes override `render` and `getBoundingBox` (the base has neither), call the base versions of
/// `serializeAttributes`, `deserializeAttributes`, `animate` and `registerForRendering` for the common part,
/// and override `clone` with `cloneWith`.
class ISceneNode : public virtual IReferenceCounted
{
public:
    /// The children in insertion order; the node holds one reference on each.
    using ChildList = core::list<RefPtr<ISceneNode>>;
    /// The animators in insertion order; the node holds one reference on each.
    using AnimatorList = core::list<RefPtr<ISceneNodeAnimator>>;

    /// A node with an empty name, visible, culled by box, without debug flags; a non-null `parent` takes it
    /// as its last child (through its `addChild`). Rotation in degrees.
    ISceneNode(ISceneNode* parent = nullptr, ISceneManager* manager = nullptr, s32 id = -1,
               const core::vector3df& position = core::vector3df(0, 0, 0),
               const core::vector3df& rotation = core::vector3df(0, 0, 0),
               const core::vector3df& scale = core::vector3df(1, 1, 1));
    /// Detaches and drops every child, drops the animators and the triangle selector.
    ~ISceneNode() override;

    /// Writes "Name", "Id", "Position", "Rotation", "Scale", "Visible", "AutomaticCulling" (an int),
    /// "DebugDataVisible" and "IsDebugObject"; nothing for a null container.
    virtual void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const;
    /// Reads the attributes of `serializeAttributes` back, then updates the absolute transformation. A missing
    /// attribute gives its kind's default (no "Visible": invisible, no "Scale": 0). "AutomaticCulling" may also
    /// be one of the names "false", "box", "frustum_box", "frustum_sphere", "occ_query". Nothing for null.
    virtual void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr);

    /// Lets the visible children register for their render passes; node classes register themselves first.
    virtual void registerForRendering();
    /// For a visible node: runs the animators at the virtual time `timeMs` (milliseconds), updates the absolute
    /// transformation, then animates the children. An invisible node and its subtree are left alone.
    virtual void animate(u32 timeMs);
    /// Draws the node in the current render pass.
    virtual void render() = 0;

    virtual const c8* getName() const { return Name.chars(); }
    /// A null text gives the empty name.
    virtual void setName(const c8* name) { Name = name; }
    virtual void setName(const core::stringc& name) { Name = name; }

    /// The node's box in its own coordinates.
    virtual const core::box3df& getBoundingBox() const = 0;
    /// The box of `getBoundingBox` carried through the absolute transformation: the axis-aligned box around it.
    virtual core::box3df getTransformedBoundingBox() const;
    /// The node's world transformation, as fresh as its last `updateAbsoluteTransformation`.
    virtual const core::matrix4& getAbsoluteTransformation() const { return AbsoluteTransformation; }
    /// The matrix of the relative position, rotation (degrees, X then Y then Z) and scale.
    virtual core::matrix4 getRelativeTransformation() const;

    /// The node's own flag; the parents are not asked.
    virtual bool isVisible() const { return Visible; }
    /// False when this node or any ancestor is invisible.
    virtual bool isVisibleWithParents() const;
    virtual void setVisible(bool visible) { Visible = visible; }

    virtual s32 getId() const { return Id; }
    virtual void setId(s32 id) { Id = id; }

    /// Appends `child` as the last child (moving it from its old parent, or to the end when it is a child of
    /// this node already) and gives its subtree this node's scene manager. Null, this node itself and any of
    /// its ancestors are refused.
    virtual void addChild(ISceneNode* child);
    /// Detaches and drops `child`, which may destroy it; false when it is no child of this node.
    virtual bool removeChild(ISceneNode* child);
    /// Detaches and drops every child.
    virtual void removeAll();
    /// Detaches the node from its parent, which may destroy it when the parent held the last reference.
    virtual void remove();

    /// Appends the animator and holds it; null is ignored.
    virtual void addAnimator(ISceneNodeAnimator* animator);
    /// Drops the animator; nothing when the node does not hold it.
    virtual void removeAnimator(ISceneNodeAnimator* animator);
    virtual void removeAnimators();

    /// The node's material `index`. The base has none: it returns a scratch material reset to the defaults at
    /// every call, so editing it changes nothing.
    virtual video::SMaterial& getMaterial(u32 index);
    /// The number of materials; 0 in the base.
    virtual u32 getMaterialCount() const { return 0; }

    virtual const core::vector3df& getScale() const { return RelativeScale; }
    virtual void setScale(const core::vector3df& scale) { RelativeScale = scale; }
    /// Degrees about X, Y and Z.
    virtual const core::vector3df& getRotation() const { return RelativeRotation; }
    virtual void setRotation(const core::vector3df& rotation) { RelativeRotation = rotation; }
    virtual const core::vector3df& getPosition() const { return RelativePosition; }
    virtual void setPosition(const core::vector3df& position) { RelativePosition = position; }
    /// The translation of the absolute transformation.
    virtual core::vector3df getAbsolutePosition() const { return AbsoluteTransformation.getTranslation(); }

    /// `EDebugDataFlag` bits.
    virtual void setDebugDataVisible(u32 bits) { DebugDataVisible = bits; }

    /// Moves the node under `newParent` as its last child; null detaches it, which destroys it when the old
    /// parent held the last reference. This node itself and its descendants are refused.
    virtual void setParent(ISceneNode* newParent);

    /// The selector used by collision queries, or null; no reference for the caller.
    virtual ITriangleSelector* getTriangleSelector() const { return TriangleSelector.get(); }
    /// Holds `selector` (null: none) in place of the old one.
    virtual void setTriangleSelector(ITriangleSelector* selector) { TriangleSelector = selector; }

    /// The parent's absolute transformation times the relative one (the relative one alone without parent).
    virtual void updateAbsoluteTransformation();

    virtual ESceneNodeType getType() const { return SCENE_NODE_UNKNOWN; }

    /// A copy of the node and its subtree for `newManager` (null: this node's manager) under `newParent`. A null
    /// `newParent` means this node's parent, or the root of `newManager` when that is another manager and this
    /// node has a parent. A copy under a parent takes the parent's manager. The copy belongs to its parent when
    /// it has one, otherwise the caller owns its one reference. Null in the base: nodes of classes that do not
    /// override it cannot be copied.
    virtual ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr);

    /// The owning scene manager, or null (also once it is destroyed); no reference is held.
    virtual ISceneManager* getSceneManager() const { return SceneManager; }

    /// The parent, or null; no reference is held for it.
    ISceneNode* getParent() const { return Parent; }
    const ChildList& getChildren() const { return Children; }
    const AnimatorList& getAnimators() const { return Animators; }

    /// `ECullingMode` bits.
    u32 getAutomaticCulling() const { return AutomaticCulling; }
    void setAutomaticCulling(u32 state) { AutomaticCulling = state; }
    /// `EDebugDataFlag` bits.
    u32 isDebugDataVisible() const { return DebugDataVisible; }
    /// A debug object is left out of scene files, with everything below it.
    void setIsDebugObject(bool debugObject) { IsDebugObject = debugObject; }
    bool isDebugObject() const { return IsDebugObject; }
    /// Sets the scene manager of this node and of every node below it.
    void setSceneManager(ISceneManager* manager);

protected:
    /// The base step of every `clone`: copies the name, the absolute transformation, the relative position,
    /// rotation and scale, the id, the triangle selector, the culling and debug bits and the two flags of
    /// `source`; takes `newManager` (null: the source's); clones every child of the source under this node and
    /// adds a clone of every animator that can be cloned.
    void copyMembersFrom(const ISceneNode* source, ISceneManager* newManager);

    /// The parent of a copy made for `manager` when none is given: this node's parent, or the root of `manager`
    /// when that is another manager and this node has a parent.
    ISceneNode* copyParent(ISceneManager* manager) const;

    /// The frame of a `clone`: `create(parent, manager)` builds the bare copy (a `Node*` with one reference)
    /// under the parent and for the manager that `clone` describes, then
    /// `copyMembersFrom` copies the base part, then `copyOwn(copy)` the class's own fields. Returns the copy,
    /// which belongs to its parent when it has one; otherwise the caller owns the reference.
    template <class Node, class Create, class CopyOwn>
    Node* cloneWith(ISceneNode* newParent, ISceneManager* newManager, Create create, CopyOwn copyOwn) const
    {
        ISceneManager* manager = newManager ? newManager : SceneManager.get();
        ISceneNode* parent = newParent ? newParent : copyParent(manager);
        // A node in a tree has its parent's manager.
        if (parent && parent->getSceneManager())
            manager = parent->getSceneManager();
        RefPtr<Node> copy = adopt<Node>(create(parent, manager));
        if (!copy)
            return nullptr;
        static_cast<ISceneNode*>(copy.get())->copyMembersFrom(this, manager);
        copyOwn(*copy);
        return copy->getParent() ? copy.get() : copy.release();
    }

    /// Offers `event` to the animators whose `isEventReceiverEnabled` is true, in list order, until one uses it
    /// up (true). Animators may remove themselves or others meanwhile.
    bool postEventToAnimators(const SEvent& event);

    core::stringc Name;
    core::matrix4 AbsoluteTransformation;
    core::vector3df RelativePosition;
    /// Degrees about X, Y and Z.
    core::vector3df RelativeRotation;
    core::vector3df RelativeScale;
    RefPtr<ITriangleSelector> TriangleSelector;
    s32 Id = -1;
    u32 AutomaticCulling = CULLING_BOX;
    u32 DebugDataVisible = DEBUG_OFF;
    bool Visible = true;
    bool IsDebugObject = false;
    /// Not held: the scene manager holds the tree. Null once that manager is destroyed, for a node kept longer.
    CSceneManagerLink SceneManager;

private:
    /// A walk over one of the node's lists in progress. Removing an entry moves every walk over that list
    /// past it, so a walk visits each entry that was there when it began and is still there when reached.
    template <class T>
    struct Walk
    {
        typename core::list<T>::iterator next;
        typename core::list<T>::iterator last;
        bool done = false;
        Walk* outer = nullptr;
    };

    /// Visits the entries in order until `visit` returns true; true when it did.
    template <class T, class Visit>
    static bool walk(core::list<T>& entries, Walk<T>*& walks, Visit visit);
    template <class T>
    static void erase(core::list<T>& entries, Walk<T>*& walks, typename core::list<T>::iterator position);
    template <class T>
    static void clear(core::list<T>& entries, Walk<T>*& walks);

    bool isAncestorOf(const ISceneNode* node) const;
    void detach();

    ISceneNode* Parent = nullptr;
    /// This node's entry in its parent's children.
    ChildList::iterator PositionInParent;
    ChildList Children;
    AnimatorList Animators;
    Walk<RefPtr<ISceneNode>>* ChildWalks = nullptr;
    Walk<RefPtr<ISceneNodeAnimator>>* AnimatorWalks = nullptr;

    /// The rotation and scale part of the relative transformation, kept until rotation or scale change.
    mutable core::matrix4 RotationScale;
    mutable core::vector3df RotationScaleRotation;
    mutable core::vector3df RotationScaleScale;
    mutable bool RotationScaleValid = false;
    /// Set while `copyMembersFrom` fills this node, so that a copy made inside the source's own subtree is not
    /// copied into itself.
    bool BeingFilled = false;

    /// The first of the links that point here without holding the node; the destructor clears them.
    friend class CSceneNodeLink;
    CSceneNodeLink* Links = nullptr;
};

} // namespace kel::scene

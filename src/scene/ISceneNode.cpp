/*
 * Keeps a tree of scene nodes in which a parent holds counted references to its children and
 * animators, while a child knows its parent by plain pointer and its own place in the parent's
 * list. Rendering, animation and event passes run through walk, whose cursors are adjusted by
 * erase and clear, so a visited child or animator may change the list under way. Transformations
 * go from the top down: a node multiplies its parent's stored absolute matrix with its own
 * relative one, so the parent has to be updated first. Links that point at a node from elsewhere
 * are chained through it and emptied when it dies.
 */
#include "kel/scene/ISceneNode.h"

#include "kel/io/IAttributes.h"
#include "kel/scene/CSceneNodeLink.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/SMaterial.h"

#include <cstring>
#include <type_traits>

namespace kel::scene
{

namespace
{

// The cached rotation and scale stay valid only for the very same bits: a signed zero or a NaN counts as a change.
bool sameBits(const core::vector3df& a, const core::vector3df& b)
{
    // An unchanged NaN matches itself here, where == would rebuild the matrix on each call.
    // Comparing raw bytes relies on the vector having no padding.
    return std::memcmp(&a, &b, sizeof a) == 0; // NOLINT(bugprone-suspicious-memory-comparison): bit for bit on purpose
}

bool isUnitScale(const core::vector3df& scale)
{
    // The test is written as "not inside the range" so that a NaN, which fails both comparisons,
    // counts as a scale to be applied. A field of 1.0000005 still passes as one.
    for (auto field : core::vector3df::fields())
        if (!(scale.*field + 0.000001f >= 1.0f && scale.*field - 0.000001f <= 1.0f))
            return false;
    return true;
}

/// The culling names of scene files, and the bits they stand for.
const c8* const CullingNames[] = {"false", "box", "frustum_box", "frustum_sphere", "occ_query", nullptr};
// Runs parallel to CullingNames: an index found there is used here, so both must keep the same
// order. The closing nullptr has no counterpart.
const u32 CullingBits[] = {CULLING_OFF, CULLING_BOX, CULLING_FRUSTUM_BOX, CULLING_FRUSTUM_SPHERE,
                           CULLING_OCCLUSION_QUERY};

} // namespace

// A walk takes the next entry before it visits the current one and stops after the entry that was last when it
// began; `erase` moves the walks past an entry that goes, so entries added during the walk are not visited and
// entries removed before they are reached are skipped.
template <class T, class Visit>
bool ISceneNode::walk(core::list<T>& entries, Walk<T>*& walks, Visit visit)
{
    if (entries.empty())
        return false;
    Walk<T> cursor;
    cursor.next = entries.begin();
    cursor.last = std::prev(entries.end());
    cursor.outer = walks;
    // The cursor lives on the stack and is chained in front of the walks already running on this
    // list, such as one whose visit led here again. That chain is how erase and clear reach every
    // walk.
    walks = &cursor;
    while (!cursor.done)
    {
        const auto current = cursor.next;
        // The end is settled before the visit: after it, current may already be erased and must
        // not be compared or advanced.
        if (current == cursor.last)
            cursor.done = true;
        else
            cursor.next = std::next(current);
        T held = *current; // the entry may be removed while it is visited
        // A visitor that returns bool ends the walk with its first true; one that returns nothing
        // sees the entries to the end.
        if constexpr (std::is_same_v<decltype(visit(held.get())), bool>)
        {
            if (visit(held.get()))
            {
                // The early way out must unchain the cursor too, or a later erase would follow a
                // pointer into a dead stack frame.
                walks = cursor.outer;
                return true;
            }
        }
        else
            visit(held.get());
    }
    walks = cursor.outer;
    return false;
}

template <class T>
void ISceneNode::erase(core::list<T>& entries, Walk<T>*& walks, typename core::list<T>::iterator position)
{
    for (Walk<T>* cursor = walks; cursor; cursor = cursor->outer)
    {
        if (cursor->done)
            continue;
        // With A, B, C and A being visited, next is B and last is C. Erasing C moves last back to
        // B; erasing B as well then finds next and last equal, so nothing is left and the walk is
        // done.
        if (position == cursor->last)
        {
            if (position == cursor->next)
                cursor->done = true;
            else
                cursor->last = std::prev(position);
        }
        if (position == cursor->next)
            cursor->next = std::next(position);
    }
    entries.erase(position);
}

template <class T>
void ISceneNode::clear(core::list<T>& entries, Walk<T>*& walks)
{
    // The iterators of running walks point at entries about to go, so these walks end once their
    // current visit returns.
    for (Walk<T>* cursor = walks; cursor; cursor = cursor->outer)
        cursor->done = true;
    // Dropping an entry may run code that looks at this list again: empty it first.
    core::list<T> dropped;
    std::swap(dropped, entries);
    dropped.clear();
}

void CSceneNodeLink::attach(ISceneNode* node)
{
    node_ = node;
    if (!node)
        return;
    // Goes in at the front of the node's list. previous_ is not touched, so the link must be
    // detached before it is attached again.
    next_ = node->Links;
    if (next_)
        next_->previous_ = this;
    node->Links = this;
}

void CSceneNodeLink::detach()
{
    if (!node_)
        return;
    // Without a predecessor this link is the head, so the node itself has to point at the next
    // one.
    if (previous_)
        previous_->next_ = next_;
    else
        node_->Links = next_;
    if (next_)
        next_->previous_ = previous_;
    node_ = nullptr;
    previous_ = next_ = nullptr;
}

void CSceneNodeLink::releaseAll(ISceneNode& node)
{
    for (CSceneNodeLink* link = node.Links; link;)
    {
        CSceneNodeLink* next = link->next_;
        link->node_ = nullptr;
        link->previous_ = link->next_ = nullptr;
        link = next;
    }
    node.Links = nullptr;
}

void CSceneManagerLink::reset(ISceneManager* manager)
{
    manager_ = manager;
    root_.reset(manager ? manager->getRootSceneNode() : nullptr);
}

ISceneNode::ISceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, const core::vector3df& position,
                       const core::vector3df& rotation, const core::vector3df& scale)
    : RelativePosition(position),
      RelativeRotation(rotation),
      RelativeScale(scale),
      Id(id),
      SceneManager(manager)
{
    if (parent)
        parent->addChild(this);
    // Comes after the attachment, because the result depends on Parent.
    ISceneNode::updateAbsoluteTransformation();
}

ISceneNode::~ISceneNode()
{
    // A parent holds a reference on each child, so a node that still has one here is one whose constructor failed
    // (memory ran out) after this base had attached it: its entry goes without that reference, which died with
    // the construction.
    if (Parent)
    {
        [[maybe_unused]] ISceneNode* self = PositionInParent->release();
        detach();
    }
    CSceneNodeLink::releaseAll(*this);
    // Children held elsewhere outlive this node and must not point back at it. Those that die in
    // the clear below find Parent null and do not try to detach from a list being emptied.
    for (ISceneNode* child : Children)
        child->Parent = nullptr;
    clear(Children, ChildWalks);
    clear(Animators, AnimatorWalks);
}

void ISceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addString("Name", Name.chars());
    out->addInt("Id", Id);
    out->addVector3d("Position", getPosition());
    out->addVector3d("Rotation", getRotation());
    out->addVector3d("Scale", getScale());
    out->addBool("Visible", Visible);
    // Written as the number, which can carry several flags at once; the names in CullingNames
    // stand for one entry of CullingBits each.
    out->addInt("AutomaticCulling", s32(AutomaticCulling));
    out->addInt("DebugDataVisible", s32(DebugDataVisible));
    out->addBool("IsDebugObject", IsDebugObject);
}

void ISceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    // Values are taken without asking whether the block has them, so a block with only some of
    // them still overwrites all these fields.
    Name = in->getString("Name");
    Id = in->getInt("Id");
    setPosition(in->getVector3d("Position"));
    setRotation(in->getVector3d("Rotation"));
    setScale(in->getVector3d("Scale"));
    Visible = in->getBool("Visible");
    const s32 named = in->getEnumIndex("AutomaticCulling", CullingNames);
    // "frustum_box" has index 2 and gives CullingBits[2]; a negative index means no name matched,
    // and the value is read as a number.
    AutomaticCulling = named >= 0 ? CullingBits[named] : u32(in->getInt("AutomaticCulling"));
    DebugDataVisible = u32(in->getInt("DebugDataVisible"));
    IsDebugObject = in->getBool("IsDebugObject");
    updateAbsoluteTransformation();
}

void ISceneNode::registerForRendering()
{
    if (!Visible)
        return;
    walk(Children, ChildWalks, [](ISceneNode* child) { child->registerForRendering(); });
}

void ISceneNode::animate(u32 timeMs)
{
    if (!Visible)
        return;
    walk(Animators, AnimatorWalks,
         [this, timeMs](ISceneNodeAnimator* animator) { animator->animateNode(this, timeMs); });
    // Animators have moved the node by now, and the children build on the result. With no rotation
    // or scale, a parent moved to X = 10 puts a child at relative X = 5 at 15 within the same
    // pass.
    updateAbsoluteTransformation();
    walk(Children, ChildWalks, [timeMs](ISceneNode* child) { child->animate(timeMs); });
}

bool ISceneNode::postEventToAnimators(const SEvent& event)
{
    return walk(Animators, AnimatorWalks,
                [&event](ISceneNodeAnimator* animator)
                { return animator->isEventReceiverEnabled() && animator->OnEvent(event); });
}

core::box3df ISceneNode::getTransformedBoundingBox() const
{
    core::box3df box = getBoundingBox();
    AbsoluteTransformation.transformBoxEx(box);
    return box;
}

core::matrix4 ISceneNode::getRelativeTransformation() const
{
    // Only rotation and scale are compared, since the cached matrix holds no translation. A node
    // that merely moves costs a copy and a setTranslation.
    if (!RotationScaleValid || !sameBits(RotationScaleRotation, RelativeRotation) ||
        !sameBits(RotationScaleScale, RelativeScale))
    {
        core::matrix4 m;
        m.setRotationDegrees(RelativeRotation);
        if (!isUnitScale(RelativeScale))
            for (u32 i = 0; i < 4; ++i)
            {
                // Each axis scales its own row of four, so a scale of (2, 1, 1) doubles m[0] to
                // m[3] and leaves the others.
                m[i] *= RelativeScale.X;
                m[4 + i] *= RelativeScale.Y;
                m[8 + i] *= RelativeScale.Z;
            }
        RotationScale = m;
        RotationScaleRotation = RelativeRotation;
        RotationScaleScale = RelativeScale;
        RotationScaleValid = true;
    }
    core::matrix4 m = RotationScale;
    m.setTranslation(RelativePosition);
    return m;
}

bool ISceneNode::isVisibleWithParents() const
{
    if (!Visible)
        return false;
    return Parent ? Parent->isVisibleWithParents() : true;
}

bool ISceneNode::isAncestorOf(const ISceneNode* node) const
{
    // The search starts at the node itself, so a node counts as its own ancestor; addChild and
    // setParent rely on this to refuse it as its own parent. Null gives false.
    for (const ISceneNode* up = node; up; up = up->Parent)
        if (up == this)
            return true;
    return false;
}

void ISceneNode::addChild(ISceneNode* child)
{
    // A child that is this node or one of its ancestors would close a cycle.
    if (!child || child->isAncestorOf(this))
        return;
    if (child->SceneManager != SceneManager)
        child->setSceneManager(SceneManager);
    // The old parent's entry may be the last reference, so the child is held across the move.
    RefPtr<ISceneNode> held(child);
    child->remove();
    if (child->Parent) // an old parent that refused to let it go
        child->detach();
    Children.push_back(std::move(held));
    child->PositionInParent = std::prev(Children.end());
    child->Parent = this;
}

void ISceneNode::detach()
{
    ISceneNode* parent = Parent;
    // Cleared before the erase, which may drop the last reference and destroy this node: its
    // destructor must not detach a second time. Nothing may touch a member after the erase.
    Parent = nullptr;
    erase(parent->Children, parent->ChildWalks, PositionInParent);
}

bool ISceneNode::removeChild(ISceneNode* child)
{
    if (!child || child->Parent != this)
        return false;
    child->detach();
    return true;
}

void ISceneNode::removeAll()
{
    for (ISceneNode* child : Children)
        child->Parent = nullptr;
    clear(Children, ChildWalks);
}

void ISceneNode::remove()
{
    if (Parent)
        Parent->removeChild(this);
}

void ISceneNode::addAnimator(ISceneNodeAnimator* animator)
{
    if (animator)
        Animators.push_back(RefPtr<ISceneNodeAnimator>(animator));
}

void ISceneNode::removeAnimator(ISceneNodeAnimator* animator)
{
    for (auto it = Animators.begin(); it != Animators.end(); ++it)
        if (it->get() == animator)
        {
            erase(Animators, AnimatorWalks, it);
            return;
        }
}

void ISceneNode::removeAnimators() { clear(Animators, AnimatorWalks); }

video::SMaterial& ISceneNode::getMaterial(u32)
{
    // The base has no material: a fresh default each time, so that no caller changes what another sees.
    static video::SMaterial scratch;
    scratch = video::SMaterial();
    return scratch;
}

void ISceneNode::setParent(ISceneNode* newParent)
{
    // Refused before anything is removed, so the node stays where it was.
    if (newParent && isAncestorOf(newParent))
        return;
    RefPtr<ISceneNode> self(this);
    remove();
    if (newParent)
        newParent->addChild(this);
}

void ISceneNode::updateAbsoluteTransformation()
{
    if (Parent)
        AbsoluteTransformation = Parent->getAbsoluteTransformation() * getRelativeTransformation();
    else
        AbsoluteTransformation = getRelativeTransformation();
}

// A node type that keeps this version is left out of copies together with its subtree, because
// copyMembersFrom leaves the descent to each child's clone. It also ignores the result, so an
// override has to attach the copy to the given parent itself.
ISceneNode* ISceneNode::clone(ISceneNode*, ISceneManager*) { return nullptr; }

void ISceneNode::setSceneManager(ISceneManager* manager)
{
    SceneManager = manager;
    for (ISceneNode* child : Children)
        child->setSceneManager(manager);
}

ISceneNode* ISceneNode::copyParent(ISceneManager* manager) const
{
    // The parent belongs to this node's scene, so a copy for another manager goes under that
    // manager's root instead.
    if (!Parent || !manager || manager == SceneManager)
        return Parent;
    return manager->getRootSceneNode();
}

void ISceneNode::copyMembersFrom(const ISceneNode* source, ISceneManager* newManager)
{
    if (!source)
        return;
    Name = source->Name;
    // Copied, not recomputed: under a different parent it stays the source's until the next
    // update.
    AbsoluteTransformation = source->AbsoluteTransformation;
    RelativePosition = source->RelativePosition;
    RelativeRotation = source->RelativeRotation;
    RelativeScale = source->RelativeScale;
    Id = source->Id;
    setTriangleSelector(source->TriangleSelector.get());
    AutomaticCulling = source->AutomaticCulling;
    DebugDataVisible = source->DebugDataVisible;
    Visible = source->Visible;
    IsDebugObject = source->IsDebugObject;
    SceneManager = newManager ? newManager : source->SceneManager.get();

    // If the copy of A was placed under A, the loop over A's children comes to the copy itself,
    // and this mark makes it pass by.
    BeingFilled = true;
    for (ISceneNode* child : source->Children)
        if (!child->BeingFilled) // a copy made inside the source's subtree is not copied into itself
            child->clone(this, SceneManager);
    for (ISceneNodeAnimator* animator : source->Animators)
        if (auto copy = adopt(animator->createClone(this, SceneManager)))
            addAnimator(copy.get());
    BeingFilled = false;
}

} // namespace kel::scene

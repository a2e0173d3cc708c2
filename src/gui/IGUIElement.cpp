#include "kel/gui/IGUIElement.h"

#include "CGUIEnvironment.h"
#include "core/COwnerHandle.h"
#include "kel/core/Logging.h"
#include "kel/core/math.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/io/IAttributes.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kel::gui
{

IGUIElement::IGUIElement(EGUIElementType type, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::recti& rectangle)
    : relativeRect_(rectangle),
      absoluteRect_(rectangle),
      absoluteClippingRect_(rectangle),
      desiredRect_(rectangle),
      lastParentRect_(0, 0, 0, 0),
      scaleRect_(0, 0, 0, 0),
      id_(id),
      type_(type)
{
    // The root element of an environment holds the environment's own handle.
    if (IGUIElement* root = environment ? environment->getRootGUIElement() : nullptr)
        environment_ = root->environment_;
    if (parent)
    {
        parent->addChildToEnd(this);
        recalculateAbsolutePosition(true);
    }
}

IGUIElement::~IGUIElement()
{
    // A parent holds a reference on each child, so an element that still has one here is one whose constructor
    // failed (memory ran out) after this base had attached it: its entry goes without that reference, which died
    // with the construction, and so does a focus that it took meanwhile.
    if (parent_)
    {
        if (auto* environment = dynamic_cast<CGUIEnvironment*>(getEnvironment()))
            environment->forgetUnbuilt(this);
        [[maybe_unused]] IGUIElement* self = positionInParent_->release();
        parent_->children_.erase(positionInParent_);
        parent_ = nullptr;
    }
    for (auto& child : children_)
        child->parent_ = nullptr;
    children_.clear();
}

bool IGUIElement::OnEvent(const SEvent& event) { return parent_ ? parent_->OnEvent(event) : false; }

void IGUIElement::updateAbsolutePosition()
{
    recalculateAbsolutePosition(false);
    // Walked in place, each child and the one after it held for its call: a position update takes no memory,
    // so an element moved to another parent cannot run out once it has moved, and a child that leaves or
    // takes a sibling away meanwhile ends nothing early.
    auto at = children_.begin();
    while (at != children_.end())
    {
        if ((*at)->parent_ != this) // an entry made for a child that is still on its way here
        {
            ++at;
            continue;
        }
        const RefPtr<IGUIElement> child = *at;
        const RefPtr<IGUIElement> next = std::next(at) == children_.end() ? nullptr : *std::next(at);
        child->updateAbsolutePosition();
        if (child->parent_ == this)
            at = std::next(child->positionInParent_);
        else if (next && next->parent_ == this)
            at = next->positionInParent_;
        else
            break;
    }
}

bool IGUIElement::isPointInside(const core::vector2di& point) const
{
    return absoluteClippingRect_.isPointInside(point);
}

void IGUIElement::addChild(IGUIElement* child)
{
    if (attach(child))
        child->updateAbsolutePosition();
}

void IGUIElement::addChildToEnd(IGUIElement* child) { attach(child); }

bool IGUIElement::attach(IGUIElement* child)
{
    if (!child)
        return false;
    // This element itself or one of its ancestors would become its own descendant, and every walk down the
    // tree would run forever.
    if (child == this || isDescendantOf(child))
    {
        Logging::log("Could not add a GUI element as a child of itself or of one of its descendants",
                     child->getTypeName(), LOG_WARNING);
        return false;
    }
    if (child->parent_ == this)
    {
        // A child added again only moves to the end: leaving first would tell this element that it lost the
        // child, and a modal screen that lost its last child removes itself, which may destroy it here.
        IGUIElement::bringToFront(child);
        child->lastParentRect_ = absoluteRect_;
        return true;
    }
    // The new entry comes first, while the child is still where it was: memory that runs out for it leaves the
    // child there. Until the child takes this element as parent, every walk over these children passes it by.
    children_.push_back(RefPtr<IGUIElement>(child));
    const ChildList::iterator entry = std::prev(children_.end());
    const auto take = [&]
    {
        // An element lives in the GUI of the tree it stands in; the one it came from may go first.
        if (environment_ && child->environment_ != environment_)
            child->setEnvironment(environment_);
        child->positionInParent_ = entry;
        child->lastParentRect_ = absoluteRect_;
        child->parent_ = this;
    };
    try
    {
        child->remove();
    }
    catch (const std::bad_alloc&)
    {
        // An old parent that ran out after it had let the child go: the child moves on here rather than be lost.
        if (child->parent_)
            children_.erase(entry);
        else
            take();
        throw;
    }
    if (child->parent_) // an old parent whose removeChild kept it
        child->parent_->unlinkChild(child);
    take();
    return true;
}

IGUIEnvironment* IGUIElement::getEnvironment() const { return environment_ ? environment_->get() : nullptr; }

void IGUIElement::setEnvironment(const RefPtr<CGUIEnvironmentHandle>& environment)
{
    environment_ = environment;
    for (auto& child : children_)
        child->setEnvironment(environment);
}

RefPtr<IGUIElement> IGUIElement::unlinkChild(IGUIElement* child)
{
    // A child knows its entry, so leaving costs the same whatever the number of siblings.
    if (!child || child->parent_ != this)
        return nullptr;
    RefPtr<IGUIElement> held = std::move(*child->positionInParent_);
    children_.erase(child->positionInParent_);
    return held;
}

void IGUIElement::removeChild(IGUIElement* child)
{
    RefPtr<IGUIElement> held = unlinkChild(child);
    if (held)
        held->parent_ = nullptr;
}

void IGUIElement::remove()
{
    if (parent_)
        parent_->removeChild(this);
}

std::vector<RefPtr<IGUIElement>> IGUIElement::snapshotChildren() const
{
    return std::vector<RefPtr<IGUIElement>>(children_.begin(), children_.end());
}

void IGUIElement::draw()
{
    if (!isVisible())
        return;
    for (auto& child : snapshotChildren())
        if (child->parent_ == this)
            child->draw();
}

void IGUIElement::OnPostRender(u32 timeMs)
{
    if (!isVisible())
        return;
    for (auto& child : snapshotChildren())
        if (child->parent_ == this)
            child->OnPostRender(timeMs);
}

void IGUIElement::move(core::vector2di absoluteMovement) { setRelativePosition(desiredRect_ + absoluteMovement); }

bool IGUIElement::isVisible() const { return visible_; }

void IGUIElement::setVisible(bool visible) { visible_ = visible; }

bool IGUIElement::isSubElement() const { return subElement_; }

void IGUIElement::setSubElement(bool subElement) { subElement_ = subElement; }

bool IGUIElement::isEnabled() const
{
    if (isSubElement() && enabled_ && parent_)
        return parent_->isEnabled();
    return enabled_;
}

void IGUIElement::setEnabled(bool enabled) { enabled_ = enabled; }

void IGUIElement::setText(const wchar* text) { text_ = text ? text : L""; }

const wchar* IGUIElement::getText() const { return text_.chars(); }

void IGUIElement::setToolTipText(const wchar* text) { toolTipText_ = text ? text : L""; }

const core::stringw& IGUIElement::getToolTipText() const { return toolTipText_; }

s32 IGUIElement::getID() const { return id_; }

void IGUIElement::setID(s32 id) { id_ = id; }

// A child changes its place among its siblings by relinking its own entry, which takes no memory: every call
// that reorders the children (a tab control keeping its scroll buttons on top) then cannot run out on the way.

bool IGUIElement::bringToFront(IGUIElement* child)
{
    if (!child || child->parent_ != this)
        return false;
    children_.move_before(children_.end(), child->positionInParent_);
    return true;
}

bool IGUIElement::sendToBack(IGUIElement* child)
{
    if (!child || child->parent_ != this)
        return false;
    children_.move_before(children_.begin(), child->positionInParent_);
    return true;
}

const IGUIElement::ChildList& IGUIElement::getChildren() const { return children_; }

IGUIElement* IGUIElement::getElementFromId(s32 id, bool searchChildren) const
{
    for (const auto& child : children_)
    {
        if (child->getID() == id)
            return child.get();
        if (searchChildren)
            if (IGUIElement* found = child->getElementFromId(id, true))
                return found;
    }
    return nullptr;
}

bool IGUIElement::hasType(EGUIElementType type) const { return type == type_; }

const c8* IGUIElement::getTypeName() const
{
    return type_ >= 0 && type_ < GUI_ELEMENT_COUNT ? GUIElementTypeNames[type_] : nullptr;
}

const c8* IGUIElement::getName() const { return name_.chars(); }

void IGUIElement::setName(const c8* name) { name_ = name ? name : ""; }

void IGUIElement::setName(const core::stringc& name) { name_ = name; }

void IGUIElement::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    out->addString("Name", name_.chars());
    out->addInt("Id", id_);
    out->addStringW("Caption", getText());
    out->addRect("Rect", desiredRect_);
    out->addPosition2d("MinSize", core::vector2di(s32(minSize_.Width), s32(minSize_.Height)));
    out->addPosition2d("MaxSize", core::vector2di(s32(maxSize_.Width), s32(maxSize_.Height)));
    out->addEnumValue("LeftAlign", alignLeft_, GUIAlignmentNames);
    out->addEnumValue("RightAlign", alignRight_, GUIAlignmentNames);
    out->addEnumValue("TopAlign", alignTop_, GUIAlignmentNames);
    out->addEnumValue("BottomAlign", alignBottom_, GUIAlignmentNames);
    out->addBool("Visible", visible_);
    out->addBool("Enabled", enabled_);
    out->addBool("TabStop", tabStop_);
    out->addBool("TabGroup", tabGroup_);
    out->addInt("TabOrder", tabOrder_);
    out->addBool("NoClip", noClip_);
}

namespace
{

// An alignment that is missing or names none of the four reads as "upperLeft".
EGUIAlignment readAlignment(const io::IAttributes* in, const c8* name)
{
    const s32 index = in->getEnumIndex(name, GUIAlignmentNames);
    return index < 0 ? GUI_ALIGNMENT_UPPER_LEFT : EGUIAlignment(index);
}

core::dimension2du readSize(const io::IAttributes* in, const c8* name)
{
    const core::vector2di value = in->getPosition2d(name);
    return {u32(std::max(value.X, 0)), u32(std::max(value.Y, 0))};
}

} // namespace

void IGUIElement::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    setName(in->getString("Name"));
    setID(in->getInt("Id"));
    setText(in->getStringW("Caption").chars());
    setVisible(in->getBool("Visible"));
    setEnabled(in->getBool("Enabled"));
    tabStop_ = in->getBool("TabStop");
    tabGroup_ = in->getBool("TabGroup");
    tabOrder_ = in->getInt("TabOrder");
    setMaxSize(readSize(in, "MaxSize"));
    setMinSize(readSize(in, "MinSize"));
    setAlignment(readAlignment(in, "LeftAlign"), readAlignment(in, "RightAlign"), readAlignment(in, "TopAlign"),
                 readAlignment(in, "BottomAlign"));
    setRelativePosition(in->getRect("Rect"));
    setNotClipped(in->getBool("NoClip"));
}

void IGUIElement::setMaxSize(core::dimension2du size)
{
    maxSize_ = size;
    updateAbsolutePosition();
}

void IGUIElement::setMinSize(core::dimension2du size)
{
    minSize_ = {std::max(size.Width, 1u), std::max(size.Height, 1u)};
    updateAbsolutePosition();
}

void IGUIElement::setNotClipped(bool noClip)
{
    noClip_ = noClip;
    updateAbsolutePosition();
}

namespace
{

// The fraction of the parent's size at which a scaled edge sits; a parent of size 0 keeps the old fraction.
void storeFraction(f32& fraction, s32 edge, s32 parentSize)
{
    if (parentSize != 0)
        fraction = f32(edge) / f32(parentSize);
}

s32 scaledEdge(f32 fraction, f32 base) { return core::saturatingCast<s32>(std::floor(fraction * base + 0.5f)); }

s32 alignedEdge(s32 edge, EGUIAlignment alignment, s32 change, f32 fraction, f32 base)
{
    switch (alignment)
    {
    case GUI_ALIGNMENT_LOWER_RIGHT:
        return edge + change;
    case GUI_ALIGNMENT_CENTER:
        return edge + change / 2;
    case GUI_ALIGNMENT_SCALE:
        return scaledEdge(fraction, base);
    default:
        return edge;
    }
}

} // namespace

void IGUIElement::setAlignment(EGUIAlignment left, EGUIAlignment right, EGUIAlignment top, EGUIAlignment bottom)
{
    alignLeft_ = left;
    alignRight_ = right;
    alignTop_ = top;
    alignBottom_ = bottom;
    if (!parent_)
        return;
    const core::recti& parentRect = parent_->getAbsolutePosition();
    const s32 width = parentRect.getWidth();
    const s32 height = parentRect.getHeight();
    if (left == GUI_ALIGNMENT_SCALE)
        storeFraction(scaleRect_.UpperLeftCorner.X, desiredRect_.UpperLeftCorner.X, width);
    if (right == GUI_ALIGNMENT_SCALE)
        storeFraction(scaleRect_.LowerRightCorner.X, desiredRect_.LowerRightCorner.X, width);
    if (top == GUI_ALIGNMENT_SCALE)
        storeFraction(scaleRect_.UpperLeftCorner.Y, desiredRect_.UpperLeftCorner.Y, height);
    if (bottom == GUI_ALIGNMENT_SCALE)
        storeFraction(scaleRect_.LowerRightCorner.Y, desiredRect_.LowerRightCorner.Y, height);
}

void IGUIElement::setRelativePosition(const core::recti& rectangle)
{
    desiredRect_ = rectangle;
    // setAlignment stores the fractions of the desired rect's scaled edges.
    setAlignment(alignLeft_, alignRight_, alignTop_, alignBottom_);
    updateAbsolutePosition();
}

void IGUIElement::recalculateAbsolutePosition(bool recursive)
{
    core::recti parentRect(0, 0, 0, 0);
    core::recti outerClip;
    if (parent_)
    {
        parentRect = parent_->getAbsolutePosition();
        if (noClip_)
        {
            const IGUIElement* root = parent_;
            while (root->parent_)
                root = root->parent_;
            outerClip = root->absoluteClippingRect_;
        }
        else
            outerClip = parent_->absoluteClippingRect_;
    }

    const s32 dx = parentRect.getWidth() - lastParentRect_.getWidth();
    const s32 dy = parentRect.getHeight() - lastParentRect_.getHeight();
    const bool scaleX = alignLeft_ == GUI_ALIGNMENT_SCALE || alignRight_ == GUI_ALIGNMENT_SCALE;
    const bool scaleY = alignTop_ == GUI_ALIGNMENT_SCALE || alignBottom_ == GUI_ALIGNMENT_SCALE;
    const f32 fw = scaleX ? f32(parentRect.getWidth()) : 0.0f;
    const f32 fh = scaleY ? f32(parentRect.getHeight()) : 0.0f;

    auto& d = desiredRect_;
    d.UpperLeftCorner.X = alignedEdge(d.UpperLeftCorner.X, alignLeft_, dx, scaleRect_.UpperLeftCorner.X, fw);
    d.LowerRightCorner.X = alignedEdge(d.LowerRightCorner.X, alignRight_, dx, scaleRect_.LowerRightCorner.X, fw);
    d.UpperLeftCorner.Y = alignedEdge(d.UpperLeftCorner.Y, alignTop_, dy, scaleRect_.UpperLeftCorner.Y, fh);
    d.LowerRightCorner.Y = alignedEdge(d.LowerRightCorner.Y, alignBottom_, dy, scaleRect_.LowerRightCorner.Y, fh);

    relativeRect_ = d;
    const s32 w = relativeRect_.getWidth();
    const s32 h = relativeRect_.getHeight();
    if (w < s32(minSize_.Width))
        relativeRect_.LowerRightCorner.X = relativeRect_.UpperLeftCorner.X + s32(minSize_.Width);
    if (h < s32(minSize_.Height))
        relativeRect_.LowerRightCorner.Y = relativeRect_.UpperLeftCorner.Y + s32(minSize_.Height);
    if (maxSize_.Width != 0 && w > s32(maxSize_.Width))
        relativeRect_.LowerRightCorner.X = relativeRect_.UpperLeftCorner.X + s32(maxSize_.Width);
    if (maxSize_.Height != 0 && h > s32(maxSize_.Height))
        relativeRect_.LowerRightCorner.Y = relativeRect_.UpperLeftCorner.Y + s32(maxSize_.Height);
    if (relativeRect_.LowerRightCorner.X < relativeRect_.UpperLeftCorner.X)
        std::swap(relativeRect_.LowerRightCorner.X, relativeRect_.UpperLeftCorner.X);
    if (relativeRect_.LowerRightCorner.Y < relativeRect_.UpperLeftCorner.Y)
        std::swap(relativeRect_.LowerRightCorner.Y, relativeRect_.UpperLeftCorner.Y);

    absoluteRect_ = relativeRect_ + parentRect.UpperLeftCorner;
    if (!parent_)
        outerClip = absoluteRect_;
    absoluteClippingRect_ = absoluteRect_;
    absoluteClippingRect_.clipAgainst(outerClip);
    lastParentRect_ = parentRect;

    // Only rectangles change below: nothing can leave the list while it is walked.
    if (recursive)
        for (auto& child : children_)
            if (child->parent_ == this)
                child->recalculateAbsolutePosition(true);
}

IGUIElement* IGUIElement::getTabGroup()
{
    IGUIElement* element = this;
    while (element && !element->isTabGroup())
        element = element->parent_;
    return element;
}

void IGUIElement::setTabOrder(s32 index)
{
    if (index >= 0)
    {
        tabOrder_ = index;
        return;
    }
    tabOrder_ = 0;
    IGUIElement* group = getTabGroup();
    if (!group)
        return;
    if (group == this)
        while (group->parent_)
            group = group->parent_;
    IGUIElement* first = nullptr;
    IGUIElement* closest = nullptr;
    group->getNextElement(-1, true, tabGroup_, first, closest, true);
    if (first)
        tabOrder_ = first->getTabOrder() + 1;
}

IGUIElement* IGUIElement::getElementFromPoint(const core::vector2di& point)
{
    if (!isVisible())
        return nullptr;
    for (auto child = children_.rbegin(); child != children_.rend(); ++child)
        if (IGUIElement* found = (*child)->getElementFromPoint(point))
            return found;
    return isPointInside(point) ? this : nullptr;
}

bool IGUIElement::getNextElement(s32 startOrder, bool reverse, bool group, IGUIElement*& first, IGUIElement*& closest,
                                 bool includeInvisible) const
{
    s32 wanted = startOrder + (reverse ? -1 : 1);
    if (wanted == -2)
        wanted = 1073741824;
    for (const auto& childRef : children_)
    {
        IGUIElement* child = childRef.get();
        if (!includeInvisible && !child->isVisible())
            continue;
        if (!group && child->isTabGroup())
            continue;
        if (child->isTabStop() && child->isTabGroup() == group)
        {
            const s32 order = child->getTabOrder();
            if (order == wanted)
            {
                closest = child;
                return true;
            }
            if (!closest)
            {
                if (reverse ? order < startOrder : order > startOrder)
                    closest = child;
            }
            else
            {
                const s32 best = closest->getTabOrder();
                if (reverse ? (best < order && order < startOrder) : (startOrder < order && order < best))
                    closest = child;
            }
            if (!first || (reverse ? order > first->getTabOrder() : order < first->getTabOrder()))
                first = child;
        }
        if (child->getNextElement(startOrder, reverse, group, first, closest, false))
            return true;
    }
    return false;
}

bool IGUIElement::isDescendantOf(const IGUIElement* ancestor) const
{
    for (const IGUIElement* element = parent_; element; element = element->parent_)
        if (element == ancestor)
            return true;
    return false;
}

bool IGUIElement::sendToParent(EGUIEventType type, IGUIElement* other)
{
    if (!parent_)
        return false;
    return parent_->OnEvent(makeGUIEvent(this, other, type));
}

} // namespace kel::gui

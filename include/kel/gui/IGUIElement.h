#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/RefPtr.h"
#include "kel/core/SEvent.h"
#include "kel/core/dimension2d.h"
#include "kel/core/list.h"
#include "kel/core/rect.h"
#include "kel/core/string.h"
#include "kel/gui/EGUIElementTypes.h"

#include <vector>

namespace kel::io
{
class IAttributes;
struct SAttributeReadWriteOptions;
} // namespace kel::io

namespace kel::core
{
template <class T>
class COwnerHandle;
} // namespace kel::core

namespace kel::gui
{

class IGUIEnvironment;
class IGUIElement;
/// What every element holds of its environment: the environment while it is there, null once it is gone.
using CGUIEnvironmentHandle = core::COwnerHandle<IGUIEnvironment>;

/// A GUI event record of `type` from `caller` about `other` (null when none).
inline SEvent makeGUIEvent(IGUIElement* caller, IGUIElement* other, EGUIEventType type)
{
    SEvent event{};
    event.EventType = EVENT_GUI;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.Element = other;
    event.GUIEvent.EventType = type;
    return event;
}

/// The base of every GUI element: its place in the element tree, its rectangles and how they follow the
/// parent, its flags, texts, id and tab data, and the common part of GUI files.
///
/// A parent holds one reference on each child; a new element attaches itself to the parent it is given, and
/// the environment's add calls leave the parent's reference as the only one, so `remove` destroys the element
/// unless somebody else holds it. Handlers may remove any element, themselves included, while they are
/// called: the walks over children hold the child they visit and skip children that left meanwhile.
class IGUIElement : public virtual IReferenceCounted, public IEventReceiver
{
public:
    using ChildList = core::list<RefPtr<IGUIElement>>;

    /// Attaches the element at the end of `parent`'s children when `parent` is not null. The environment is
    /// not held, and an element may outlive it; an element in a tree takes the environment of its parent, with
    /// its children.
    IGUIElement(EGUIElementType type, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                const core::recti& rectangle);
    ~IGUIElement() override;

    /// Passes the event to the parent; false without one.
    bool OnEvent(const SEvent& event) override;
    /// Recomputes this element's rectangles, then those of the children.
    virtual void updateAbsolutePosition();
    /// True inside the absolute clipping rect, borders included.
    virtual bool isPointInside(const core::vector2di& point) const;
    /// Moves `child` here from wherever it was and places it; from another environment's tree it comes with
    /// its children into this element's environment. Nothing for null; this element itself and its ancestors,
    /// which would make the tree contain itself, are refused with a logged warning. Memory that runs out
    /// throws `std::bad_alloc` before the child has moved: it stays where it was.
    virtual void addChild(IGUIElement* child);
    /// Detaches and drops `child` (which may destroy it); nothing when it is not a child.
    virtual void removeChild(IGUIElement* child);
    /// Leaves the parent, which may destroy the element.
    virtual void remove();
    /// Draws the children in order when visible.
    virtual void draw();
    /// Runs the children's post-render step when visible; `timeMs` is the virtual clock in milliseconds.
    virtual void OnPostRender(u32 timeMs);
    /// Moves the desired rect by `absoluteMovement` pixels.
    virtual void move(core::vector2di absoluteMovement);
    /// The own flag, not the parents'.
    virtual bool isVisible() const;
    virtual void setVisible(bool visible);
    /// Sub-elements are parts of a composite element: not saved, and disabled with their parent.
    virtual bool isSubElement() const;
    virtual void setSubElement(bool subElement);
    /// The own flag; a sub-element also follows its parent.
    virtual bool isEnabled() const;
    virtual void setEnabled(bool enabled);
    /// Copies the caption; null empties it.
    virtual void setText(const wchar* text);
    virtual const wchar* getText() const;
    /// Copies the tool tip text; null empties it.
    virtual void setToolTipText(const wchar* text);
    virtual const core::stringw& getToolTipText() const;
    virtual s32 getID() const;
    virtual void setID(s32 id);
    /// Makes `child` the last child (drawn last, hit first); false when it is not a child.
    virtual bool bringToFront(IGUIElement* child);
    /// Makes `child` the first child; false when it is not a child.
    virtual bool sendToBack(IGUIElement* child);
    virtual const ChildList& getChildren() const;
    /// The first child with the id, depth first with `searchChildren`; null when none. Not held.
    virtual IGUIElement* getElementFromId(s32 id, bool searchChildren = false) const;
    virtual bool hasType(EGUIElementType type) const;
    /// The name from `GUIElementTypeNames`.
    virtual const c8* getTypeName() const;
    virtual const c8* getName() const;
    /// Copies the name; null empties it.
    virtual void setName(const c8* name);
    virtual void setName(const core::stringc& name);
    /// Writes the sixteen base keys, "Name" to "NoClip".
    virtual void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const;
    /// Reads the base keys through the setters; a missing key reads as its kind's default.
    virtual void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr);

    /// Not held; null for the root and detached elements.
    IGUIElement* getParent() const { return parent_; }
    const core::recti& getRelativePosition() const { return relativeRect_; }
    const core::recti& getAbsolutePosition() const { return absoluteRect_; }
    const core::recti& getAbsoluteClippingRect() const { return absoluteClippingRect_; }
    EGUIElementType getType() const { return type_; }
    /// Not held; null once the environment is gone (or when the element was made without one), and then the
    /// element draws nothing and asks for no focus.
    IGUIEnvironment* getEnvironment() const;

    /// Appends `child` (grabbed) after taking it from its old parent; does not place it. Refuses what
    /// `addChild` refuses, and runs out of memory as it does.
    void addChildToEnd(IGUIElement* child);
    /// Asks for `rectangle` relative to the parent; edges aligned to scale keep their fractions.
    void setRelativePosition(const core::recti& rectangle);
    /// Sets how each edge follows the parent; takes effect at the next position update.
    void setAlignment(EGUIAlignment left, EGUIAlignment right, EGUIAlignment top, EGUIAlignment bottom);
    /// 0 means no limit.
    void setMaxSize(core::dimension2du size);
    /// A width or height of 0 becomes 1.
    void setMinSize(core::dimension2du size);
    /// Clips against the root instead of the parent.
    void setNotClipped(bool noClip);
    bool isNotClipped() const { return noClip_; }
    void setTabStop(bool enable) { tabStop_ = enable; }
    bool isTabStop() const { return tabStop_; }
    void setTabGroup(bool isGroup) { tabGroup_ = isGroup; }
    bool isTabGroup() const { return tabGroup_; }
    /// A negative index numbers the element after the highest order of its tab group.
    void setTabOrder(s32 index);
    s32 getTabOrder() const { return tabOrder_; }
    /// This element or its nearest ancestor that is a tab group; null when none.
    IGUIElement* getTabGroup();
    /// The topmost visible element under the point in this subtree, or null. Not held.
    IGUIElement* getElementFromPoint(const core::vector2di& point);
    /// Searches the subtree for the tab-order neighbour of `startOrder`: `closest` the nearest order beyond it
    /// in the search direction, `first` the lowest (reverse: highest) order. True when the next order itself
    /// was found.
    bool getNextElement(s32 startOrder, bool reverse, bool group, IGUIElement*& first, IGUIElement*& closest,
                        bool includeInvisible = false) const;
    /// True when `ancestor` is this element's parent, grandparent and so on.
    bool isDescendantOf(const IGUIElement* ancestor) const;

protected:
    /// Places the element in its parent; with `recursive` the children too.
    void recalculateAbsolutePosition(bool recursive);
    /// Sends a GUI event of `type` with this element as caller to the parent; false without a parent.
    bool sendToParent(EGUIEventType type, IGUIElement* other = nullptr);
    /// Unlinks `child` without dropping it; the returned reference keeps it alive.
    RefPtr<IGUIElement> unlinkChild(IGUIElement* child);
    /// The children at the start of a walk, each held, so handlers may change the list.
    std::vector<RefPtr<IGUIElement>> snapshotChildren() const;

    ChildList children_;
    IGUIElement* parent_ = nullptr;
    core::recti relativeRect_;
    core::recti absoluteRect_;
    core::recti absoluteClippingRect_;
    core::recti desiredRect_;
    core::recti lastParentRect_;
    core::rectf scaleRect_;
    core::dimension2du maxSize_{0, 0};
    core::dimension2du minSize_{1, 1};
    bool visible_ = true;
    bool enabled_ = true;
    bool subElement_ = false;
    bool noClip_ = false;
    core::stringw text_;
    core::stringw toolTipText_;
    core::stringc name_;
    s32 id_;
    bool tabStop_ = false;
    s32 tabOrder_ = -1;
    bool tabGroup_ = false;
    EGUIAlignment alignLeft_ = GUI_ALIGNMENT_UPPER_LEFT;
    EGUIAlignment alignRight_ = GUI_ALIGNMENT_UPPER_LEFT;
    EGUIAlignment alignTop_ = GUI_ALIGNMENT_UPPER_LEFT;
    EGUIAlignment alignBottom_ = GUI_ALIGNMENT_UPPER_LEFT;
    EGUIElementType type_;

private:
    friend class CGUIEnvironment;

    /// The common part of `addChild` and `addChildToEnd`; false when nothing was attached.
    bool attach(IGUIElement* child);
    /// Gives the element and its subtree `environment`.
    void setEnvironment(const RefPtr<CGUIEnvironmentHandle>& environment);

    /// Cleared by the environment as it goes; the root's is that of its own environment.
    RefPtr<CGUIEnvironmentHandle> environment_;
    /// This element's entry in its parent's children, valid while it has a parent.
    ChildList::iterator positionInParent_;
};

} // namespace kel::gui

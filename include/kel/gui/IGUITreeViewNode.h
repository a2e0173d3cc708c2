#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/types.h"

namespace kel::gui
{

class IGUITreeView;

/// One node of a tree view: a text, an icon text, two image-list indices, two user data slots, an expanded
/// flag and an ordered list of children. A parent holds one reference on each child; the calls that create a
/// child return it without one for the caller. A node taken out of its tree keeps its own children but
/// belongs to no tree view and no parent any more.
class IGUITreeViewNode : public virtual IReferenceCounted
{
public:
    /// Null once the node left its tree or the tree view is gone.
    virtual IGUITreeView* getOwner() const = 0;
    /// Null for the root and for a node taken out of its tree.
    virtual IGUITreeViewNode* getParent() const = 0;
    virtual const wchar* getText() const = 0;
    /// Null empties the text.
    virtual void setText(const wchar* text) = 0;
    /// Glyphs of the tree view's icon font drawn before or after the image.
    virtual const wchar* getIcon() const = 0;
    /// Null empties the icon text.
    virtual void setIcon(const wchar* icon) = 0;
    /// An index into the tree view's image list; negative for none.
    virtual s32 getImageIndex() const = 0;
    virtual void setImageIndex(s32 imageIndex) = 0;
    /// The image shown while the node is selected; negative uses the image index.
    virtual s32 getSelectedImageIndex() const = 0;
    virtual void setSelectedImageIndex(s32 imageIndex) = 0;
    /// User data, not owned.
    virtual void* getData() const = 0;
    virtual void setData(void* data) = 0;
    /// A user object the node holds a reference on.
    virtual IReferenceCounted* getData2() const = 0;
    virtual void setData2(IReferenceCounted* data) = 0;
    virtual u32 getChildCount() const = 0;
    /// Takes every child out of the tree.
    virtual void clearChildren() = 0;
    virtual bool hasChildren() const = 0;
    /// A new last child; null texts are empty, `data2` is held. Memory that runs out throws `std::bad_alloc`,
    /// with the node as it was; so do the other calls that add a child.
    virtual IGUITreeViewNode* addChildBack(const wchar* text, const wchar* icon = nullptr, s32 imageIndex = -1,
                                           s32 selectedImageIndex = -1, void* data = nullptr,
                                           IReferenceCounted* data2 = nullptr) = 0;
    /// A new first child.
    virtual IGUITreeViewNode* addChildFront(const wchar* text, const wchar* icon = nullptr, s32 imageIndex = -1,
                                            s32 selectedImageIndex = -1, void* data = nullptr,
                                            IReferenceCounted* data2 = nullptr) = 0;
    /// A new child right after `other`; null when `other` is not a child of this node.
    virtual IGUITreeViewNode* insertChildAfter(IGUITreeViewNode* other, const wchar* text, const wchar* icon = nullptr,
                                               s32 imageIndex = -1, s32 selectedImageIndex = -1, void* data = nullptr,
                                               IReferenceCounted* data2 = nullptr) = 0;
    /// A new child right before `other`; null when `other` is not a child of this node.
    virtual IGUITreeViewNode* insertChildBefore(IGUITreeViewNode* other, const wchar* text, const wchar* icon = nullptr,
                                                s32 imageIndex = -1, s32 selectedImageIndex = -1, void* data = nullptr,
                                                IReferenceCounted* data2 = nullptr) = 0;
    virtual IGUITreeViewNode* getFirstChild() const = 0;
    virtual IGUITreeViewNode* getLastChild() const = 0;
    /// Null for the first child and for a node without parent.
    virtual IGUITreeViewNode* getPrevSibling() const = 0;
    /// Null for the last child and for a node without parent.
    virtual IGUITreeViewNode* getNextSibling() const = 0;
    /// The next row in display order (depth first through expanded nodes), null after the last.
    virtual IGUITreeViewNode* getNextVisible() const = 0;
    /// Takes the child out of the tree, which destroys it unless held elsewhere; false when it is no child.
    virtual bool deleteChild(IGUITreeViewNode* child) = 0;
    /// Swaps the child with its previous sibling; false for the first child or no child.
    virtual bool moveChildUp(IGUITreeViewNode* child) = 0;
    /// Swaps the child with its next sibling; false for the last child or no child.
    virtual bool moveChildDown(IGUITreeViewNode* child) = 0;
    virtual bool getExpanded() const = 0;
    /// Sends no event and leaves the selection alone.
    virtual void setExpanded(bool expanded) = 0;
    /// Whether the owner's selected node is this one.
    virtual bool getSelected() const = 0;
    /// Selects this node, or clears the selection when it is this node; no event.
    virtual void setSelected(bool selected) = 0;
    virtual bool isRoot() const = 0;
    /// 0 for the root, 1 for its children and so on.
    virtual s32 getLevel() const = 0;
    /// True when every ancestor is expanded.
    virtual bool isVisible() const = 0;
};

} // namespace kel::gui

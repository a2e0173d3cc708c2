/*
 * Declares one entry of a tree: its texts, images, user data, expanded flag and children.
 * Ownership runs downwards only, with children counted and the links to parent and view plain
 * pointers, so no reference cycle keeps a branch alive. Adding, removing and moving go through the
 * parent, which keeps the stored positions in step. Setters change the node alone and notify
 * nobody; the view picks up the new values at its next draw.
 */
#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/string.h"
#include "kel/gui/IGUITreeViewNode.h"

#include <vector>

namespace kel::gui
{

class CGUITreeView;

class CGUITreeViewNode : public IGUITreeViewNode
{
public:
    CGUITreeViewNode(CGUITreeView* owner, CGUITreeViewNode* parent);
    ~CGUITreeViewNode() override;

    IGUITreeView* getOwner() const override;
    IGUITreeViewNode* getParent() const override { return parent_; }
    const wchar* getText() const override { return text_.chars(); }
    // Null is stored as an empty text.
    void setText(const wchar* text) override { text_ = text ? text : L""; }
    const wchar* getIcon() const override { return icon_.chars(); }
    void setIcon(const wchar* icon) override { icon_ = icon ? icon : L""; }
    s32 getImageIndex() const override { return imageIndex_; }
    void setImageIndex(s32 imageIndex) override { imageIndex_ = imageIndex; }
    s32 getSelectedImageIndex() const override { return selectedImageIndex_; }
    void setSelectedImageIndex(s32 imageIndex) override { selectedImageIndex_ = imageIndex; }
    // A plain pointer that the node neither frees nor interprets; use data2 for an object the node
    // should keep alive.
    void* getData() const override { return data_; }
    void setData(void* data) override { data_ = data; }
    IReferenceCounted* getData2() const override { return data2_.get(); }
    void setData2(IReferenceCounted* data) override { data2_ = data; }
    u32 getChildCount() const override { return u32(children_.size()); }
    void clearChildren() override;
    bool hasChildren() const override { return !children_.empty(); }
    IGUITreeViewNode* addChildBack(const wchar* text, const wchar* icon = nullptr, s32 imageIndex = -1,
                                   s32 selectedImageIndex = -1, void* data = nullptr,
                                   IReferenceCounted* data2 = nullptr) override;
    IGUITreeViewNode* addChildFront(const wchar* text, const wchar* icon = nullptr, s32 imageIndex = -1,
                                    s32 selectedImageIndex = -1, void* data = nullptr,
                                    IReferenceCounted* data2 = nullptr) override;
    IGUITreeViewNode* insertChildAfter(IGUITreeViewNode* other, const wchar* text, const wchar* icon = nullptr,
                                       s32 imageIndex = -1, s32 selectedImageIndex = -1, void* data = nullptr,
                                       IReferenceCounted* data2 = nullptr) override;
    IGUITreeViewNode* insertChildBefore(IGUITreeViewNode* other, const wchar* text, const wchar* icon = nullptr,
                                        s32 imageIndex = -1, s32 selectedImageIndex = -1, void* data = nullptr,
                                        IReferenceCounted* data2 = nullptr) override;
    IGUITreeViewNode* getFirstChild() const override;
    IGUITreeViewNode* getLastChild() const override;
    IGUITreeViewNode* getPrevSibling() const override { return sibling(-1); }
    IGUITreeViewNode* getNextSibling() const override { return sibling(1); }
    IGUITreeViewNode* getNextVisible() const override;
    bool deleteChild(IGUITreeViewNode* child) override;
    // Up means towards the first child. False if the child is already first or belongs elsewhere.
    bool moveChildUp(IGUITreeViewNode* child) override { return swapWithNeighbour(child, -1); }
    bool moveChildDown(IGUITreeViewNode* child) override { return swapWithNeighbour(child, 1); }
    bool getExpanded() const override { return expanded_; }
    // Changes only this node's flag: descendants keep theirs and reappear as they were when it is
    // opened again. No event is sent, unlike a click on the box.
    void setExpanded(bool expanded) override { expanded_ = expanded; }
    bool getSelected() const override;
    void setSelected(bool selected) override;
    bool isRoot() const override;
    s32 getLevel() const override;
    bool isVisible() const override;

    /// Leaves the tree: no owner and no parent for this node, no owner below it, and no selection inside it.
    void detach();

private:
    /// Where `child` stands among the children; -1 when it is none of them.
    s32 indexOf(const IGUITreeViewNode* child) const;
    // The node `step` places away under the same parent; null past either end or without a parent.
    IGUITreeViewNode* sibling(s32 step) const;
    // The node is built first and then placed at `at`, which must not exceed the child count.
    IGUITreeViewNode* insertChild(u32 at, const wchar* text, const wchar* icon, s32 imageIndex, s32 selectedImageIndex,
                                  void* data, IReferenceCounted* data2);
    bool swapWithNeighbour(IGUITreeViewNode* child, s32 step);
    // Has to follow every insertion or removal, starting at the first position that changed.
    void renumberFrom(u32 first);
    // Clears the owner, and the selection if it lies here, for this node and all nodes below.
    void forgetOwner();

    // Not counted, and null once the node has left the tree, so each use must check it first.
    CGUITreeView* owner_;
    // Not counted: the parent holds this node and detaches it before letting go. Null for the root
    // and for a detached node.
    CGUITreeViewNode* parent_;
    core::stringw text_;
    core::stringw icon_;
    // A negative index draws no image and reserves no room for one.
    s32 imageIndex_ = -1;
    // A negative index falls back to imageIndex_ when the node is selected.
    s32 selectedImageIndex_ = -1;
    void* data_ = nullptr;
    RefPtr<IReferenceCounted> data2_;
    // Nodes start collapsed; the view opens only its root.
    bool expanded_ = false;
    std::vector<RefPtr<CGUITreeViewNode>> children_;
    // The position in the parent's children, so that siblings are found without a search.
    u32 indexInParent_ = 0;
};

} // namespace kel::gui

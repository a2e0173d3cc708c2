/*
 * Keeps the nodes of a tree: each parent holds counted references to its children, and each child
 * knows its parent, its owner view and its own index. Every change to children_ must restore those
 * indices, because indexOf and the sibling lookups rely on them instead of searching. Nodes
 * leaving the tree pass through detach, which cuts the links to parent and view and clears a
 * selection inside the removed branch, so a node still held elsewhere can live on.
 */
#include "gui/views/CGUITreeViewNode.h"

#include "gui/views/CGUITreeView.h"

namespace kel::gui
{

CGUITreeViewNode::CGUITreeViewNode(CGUITreeView* owner, CGUITreeViewNode* parent) : owner_(owner), parent_(parent) {}

CGUITreeViewNode::~CGUITreeViewNode()
{
    if (owner_ && owner_->selectedNode() == this)
        owner_->setSelectedNode(nullptr);
    clearChildren();
}

IGUITreeView* CGUITreeViewNode::getOwner() const { return owner_; }

// Goes through the whole branch, because the selected node may be any descendant and each one has
// its own owner pointer.
void CGUITreeViewNode::forgetOwner()
{
    if (owner_ && owner_->selectedNode() == this)
        owner_->setSelectedNode(nullptr);
    owner_ = nullptr;
    for (const RefPtr<CGUITreeViewNode>& child : children_)
        child->forgetOwner();
}

// Only this node loses its parent; the links below it stay, so the branch remains a usable tree
// without a view.
void CGUITreeViewNode::detach()
{
    parent_ = nullptr;
    forgetOwner();
}

void CGUITreeViewNode::clearChildren()
{
    // The list is emptied before any child is released, so code that runs while a child is
    // destroyed finds no half-removed children here.
    std::vector<RefPtr<CGUITreeViewNode>> old = std::move(children_);
    children_.clear();
    for (RefPtr<CGUITreeViewNode>& child : old)
    {
        child->detach();
        child = nullptr;
    }
}

void CGUITreeViewNode::renumberFrom(u32 first)
{
    for (u32 i = first; i < children_.size(); ++i)
        children_[i]->indexInParent_ = i;
}

// Shared by all four ways to add a child; `at` must be between 0 and the child count. The new node
// takes over this node's owner, which is null in a detached branch. The returned pointer carries
// no reference: children_ keeps the node alive.
IGUITreeViewNode* CGUITreeViewNode::insertChild(u32 at, const wchar* text, const wchar* icon, s32 imageIndex,
                                                s32 selectedImageIndex, void* data, IReferenceCounted* data2)
{
    // The node is whole before it joins the tree: memory that runs out for its texts leaves the tree as it was.
    auto node = adopt(new CGUITreeViewNode(owner_, this));
    node->setText(text);
    node->setIcon(icon);
    node->imageIndex_ = imageIndex;
    node->selectedImageIndex_ = selectedImageIndex;
    node->data_ = data;
    node->data2_ = data2;
    children_.insert(children_.begin() + at, node);
    // The new node and all those shifted behind it need their index set.
    renumberFrom(at);
    return node.get();
}

IGUITreeViewNode* CGUITreeViewNode::addChildBack(const wchar* text, const wchar* icon, s32 imageIndex,
                                                 s32 selectedImageIndex, void* data, IReferenceCounted* data2)
{
    return insertChild(u32(children_.size()), text, icon, imageIndex, selectedImageIndex, data, data2);
}

IGUITreeViewNode* CGUITreeViewNode::addChildFront(const wchar* text, const wchar* icon, s32 imageIndex,
                                                  s32 selectedImageIndex, void* data, IReferenceCounted* data2)
{
    return insertChild(0, text, icon, imageIndex, selectedImageIndex, data, data2);
}

IGUITreeViewNode* CGUITreeViewNode::insertChildAfter(IGUITreeViewNode* other, const wchar* text, const wchar* icon,
                                                     s32 imageIndex, s32 selectedImageIndex, void* data,
                                                     IReferenceCounted* data2)
{
    const s32 at = indexOf(other);
    return at < 0 ? nullptr : insertChild(u32(at) + 1, text, icon, imageIndex, selectedImageIndex, data, data2);
}

IGUITreeViewNode* CGUITreeViewNode::insertChildBefore(IGUITreeViewNode* other, const wchar* text, const wchar* icon,
                                                      s32 imageIndex, s32 selectedImageIndex, void* data,
                                                      IReferenceCounted* data2)
{
    const s32 at = indexOf(other);
    return at < 0 ? nullptr : insertChild(u32(at), text, icon, imageIndex, selectedImageIndex, data, data2);
}

// Takes constant time: the child's stored index is checked against the list rather than searched
// for. Null, a node of another class or another parent's child gives -1.
s32 CGUITreeViewNode::indexOf(const IGUITreeViewNode* child) const
{
    const auto* node = dynamic_cast<const CGUITreeViewNode*>(child);
    if (!node || node->parent_ != this || node->indexInParent_ >= children_.size() ||
        children_[node->indexInParent_].get() != node)
        return -1;
    return s32(node->indexInParent_);
}

IGUITreeViewNode* CGUITreeViewNode::getFirstChild() const
{
    return children_.empty() ? nullptr : children_.front().get();
}

IGUITreeViewNode* CGUITreeViewNode::getLastChild() const
{
    return children_.empty() ? nullptr : children_.back().get();
}

IGUITreeViewNode* CGUITreeViewNode::sibling(s32 step) const
{
    // The parent's list may no longer contain this node, as in clearChildren, where the list is
    // emptied before the children are detached.
    if (!parent_ || parent_->indexOf(this) < 0)
        return nullptr;
    // Signed 64 bit arithmetic lets index 0 with step -1 become -1 instead of wrapping round.
    const s64 at = s64(indexInParent_) + step;
    return at < 0 || at >= s64(parent_->children_.size()) ? nullptr : parent_->children_[size_t(at)].get();
}

// Gives the next row in display order: the first child if expanded, else the next sibling, else
// the next sibling of the nearest ancestor that has one. With A expanded over A1 and followed by
// B, the walk is A, A1, B, null. Only this node's own flag is checked, so start from a node that
// is itself visible.
IGUITreeViewNode* CGUITreeViewNode::getNextVisible() const
{
    IGUITreeViewNode* candidate = getExpanded() && hasChildren() ? getFirstChild() : getNextSibling();
    const IGUITreeViewNode* current = this;
    while (!candidate)
    {
        current = current->getParent();
        if (!current)
            return nullptr;
        candidate = current->getNextSibling();
    }
    return candidate;
}

bool CGUITreeViewNode::deleteChild(IGUITreeViewNode* child)
{
    const s32 at = indexOf(child);
    if (at < 0)
        return false;
    // Keeps the child alive until it is detached; it is destroyed on return unless someone else
    // holds it.
    RefPtr<CGUITreeViewNode> removed = std::move(children_[u32(at)]);
    children_.erase(children_.begin() + at);
    renumberFrom(u32(at));
    removed->detach();
    return true;
}

bool CGUITreeViewNode::swapWithNeighbour(IGUITreeViewNode* child, s32 step)
{
    const s32 at = indexOf(child);
    const s32 other = at + step;
    // Refuses a stranger and a move past either end: the last of three children, at 2, would go to
    // 3. A stranger with step 1 gives other = 0, so `at` needs its own test.
    if (at < 0 || other < 0 || other >= s32(children_.size()))
        return false;
    std::swap(children_[u32(at)], children_[u32(other)]);
    children_[u32(at)]->indexInParent_ = u32(at);
    children_[u32(other)]->indexInParent_ = u32(other);
    return true;
}

bool CGUITreeViewNode::getSelected() const { return owner_ && owner_->getSelected() == this; }

void CGUITreeViewNode::setSelected(bool selected)
{
    if (!owner_)
        return;
    // Sends no event. Deselecting a node that is not the selected one leaves the selection alone.
    if (selected)
        owner_->setSelectedNode(this);
    else if (owner_->selectedNode() == this)
        owner_->setSelectedNode(nullptr);
}

bool CGUITreeViewNode::isRoot() const { return owner_ && owner_->getRoot() == this; }

// The root is 0 and its children are 1; a detached node counts from 0 again.
s32 CGUITreeViewNode::getLevel() const { return parent_ ? parent_->getLevel() + 1 : 0; }

// Visible means that every ancestor is expanded. The node's own flag does not matter, and neither
// does the scroll position.
bool CGUITreeViewNode::isVisible() const
{
    if (!parent_)
        return true;
    return parent_->getExpanded() && parent_->isVisible();
}

} // namespace kel::gui

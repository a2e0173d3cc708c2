#pragma once

#include "kel/gui/IGUIElement.h"
#include "kel/gui/IGUITreeViewNode.h"

namespace kel::gui
{

class IGUIFont;
class IGUIImageList;

/// A tree of nodes shown as rows, one per node reachable through expanded nodes, indented by level. A click
/// selects a row or, on its box, expands or collapses it; the parent is told with the tree view events,
/// during which `getLastEventNode` names the node concerned. The nodes are not saved in GUI files.
class IGUITreeView : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// The invisible root, whose children are the first-level rows.
    virtual IGUITreeViewNode* getRoot() const = 0;
    /// Null when none.
    virtual IGUITreeViewNode* getSelected() const = 0;
    virtual bool getLinesVisible() const = 0;
    virtual void setLinesVisible(bool visible) = 0;
    /// Held; draws the nodes' icon texts. Null draws none.
    virtual void setIconFont(IGUIFont* font) = 0;
    /// Held; the source of the node images. Rows grow to the image height.
    virtual void setImageList(IGUIImageList* imageList) = 0;
    virtual IGUIImageList* getImageList() const = 0;
    virtual void setImageLeftOfIcon(bool leftOf) = 0;
    virtual bool getImageLeftOfIcon() const = 0;
    /// The node of the event being sent; null outside a send.
    virtual IGUITreeViewNode* getLastEventNode() const = 0;
};

} // namespace kel::gui

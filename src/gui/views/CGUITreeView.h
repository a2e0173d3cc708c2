/*
 * Declares the view that owns a tree through its root node and keeps the state shared by drawing
 * and mouse handling. The nodes write back into the view through setSelectedNode, while the view
 * reads their structure and flags whenever it needs rows. Fonts, images and bars are counted
 * references; the selection and the event node are plain pointers that depend on the nodes and on
 * send() to be cleared in time.
 */
#pragma once

#include "gui/views/CGUITreeViewNode.h"
#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUIImageList.h"
#include "kel/gui/IGUIScrollBar.h"
#include "kel/gui/IGUITreeView.h"

namespace kel::gui
{

class CGUITreeView : public IGUITreeView
{
public:
    CGUITreeView(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle, bool clip,
                 bool drawBackground, bool scrollBarVertical, bool scrollBarHorizontal);
    ~CGUITreeView() override;

    IGUITreeViewNode* getRoot() const override { return root_.get(); }
    IGUITreeViewNode* getSelected() const override { return selected_; }
    bool getLinesVisible() const override { return linesVisible_; }
    void setLinesVisible(bool visible) override { linesVisible_ = visible; }
    void setIconFont(IGUIFont* font) override;
    void setImageList(IGUIImageList* imageList) override;
    IGUIImageList* getImageList() const override { return imageList_.get(); }
    void setImageLeftOfIcon(bool leftOf) override { imageLeftOfIcon_ = leftOf; }
    bool getImageLeftOfIcon() const override { return imageLeftOfIcon_; }
    IGUITreeViewNode* getLastEventNode() const override { return lastEventNode_; }

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    CGUITreeViewNode* selectedNode() const { return selected_; }
    // Changes the selection without an event; select and deselect events come from mouse clicks
    // alone.
    void setSelectedNode(CGUITreeViewNode* node) { selected_ = node; }
    s32 getItemHeight() const { return itemHeight_; }
    s32 getIndentWidth() const { return indentWidth_; }

private:
    void recalculateItemHeight();
    /// Selects or toggles the row under the screen point; events compare with `old`, the selection before
    /// the click.
    void mouseAction(s32 x, s32 y, bool onlyHover, CGUITreeViewNode* old);
    void send(EGUIEventType type, CGUITreeViewNode* node);
    bool offerToScrollBars(const SEvent& event);
    s32 verticalPos() const { return verticalBar_ ? verticalBar_->getPos() : 0; }
    s32 horizontalPos() const { return horizontalBar_ ? horizontalBar_->getPos() : 0; }

    RefPtr<CGUITreeViewNode> root_;
    // Not counted. A node clears it when it is detached or destroyed, so code that takes nodes out
    // of the tree must keep doing so.
    CGUITreeViewNode* selected_ = nullptr;
    s32 itemHeight_ = 0;
    s32 indentWidth_ = 0;
    s32 totalItemHeight_ = 0;
    s32 totalItemWidth_ = 0;
    // The skin font that itemHeight_ was computed from, kept to notice a change.
    RefPtr<IGUIFont> font_;
    RefPtr<IGUIFont> iconFont_;
    RefPtr<IGUIScrollBar> horizontalBar_;
    RefPtr<IGUIScrollBar> verticalBar_;
    RefPtr<IGUIImageList> imageList_;
    CGUITreeViewNode* lastEventNode_ = nullptr;
    bool linesVisible_ = true;
    // Set by a left press; only while it is set do mouse moves change the selection.
    bool selecting_ = false;
    bool clip_;
    bool drawBackground_;
    bool imageLeftOfIcon_ = true;
    // The selection when the button went down, held so that the release can report against it.
    RefPtr<CGUITreeViewNode> selectedAtPress_;
};

} // namespace kel::gui

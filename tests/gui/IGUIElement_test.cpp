/*
 * Checks how a tree of elements lays out, clips, finds, numbers, moves and releases its members,
 * with no environment behind it. Each test builds a small tree below a root of 200 by 100, changes
 * it and compares exact rectangles, ids, pointers or log entries. Parents hold the references to
 * their children, so the raw pointers used here hold good while the element stays in the tree or
 * the test keeps a reference of its own.
 */
#include "CapturingLogger.h"
#include "GUIFixtures.h"
#include "kel/gui/IGUIElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kel;
using namespace kel::gui;

namespace
{

// A plain element; the tree needs no environment.
class Element : public IGUIElement
{
public:
    // The base constructor puts the element into the parent's list; a null parent makes it a root.
    Element(IGUIElement* parent, const core::recti& rect, s32 id = -1)
        : IGUIElement(GUI_ELEMENT_ELEMENT, nullptr, parent, id, rect)
    {
    }
    using IGUIElement::recalculateAbsolutePosition;
};

// A parent that keeps its children when they try to leave.
class Clinging : public Element
{
public:
    using Element::Element;
    // Doing nothing here means that a move to another parent gets no help from the old one.
    void removeChild(IGUIElement*) override {}
};

// Gives the ids in list order, where the last child is the one in front.
std::vector<s32> idsOf(const IGUIElement& parent)
{
    std::vector<s32> ids;
    for (const auto& child : parent.getChildren())
        ids.push_back(child->getID());
    return ids;
}

// Owns a parent whose size the test changes.
struct Tree
{
    RefPtr<Element> root = adopt(new Element(nullptr, {0, 0, 200, 100}));
    // The local reference ends with the function, so the parent alone holds the child and the
    // result is borrowed.
    Element* add(const core::recti& rect, IGUIElement* parent = nullptr)
    {
        auto child = adopt(new Element(parent ? parent : root.get(), rect));
        return child.get();
    }
    // The upper left corner stays at 0, 0, so relative and absolute rectangles of the root's
    // children agree.
    void resize(s32 width, s32 height) { root->setRelativePosition({0, 0, width, height}); }
};

TEST(IGUIElement, EdgesFollowTheParentByAlignment)
{
    struct Case
    {
        EGUIAlignment horizontal;
        s32 newWidth;
        s32 left, right;
    };
    // The child starts from 10 to 50 in a root 200 wide. At 240, lower-right edges take the whole
    // growth of 40 and reach 50 and 90, upper-left edges take none, and centred edges would take
    // half.
    const Case cases[] = {
        {GUI_ALIGNMENT_UPPER_LEFT, 240, 10, 50},
        {GUI_ALIGNMENT_LOWER_RIGHT, 240, 50, 90},
        {GUI_ALIGNMENT_CENTER, 205, 12, 52}, // half of 5 truncates to 2
        {GUI_ALIGNMENT_CENTER, 195, 8, 48},  // and of -5 to -2
    };
    for (const Case& c : cases)
    {
        Tree tree;
        Element* child = tree.add({10, 10, 50, 20});
        child->setAlignment(c.horizontal, c.horizontal, GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_LOWER_RIGHT);
        // Both vertical edges are aligned to the lower right, so the growth from 100 to 120 moves
        // 10 and 20 to 30 and 40 in every case.
        tree.resize(c.newWidth, 120);
        EXPECT_EQ(child->getRelativePosition(), core::recti(c.left, 30, c.right, 40)) << c.horizontal;
        EXPECT_EQ(child->getAbsolutePosition(), child->getRelativePosition());
    }
}

TEST(IGUIElement, ScaledEdgesKeepTheirFractionAndRoundHalfUp)
{
    Tree tree;
    Element* child = tree.add({50, 0, 150, 10});
    // Set before the resize, so that the fractions are those of the root at 200: 50 / 200 = 0.25
    // and 150 / 200 = 0.75.
    child->setAlignment(GUI_ALIGNMENT_SCALE, GUI_ALIGNMENT_SCALE, GUI_ALIGNMENT_UPPER_LEFT, GUI_ALIGNMENT_UPPER_LEFT);
    tree.resize(101, 100);
    EXPECT_EQ(child->getRelativePosition(), core::recti(25, 0, 76, 10)); // 25.25 and 75.75, plus 0.5, floored
}

TEST(IGUIElement, SizeLimitsShapeTheRelativeRectButNotTheDesiredOne)
{
    Tree tree;
    Element* narrow = tree.add({0, 0, 3, 5});
    narrow->setMinSize({10, 0});
    EXPECT_EQ(narrow->getRelativePosition(), core::recti(0, 0, 10, 5));
    narrow->move({1, 0});
    EXPECT_EQ(narrow->getRelativePosition(), core::recti(1, 0, 11, 5)); // moved from the 3-wide desired rect

    Element* wide = tree.add({0, 0, 80, 500});
    // A zero in the limit leaves that direction free: the height stays 500.
    wide->setMaxSize({50, 0});
    EXPECT_EQ(wide->getRelativePosition(), core::recti(0, 0, 50, 500));

    // The minimum comes before the repair, so an inverted rect ends as wide as the minimum.
    Element* inverted = tree.add({30, 40, 10, 20});
    // No minimum was set here, so the result shows the default of 1 by 1, measured from the upper
    // left corner: 30 + 1 and 40 + 1.
    EXPECT_EQ(inverted->getRelativePosition(), core::recti(30, 40, 31, 41));
}

TEST(IGUIElement, ClippingAndHitTests)
{
    Tree tree;
    Element* panel = tree.add({10, 10, 30, 30});
    Element* clipped = tree.add({15, 15, 60, 60}, panel);
    Element* free = tree.add({15, 15, 60, 60}, panel);
    free->setNotClipped(true);
    // The panel starts at 10, so both children cover 25 to 70. The clipped one is cut at the
    // panel's edge at 30.
    EXPECT_EQ(clipped->getAbsoluteClippingRect(), core::recti(25, 25, 30, 30));
    EXPECT_EQ(free->getAbsoluteClippingRect(), core::recti(25, 25, 70, 70));

    // The point lies outside the panel, yet the search goes into it and finds the child that is
    // not clipped.
    EXPECT_EQ(tree.root->getElementFromPoint({60, 60}), free);
    EXPECT_EQ(tree.root->getElementFromPoint({30, 30}), free); // the later child, right border included
    // Puts `free` first in the list. The later child wins where two overlap, so the same point now
    // gives `clipped`.
    panel->sendToBack(free);
    EXPECT_EQ(tree.root->getElementFromPoint({30, 30}), clipped);
    // A hidden panel takes its children out of the search as well, and the root behind it answers.
    panel->setVisible(false);
    EXPECT_EQ(tree.root->getElementFromPoint({30, 30}), tree.root.get());
    EXPECT_EQ(tree.root->getElementFromPoint({500, 5}), nullptr);
}

TEST(IGUIElement, SubElementsFollowTheParentsEnabledState)
{
    Tree tree;
    Element* panel = tree.add({0, 0, 10, 10});
    Element* part = tree.add({0, 0, 5, 5}, panel);
    Element* plain = tree.add({0, 0, 5, 5}, panel);
    // Neither child is disabled itself. The mark makes `part` answer with its parent's state,
    // while `plain` keeps its own.
    part->setSubElement(true);
    panel->setEnabled(false);
    EXPECT_FALSE(part->isEnabled());
    EXPECT_TRUE(plain->isEnabled());
}

TEST(IGUIElement, TabOrderNumbersAndNeighbours)
{
    Tree tree;
    // Without a group above them the elements would get no running numbers.
    tree.root->setTabGroup(true);
    std::vector<Element*> stops;
    for (int i = 0; i < 3; ++i)
    {
        Element* e = tree.add({0, 0, 1, 1});
        e->setTabStop(true);
        // -1 asks for the next number in the group, here 1, 2 and 3.
        e->setTabOrder(-1);
        stops.push_back(e);
    }
    stops[1]->setVisible(false);
    Element* late = tree.add({0, 0, 1, 1});
    late->setTabStop(true);
    late->setTabOrder(-1);
    EXPECT_EQ(stops[0]->getTabOrder(), 1);
    EXPECT_EQ(stops[2]->getTabOrder(), 3);
    EXPECT_EQ(late->getTabOrder(), 4); // invisible siblings count

    // The gaps between 1, 4 and 7 make a skipped number visible. `late` stops being a tab stop, so
    // the searches below pass it over.
    stops[0]->setTabOrder(1);
    stops[1]->setTabOrder(4);
    stops[2]->setTabOrder(7);
    late->setTabStop(false);
    stops[1]->setVisible(true);
    IGUIElement* first = nullptr;
    IGUIElement* closest = nullptr;
    // Searching forward from 3 finds 4 as the closest, and `first` gets the lowest order, where a
    // search would go on after the last stop.
    EXPECT_TRUE(tree.root->getNextElement(3, false, false, first, closest)); // 4 is the next order itself
    EXPECT_EQ(closest, stops[1]);
    EXPECT_EQ(first, stops[0]);
    first = closest = nullptr;
    // Nothing comes before 1, so `closest` stays null; backwards, `first` is the highest order, 7.
    tree.root->getNextElement(1, true, false, first, closest);
    EXPECT_EQ(closest, nullptr);
    EXPECT_EQ(first, stops[2]);

    // Without a parent there is no group to count in, and -1 ends as 0.
    RefPtr<Element> detached = adopt(new Element(nullptr, {0, 0, 1, 1}));
    detached->setTabOrder(-1);
    EXPECT_EQ(detached->getTabOrder(), 0);
}

TEST(IGUIElement, FindingAndReorderingChildren)
{
    Tree tree;
    Element* a = tree.add({0, 0, 1, 1});
    auto deep = adopt(new Element(a, {0, 0, 1, 1}, 7));
    auto shallow = adopt(new Element(tree.root.get(), {0, 0, 1, 1}, 7));
    // Without the second argument just the direct children are looked at, so the deeper element
    // with the same id is passed over.
    EXPECT_EQ(tree.root->getElementFromId(7), shallow.get());
    EXPECT_EQ(tree.root->getElementFromId(7, true), deep.get()); // a's subtree before the next sibling
    EXPECT_TRUE(tree.root->bringToFront(a));
    EXPECT_EQ(tree.root->getChildren().back().get(), a);
    // Reordering works on direct children; a grandchild or null gives false.
    EXPECT_FALSE(tree.root->bringToFront(deep.get()));
    EXPECT_FALSE(a->sendToBack(nullptr));

    // Moving to another parent keeps the element alive.
    const s32 before = deep->getReferenceCount();
    shallow->addChild(deep.get());
    EXPECT_EQ(deep->getParent(), shallow.get());
    EXPECT_TRUE(a->getChildren().empty());
    // The old parent gives up its reference and the new one takes its own, so the count ends where
    // it began.
    EXPECT_EQ(deep->getReferenceCount(), before);
    EXPECT_TRUE(deep->isDescendantOf(tree.root.get()));
}

// root > a > b > c: handing c anything on its own path up would make the tree contain itself.
TEST(IGUIElement, ChildrenThatWouldCloseACycleAreRefused)
{
    for (const bool toEnd : {false, true})
        for (s32 refused = 0; refused < 4; ++refused)
        {
            Tree tree;
            Element* a = tree.add({0, 0, 50, 50});
            Element* b = tree.add({0, 0, 40, 40}, a);
            Element* c = tree.add({0, 0, 30, 30}, b);
            // The element itself comes first, then its ancestors up to the root.
            IGUIElement* const path[] = {c, b, a, tree.root.get()};
            // Made just before the call, so that the log holds that call's messages alone.
            test::CapturingLogger logger;
            if (toEnd)
                c->addChildToEnd(path[refused]);
            else
                c->addChild(path[refused]);

            const std::string which = std::to_string(refused) + (toEnd ? " to end" : "");
            // A refusal must come before anything is unlinked: the refused element keeps its old
            // parent and its place in that parent's list.
            EXPECT_TRUE(c->getChildren().empty()) << which;
            EXPECT_EQ(c->getParent(), b) << which;
            EXPECT_EQ(b->getParent(), a) << which;
            EXPECT_EQ(a->getParent(), tree.root.get()) << which;
            EXPECT_EQ(tree.root->getParent(), nullptr) << which;
            EXPECT_EQ(tree.root->getChildren().size(), 1u) << which;
            EXPECT_TRUE(logger.saw("child of itself")) << which;
            EXPECT_EQ(logger.levels, std::vector<ELogLevel>{LOG_WARNING}) << which;
        }

    // Moving an element under its sibling closes no cycle.
    Tree tree;
    Element* a = tree.add({0, 0, 50, 50});
    Element* b = tree.add({0, 0, 50, 50});
    test::CapturingLogger logger;
    b->addChild(a);
    EXPECT_EQ(a->getParent(), b);
    EXPECT_TRUE(logger.messages.empty());
}

TEST(IGUIElement, ChildrenLeaveFromAnyPlaceAfterReordering)
{
    // Declared before the tree, because the elements write into it from their destructors and it
    // must outlive them.
    std::vector<s32> released;
    Tree tree;
    const auto note = [&](IGUIElement* parent, s32 id)
    { return adopt(new gui::testing::ReleaseNotingElement(nullptr, parent, id, released)).get(); };
    for (s32 id = 1; id <= 5; ++id)
        note(tree.root.get(), id);
    const auto child = [&](s32 id) { return tree.root->getElementFromId(id); };
    // From 1 2 3 4 5 this gives 4 1 2 3 5, then 4 1 3 5 2 and, after the next line, 4 3 5 2 1.
    tree.root->sendToBack(child(4));
    tree.root->bringToFront(child(2));
    tree.root->addChild(child(1)); // a child added again moves to the end
    EXPECT_EQ(idsOf(*tree.root), (std::vector<s32>{4, 3, 5, 2, 1}));

    // One child leaves from the middle, one from the end and one from the front. The parent holds
    // the last reference to each, so they are destroyed at once and in that order.
    tree.root->removeChild(child(3));
    tree.root->removeChild(child(1));
    child(4)->remove();
    EXPECT_EQ(released, (std::vector<s32>{3, 1, 4}));
    EXPECT_EQ(idsOf(*tree.root), (std::vector<s32>{5, 2}));

    // An element whose old parent keeps it still ends in one list only.
    RefPtr<Clinging> clinging = adopt(new Clinging(tree.root.get(), {0, 0, 9, 9}, 6));
    // The old parent's removeChild does nothing, so the base class itself has to take 7 out of
    // that list.
    tree.root->addChild(note(clinging.get(), 7));
    EXPECT_TRUE(clinging->getChildren().empty());
    EXPECT_EQ(idsOf(*tree.root), (std::vector<s32>{5, 2, 6, 7}));

    // Destroying an element releases its children first to last.
    released.clear();
    // 6 is missing from the result because it notes nothing, and the test still holds it.
    tree.root = nullptr;
    EXPECT_EQ(released, (std::vector<s32>{5, 2, 7}));
}

} // namespace

/*
 * Runs the doubly linked list beside std::list through random insertions and erasures, then walks
 * it while erasing. The main promise under test is that an iterator stays usable until its own
 * element is erased, whatever happens around it. Contents are read in both directions, since a
 * broken back link would not show in a forward walk.
 */
#include "kel/core/list.h"
#include "kel/core/string.h"

#include <gtest/gtest.h>

#include <list>
#include <random>
#include <vector>

using namespace kel;
using kel::core::list;

namespace
{

template <class T>
std::vector<T> forwards(const list<T>& l)
{
    return std::vector<T>(l.begin(), l.end());
}
template <class T>
std::vector<T> backwards(const list<T>& l)
{
    std::vector<T> seen;
    // Steps back before reading, because end() has no element; on an empty list the loop does not
    // run.
    for (auto it = l.end(); it != l.begin();)
        seen.push_back(*--it);
    return seen;
}

} // namespace

TEST(List, AgreesWithStdListOverRandomOperations)
{
    std::mt19937 random(7);
    list<s32> ours;
    std::list<s32> theirs;
    // Iterators kept across other insertions and erasures, pairwise into both lists.
    std::vector<std::pair<list<s32>::iterator, std::list<s32>::iterator>> kept;
    // kept holds one iterator pair for each live element: all four insertions add a pair and an
    // erasure drops one. It is empty exactly when the lists are, so the fallback to push_back also
    // keeps the modulo below from dividing by zero.
    for (s32 step = 0; step < 4000; ++step)
    {
        const u32 choice = random() % 6;
        if (choice == 0 || kept.empty())
        {
            ours.push_back(step);
            theirs.push_back(step);
            kept.emplace_back(--ours.end(), --theirs.end());
        }
        else if (choice == 1)
        {
            ours.push_front(step);
            theirs.push_front(step);
            kept.emplace_back(ours.begin(), theirs.begin());
        }
        else
        {
            const size_t pick = random() % kept.size();
            auto [mine, peer] = kept[pick];
            ASSERT_EQ(*mine, *peer);
            // std::list has no insert_after, so its side inserts before the following element.
            if (choice == 2)
                kept.emplace_back(ours.insert_before(mine, step), theirs.insert(peer, step));
            else if (choice == 3)
                kept.emplace_back(ours.insert_after(mine, step), theirs.insert(std::next(peer), step));
            else
            {
                auto next = ours.erase(mine);
                auto peerNext = theirs.erase(peer);
                // The ends are compared first because an end iterator must not be dereferenced.
                ASSERT_EQ(next == ours.end(), peerNext == theirs.end());
                ASSERT_TRUE(next == ours.end() || *next == *peerNext);
                // Both iterators of this pair now point to erased elements and must not be picked
                // again.
                kept.erase(kept.begin() + std::ptrdiff_t(pick));
            }
        }
        ASSERT_EQ(ours.size(), theirs.size());
    }
    EXPECT_EQ(forwards(ours), std::vector<s32>(theirs.begin(), theirs.end()));
    EXPECT_EQ(backwards(ours), std::vector<s32>(theirs.rbegin(), theirs.rend()));
    EXPECT_EQ(std::vector<s32>(ours.rbegin(), ours.rend()), backwards(ours));
}

TEST(List, ErasingWhileWalking)
{
    list<core::stringc> l;
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        l.push_back(name);

    // Erasing the node just passed keeps the walk going.
    for (auto it = l.begin(); it != l.end();)
    {
        // The iterator moves on before the erasure, so it already stands on a surviving node.
        auto passed = it++;
        if (*passed == "a" || *passed == "c")
            l.erase(passed);
    }
    EXPECT_EQ(forwards(l), (std::vector<core::stringc>{"b", "d", "e", "f"}));

    // Erasing the last node while walking backwards moves the end's neighbour.
    for (auto it = l.end(); it != l.begin();)
    {
        --it;
        // erase returns the element after the erased one, or the end, so the next step back
        // reaches the one before it: erasing f gives the end, then e.
        if (*it == "f" || *it == "d")
            it = l.erase(it);
    }
    EXPECT_EQ(forwards(l), (std::vector<core::stringc>{"b", "e"}));
    EXPECT_EQ(l.front(), "b");
    EXPECT_EQ(l.back(), "e");

    l.erase(l.begin());
    l.erase(l.begin());
    EXPECT_TRUE(l.empty());
    EXPECT_EQ(l.size(), 0u);
    EXPECT_TRUE(l.begin() == l.end());
    // An emptied list must have its end links in order to take new elements.
    l.push_back("z");
    EXPECT_EQ(backwards(l), (std::vector<core::stringc>{"z"}));
}

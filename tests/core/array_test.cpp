/*
 * Pins down the growth, copying, erasing and sorting of the engine's array, then replays random
 * operations on it beside a std::vector. Capacities are compared as exact numbers, so a change to
 * the growth rule shows up here even when the contents stay right. The array carries a sorted flag
 * that binarySearch acts on, which is why a search can reorder the elements and why its index
 * refers to the new order.
 */
#include "kel/core/array.h"
#include "kel/core/string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace kel;
using kel::core::array;
using kel::core::stringc;

// A push into a full array of n elements allocates n + 1 plus a step: 0 gives 1 + 5 = 6, 6 gives 7
// + 6 = 13, and 895 gives 896 + 223 = 1119. The 1120th push is the first to need 1399.
TEST(Array, DoublingRuleCapacities)
{
    array<s32> a;
    std::vector<u32> seen;
    for (s32 i = 0; i < 1120; ++i)
    {
        a.push_back(i);
        if (seen.empty() || seen.back() != a.capacity())
            seen.push_back(a.capacity());
    }
    EXPECT_EQ(seen, (std::vector<u32>{6, 13, 27, 55, 111, 223, 447, 895, 1119, 1399}));
    for (s32 i = 0; i < 1120; ++i)
        ASSERT_EQ(a[u32(i)], i);
}

TEST(Array, GrowthBoundaries)
{
    // 4 grows by 5, 499 doubles, 500 grows by a quarter.
    for (auto [start, grown] : {std::pair<u32, u32>{4, 10}, {499, 999}, {500, 626}})
    {
        array<u8> a;
        a.reallocate(start);
        // Fills the buffer to its last slot, so the push that follows has to grow it.
        a.setSize(start);
        a.push_back(1);
        EXPECT_EQ(a.capacity(), grown) << start;
    }
    array<u8> exact;
    exact.setGrowthRule(core::GROWTH_EXACT);
    for (u32 i = 1; i <= 20; ++i)
    {
        exact.push_back(u8(i));
        EXPECT_EQ(exact.capacity(), i);
    }
}

// The argument refers into the array that is being changed, so its value must outlive both a
// buffer move and a shift of the elements.
TEST(Array, InsertingItsOwnElements)
{
    array<stringc> a;
    for (const char* text : {"zero", "one", "two", "three", "four", "five"})
        a.push_back(text);
    ASSERT_EQ(a.capacity(), a.size()); // full: the next push moves the buffer
    a.push_back(a[0]);
    EXPECT_EQ(a.getLast(), "zero");

    array<s32> b{0, 1, 2, 3, 4};
    // Spare room keeps the buffer in place, which leaves the shift as the only danger: once the
    // elements move up, slot 3 holds 2, yet 3 has to be inserted.
    b.reallocate(10);
    b.insert(b[3], 1);
    EXPECT_EQ(b, (array<s32>{0, 3, 1, 2, 3, 4}));
    b.insert(b[0], b.size());
    EXPECT_EQ(b.getLast(), 0);
}

TEST(Array, ReallocateAndSetSize)
{
    array<s32> a{1, 2, 3, 4};
    a.reallocate(10);
    a.reallocate(10);
    EXPECT_EQ(a.capacity(), 10u);
    // With false as the second argument a smaller request leaves the buffer alone; the plain call
    // below shrinks it and cuts the contents to the first two.
    a.reallocate(8, false);
    EXPECT_EQ(a.capacity(), 10u);
    a.reallocate(2);
    EXPECT_EQ(a, (array<s32>{1, 2}));
    EXPECT_EQ(a.capacity(), 2u);

    // Growing through setSize gives zeroed elements and an unsorted array.
    array<s32> b;
    b.setSize(5);
    EXPECT_EQ(b, (array<s32>{0, 0, 0, 0, 0}));
    EXPECT_FALSE(b.isSorted());
    for (u32 i = 0; i < b.size(); ++i)
        b[i] = s32(10 - i);
    // The elements are 10, 9, 8, 7, 6, so index 1 for the value 7 is right only after sorting to
    // 6, 7, 8, 9, 10.
    EXPECT_EQ(b.binarySearch(7), 1);
    b.setSize(2);
    EXPECT_EQ(b.size(), 2u);

    array<stringc> strings;
    strings.setSize(3);
    strings[2] = "owned";
    strings.setSize(1); // destroys the strings it drops (the sanitizers see a leak otherwise)
    EXPECT_EQ(strings.size(), 1u);
}

TEST(Array, CopiesKeepCapacityAndFlags)
{
    array<s32> a;
    a.reallocate(100);
    a.push_back(3);
    a.push_back(1);
    a.push_back(2);
    array<s32> b(a);
    EXPECT_EQ(b.capacity(), 100u);
    EXPECT_FALSE(b.isSorted());
    const array<s32>& same = b; // self-assignment through a reference: written directly, clang warns of a slip
    b = same;
    EXPECT_EQ(b.size(), 3u);
    array<s32> c(std::move(b));
    EXPECT_EQ(c.size(), 3u);
    EXPECT_TRUE(b.empty()); // NOLINT(bugprone-use-after-move): a moved-from array is left empty
}

TEST(Array, EraseKeepsOrder)
{
    array<s32> a{0, 1, 2, 3, 4, 5};
    a.erase(1);
    EXPECT_EQ(a, (array<s32>{0, 2, 3, 4, 5}));
    // The count runs past the end and is cut to the two elements left from index 3; the start
    // index 7 below is out of range and changes nothing.
    a.erase(3, 10);
    EXPECT_EQ(a, (array<s32>{0, 2, 3}));
    a.erase(7);
    a.erase(2);
    EXPECT_EQ(a, (array<s32>{0, 2}));
    EXPECT_EQ(a.capacity(), 6u);
}

TEST(Array, HeapSortAndBinarySearch)
{
    array<s32> empty;
    EXPECT_EQ(empty.binarySearch(1), -1);

    array<s32> a{5, 3, 9, 1, 7, 3};
    EXPECT_EQ(a.binarySearch(9), 5); // sorts first: the index is in the sorted order
    EXPECT_EQ(a, (array<s32>{1, 3, 3, 5, 7, 9}));
    EXPECT_TRUE(a.isSorted());
    // Either of the two 3s may be found, so the value is checked and not the index.
    EXPECT_EQ(a[u32(a.binarySearch(3))], 3);
    EXPECT_EQ(a.binarySearch(4), -1);

    // The engine's heap sort, not any sort: equal keys end in its own order, which callers rely on.
    struct Keyed
    {
        s32 key, tag;
        bool operator<(const Keyed& other) const { return key < other.key; }
    };
    array<Keyed> k{{1, 0}, {0, 1}, {1, 2}, {0, 3}, {1, 4}};
    k.sort();
    std::vector<s32> tags;
    for (const Keyed& e : k)
        tags.push_back(e.tag);
    // The tags record the starting positions. A stable sort would give 1, 3, 0, 2, 4.
    EXPECT_EQ(tags, (std::vector<s32>{1, 3, 2, 4, 0}));
}

// The fixed seed makes a failure repeatable. Only the sizes are compared at each step, so a
// difference in contents surfaces in the final loop, possibly long after the operation that caused
// it.
TEST(Array, AgreesWithVectorOverRandomOperations)
{
    std::mt19937 random(7);
    array<stringc> a;
    std::vector<std::string> v;
    for (int step = 0; step < 20000; ++step)
    {
        const std::string text = std::to_string(random() % 1000);
        switch (random() % 6)
        {
        case 0:
        case 1:
            a.push_back(text.c_str());
            v.push_back(text);
            break;
        case 2:
        {
            // The + 1 lets the position equal the size, which is an insertion at the end.
            const u32 at = u32(random() % (v.size() + 1));
            a.insert(text.c_str(), at);
            v.insert(v.begin() + at, text);
            break;
        }
        case 3:
            if (!v.empty())
            {
                const u32 at = u32(random() % v.size());
                const u32 count = u32(random() % 3 + 1);
                a.erase(at, count);
                // The array clips the count itself, while the vector's range must be clipped by
                // hand to stay valid.
                v.erase(v.begin() + at, v.begin() + std::min<size_t>(v.size(), at + count));
            }
            break;
        case 4:
            if (!v.empty()) // an element of the array itself, inserted elsewhere in it
            {
                const u32 from = u32(random() % v.size());
                const u32 to = u32(random() % (v.size() + 1));
                a.insert(a[from], to);
                const std::string value = v[from];
                v.insert(v.begin() + to, value);
            }
            break;
        case 5:
            if (random() % 50 == 0)
            {
                a.sort();
                std::vector<std::string> sorted = v;
                // Equal strings cannot be told apart, so the two sort algorithms may order them
                // differently and still agree.
                std::sort(sorted.begin(), sorted.end());
                v = sorted;
            }
            break;
        }
        ASSERT_EQ(a.size(), v.size());
    }
    for (u32 i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i].chars(), v[i]);
}

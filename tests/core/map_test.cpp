/*
 * Checks the map both from outside, against std::map under random operations, and from inside, by
 * walking its red-black tree. The tree check can follow any change because it only reads nodes,
 * and it reports every broken rule it meets. Later tests cover erasing during a walk, the shape
 * after three insertions, and keys compared within a tolerance, where equality is not transitive
 * and the path through the tree decides the answer.
 */
#include "kel/core/map.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

using namespace kel;
using kel::core::map;

namespace
{

/// Checks the red-black rules, the links and the order; returns the black height of `node`.
template <class K, class V>
s32 checkSubtree(const typename map<K, V>::Node* node, const typename map<K, V>::Node* parent, u32& count)
{
    // An absent child counts as a black leaf of height 1.
    if (!node)
        return 1;
    ++count;
    EXPECT_EQ(node->parent(), parent);
    if (node->isRed())
    {
        EXPECT_FALSE(node->left() && node->left()->isRed()) << "red node with a red child";
        EXPECT_FALSE(node->right() && node->right()->isRed()) << "red node with a red child";
    }
    // Compares a node with its direct children only; a deeper misplacement is caught where the
    // contents are compared in order.
    EXPECT_TRUE(!node->left() || node->left()->key() < node->key());
    EXPECT_TRUE(!node->right() || node->key() < node->right()->key());
    const s32 left = checkSubtree<K, V>(node->left(), node, count);
    const s32 right = checkSubtree<K, V>(node->right(), node, count);
    // The checks are EXPECT and not ASSERT because a fatal assertion returns without a value,
    // which this function cannot do.
    EXPECT_EQ(left, right) << "black heights differ";
    // A red node adds nothing, so a black node with two red leaves returns 2, and so does a single
    // black node.
    return left + (node->isRed() ? 0 : 1);
}

template <class K, class V>
void checkTree(const map<K, V>& m)
{
    EXPECT_FALSE(m.root() && m.root()->isRed());
    u32 count = 0;
    checkSubtree<K, V>(m.root(), nullptr, count);
    // Catches a size that has drifted from the number of nodes reachable from the root.
    EXPECT_EQ(count, m.size());
}

template <class K, class V>
std::vector<std::pair<K, V>> contents(const map<K, V>& m)
{
    std::vector<std::pair<K, V>> seen;
    for (const auto& node : m)
        seen.emplace_back(node.key(), node.value());
    return seen;
}

} // namespace

TEST(Map, AgreesWithStdMapOverRandomOperations)
{
    std::mt19937 random(11);
    map<s32, s32> ours;
    std::map<s32, s32> theirs;
    for (s32 step = 0; step < 20000; ++step)
    {
        // Only 500 keys for 20000 steps, so the operations meet both present and absent keys
        // often.
        const s32 key = s32(random() % 500);
        switch (random() % 4)
        {
        case 0:
            // insert leaves an existing value alone, as emplace does, while set in the next case
            // overwrites it.
            ASSERT_EQ(ours.insert(key, step), theirs.emplace(key, step).second);
            break;
        case 1:
            ours.set(key, step);
            theirs[key] = step;
            break;
        case 2:
            ASSERT_EQ(ours.remove(key), theirs.erase(key) == 1);
            break;
        default:
        {
            const auto* node = ours.find(key);
            const auto peer = theirs.find(key);
            ASSERT_EQ(node != nullptr, peer != theirs.end());
            ASSERT_TRUE(!node || node->value() == peer->second);
        }
        }
        ASSERT_EQ(ours.size(), u32(theirs.size()));
        if (step % 1000 == 0)
            checkTree(ours);
    }
    checkTree(ours);
    EXPECT_EQ(contents(ours), (std::vector<std::pair<s32, s32>>(theirs.begin(), theirs.end())));

    // Copies are whole trees of their own.
    map<s32, s32> copy = ours;
    checkTree(copy);
    // If the copy shared nodes with the original, clearing it would damage the comparison below.
    copy.clear();
    EXPECT_EQ(contents(ours), (std::vector<std::pair<s32, s32>>(theirs.begin(), theirs.end())));
}

TEST(Map, ErasingWhileWalkingVisitsEveryNodeOnce)
{
    map<s32, s32> m;
    std::vector<s32> keys(300);
    for (s32 i = 0; i < 300; ++i)
        keys[size_t(i)] = (i * 7919) % 300;
    for (s32 key : keys)
        m.insert(key, key * 2);

    std::vector<s32> visited;
    for (auto it = m.begin(); it != m.end();)
    {
        visited.push_back(it->key());
        ++it->value();
        // The key is read before the erasure, and erase supplies the next position since the
        // erased node can no longer be stepped from. The 100 multiples of 3 go, which leaves 200.
        it = it->key() % 3 == 0 ? m.erase(it) : std::next(it);
        checkTree(m);
    }
    EXPECT_EQ(visited.size(), 300u);
    EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end()));
    EXPECT_EQ(m.size(), 200u);
    for (const auto& node : m)
        EXPECT_EQ(node.value(), node.key() * 2 + 1);

    // Remove everything from the root down, checking the rules at each step.
    while (m.root())
    {
        // With three or more nodes the root has two children, so this exercises the harder
        // removal, where another node has to take its place.
        m.remove(m.root()->key());
        checkTree(m);
    }
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.find(1), nullptr);
    EXPECT_TRUE(m.begin() == m.end());
}

TEST(Map, OneTwoThreeLeavesTwoAtTheRoot)
{
    map<s32, s32> m;
    EXPECT_EQ(m.find(1), nullptr);
    EXPECT_TRUE(m.insert(1, 10));
    EXPECT_TRUE(m.insert(2, 20));
    // 3 arrives as a red child of the red 2, which is not allowed. A rotation lifts 2 above 1 and
    // recolours it black, leaving both children red.
    EXPECT_TRUE(m.insert(3, 30));
    const auto* root = m.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->key(), 2);
    EXPECT_FALSE(root->isRed());
    ASSERT_TRUE(root->left() && root->right());
    EXPECT_EQ(root->left()->key(), 1);
    EXPECT_EQ(root->right()->key(), 3);
    EXPECT_TRUE(root->left()->isRed());
    EXPECT_TRUE(root->right()->isRed());

    // A refused insertion must change neither the size nor the value, which stays 20 until set
    // replaces it.
    EXPECT_FALSE(m.insert(2, 99));
    EXPECT_EQ(m.size(), 3u);
    EXPECT_EQ(m.find(2)->value(), 20);
    m.set(2, 99);
    EXPECT_EQ(m.find(2)->value(), 99);
    EXPECT_EQ(m.size(), 3u);
}

namespace
{

/// A key compared within a tolerance, as mesh vertices are: X first, then Y.
struct Tolerant
{
    f32 x, y;
    // Both bounds count as near. Nearness does not carry over: a can be near b and b near c
    // without a being near c.
    static bool near(f32 a, f32 b) { return b >= a - 0.000001f && b <= a + 0.000001f; }
    bool operator==(const Tolerant& o) const { return near(x, o.x) && near(y, o.y); }
    // Y decides only when the X values are near, and a key that == accepts is not less. With X 1.0
    // and 1.0000005, the order comes from Y alone.
    bool operator<(const Tolerant& o) const { return !near(x, o.x) ? x < o.x : (!near(y, o.y) && y < o.y); }
};

} // namespace

TEST(Map, TolerantKeysWithinToleranceArePresent)
{
    map<Tolerant, s32> m;
    ASSERT_TRUE(m.insert({1.0f, 2.0f}, 0));
    ASSERT_TRUE(m.insert({3.0f, 0.0f}, 1));
    ASSERT_TRUE(m.insert({0.0f, 5.0f}, 2));

    struct Case
    {
        Tolerant key;
        bool present;
    };
    // Offsets of 0.0000005 stay within the tolerance in either coordinate or both; 0.000003 is
    // outside it.
    for (const Case& c :
         {Case{{1.0000005f, 2.0f}, true}, Case{{1.0f, 1.9999995f}, true}, Case{{0.9999995f, 2.0000005f}, true},
          Case{{1.000003f, 2.0f}, false}, Case{{1.0f, 2.000003f}, false}, Case{{3.0000005f, 0.0000005f}, true}})
    {
        const auto* node = m.find(c.key);
        EXPECT_EQ(node != nullptr, c.present) << c.key.x << ", " << c.key.y;
    }
    EXPECT_FALSE(m.insert({1.0000005f, 2.0f}, 9));
    // The refused key was only nearly equal, and the stored value must still be the first one.
    EXPECT_EQ(m.find({1.0f, 2.0f})->value(), 0);
    EXPECT_EQ(m.size(), 3u);

    // A chain of keys each within tolerance of the next: the walk decides, and a key equal to the one it
    // meets first is never stored again.
    map<Tolerant, s32> chain;
    EXPECT_TRUE(chain.insert({0.0f, 0.0f}, 0));
    // 0.0000016 is beyond the tolerance from 0, so it is stored as a second key. The next key,
    // 0.0000008, is near both.
    EXPECT_TRUE(chain.insert({0.0000016f, 0.0f}, 1));
    EXPECT_FALSE(chain.insert({0.0000008f, 0.0f}, 2));
    // With two nodes the first key is still the root, so the search meets it first and returns 0
    // instead of 1.
    EXPECT_EQ(chain.find({0.0000008f, 0.0f})->value(), 0);
    checkTree(chain);
}

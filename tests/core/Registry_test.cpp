#include "kel/core/Registry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kel;

namespace
{

struct Loader : IReferenceCounted
{
    explicit Loader(char letter) : name(letter) {}
    char name;
};

} // namespace

TEST(Registry, NewestIsAskedFirst)
{
    auto a = makeRef<Loader>('a'), b = makeRef<Loader>('b'), c = makeRef<Loader>('c');
    core::Registry<Loader> registry;
    registry.add(a);
    registry.add(b);
    registry.add(nullptr);
    registry.add(c);
    registry.add(a);
    EXPECT_EQ(registry.count(), 4u);
    EXPECT_EQ(registry.get(0), a.get());
    EXPECT_EQ(registry.get(3), a.get());
    EXPECT_EQ(registry.get(4), nullptr);
    EXPECT_EQ(registry.get(0xFFFFFFFFu), nullptr);

    std::vector<char> order;
    for (Loader* loader : registry)
        order.push_back(loader->name);
    EXPECT_EQ(order, (std::vector<char>{'a', 'c', 'b', 'a'}));

    EXPECT_EQ(registry.findNewest([](Loader* l) { return l->name != 'a'; }), c.get());
    EXPECT_EQ(registry.findNewest([](Loader* l) { return l->name == 'z'; }), nullptr);

    EXPECT_EQ(a->getReferenceCount(), 3);
    registry.clear();
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(c->getReferenceCount(), 1);
}

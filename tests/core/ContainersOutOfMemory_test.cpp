// Container operations that run out of memory part-way: whichever allocation is refused, the container stays valid
// and every byte that the operation took comes back. Memory runs out for real through `MemoryBudget`; the elements
// are texts too long to live inside a string object, so that each copy of one allocates too.

#include "AllocationCounter.h"
#include "MemoryBudget.h"
#include "kel/core/array.h"
#include "kel/core/list.h"
#include "kel/core/map.h"
#include "kel/core/string.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

using namespace kel;
using core::array;
using core::list;
using core::map;
using core::stringc;

namespace
{

constexpr u32 TextCount = 8;

/// The i-th of eight distinct texts, each with a buffer of its own.
stringc text(u32 i) { return stringc("a text long enough for a buffer of its own, number ") + stringc(i % TextCount); }

bool isText(const stringc& s)
{
    for (u32 i = 0; i < TextCount; ++i)
        if (s == text(i))
            return true;
    return false;
}

/// The eight texts in order; with `room`, the array has that capacity, else exactly eight (full).
array<stringc> eightTexts(u32 room = 0)
{
    array<stringc> a;
    a.reallocate(room ? room : TextCount);
    for (u32 i = 0; i < TextCount; ++i)
        a.push_back(text(i));
    return a;
}

list<stringc> eightTextList()
{
    list<stringc> l;
    for (u32 i = 0; i < TextCount; ++i)
        l.push_back(text(i));
    return l;
}

/// Each text keys the text that follows it.
map<stringc, stringc> eightTextMap()
{
    map<stringc, stringc> m;
    for (u32 i = 0; i < TextCount; ++i)
        m.insert(text(i), text(i + 1));
    return m;
}

// The sources that operations copy from, built before any budget.
const array<stringc> Eight = eightTexts(20);
const list<stringc> EightList = eightTextList();
const map<stringc, stringc> EightMap = eightTextMap();
const stringc Long = text(3);
const stringc Other = text(5);

// What a container that survived a refusal must still be: its own parts agree, each element is whole, and it
// takes a further element.

void checkValid(array<stringc>& a)
{
    EXPECT_LE(a.size(), a.capacity());
    EXPECT_EQ(a.pointer() == nullptr, a.capacity() == 0);
    for (const stringc& s : a)
        EXPECT_TRUE(s.empty() || isText(s)) << s.chars(); // setSize adds empty ones
    a.push_back(text(0));
    EXPECT_EQ(a.getLast(), text(0));
}

void checkValid(array<array<stringc>>& a)
{
    EXPECT_LE(a.size(), a.capacity());
    for (array<stringc>& inner : a)
        checkValid(inner);
    a.push_back(Eight);
}

void checkValid(list<stringc>& l)
{
    u32 forwards = 0, backwards = 0;
    for (const stringc& s : l)
    {
        EXPECT_TRUE(isText(s)) << s.chars();
        ++forwards;
    }
    for (auto it = l.rbegin(); it != l.rend(); ++it)
        ++backwards;
    EXPECT_EQ(forwards, l.size());
    EXPECT_EQ(backwards, l.size());
    l.push_back(text(0));
}

void checkValid(map<stringc, stringc>& m)
{
    u32 count = 0;
    const stringc* previous = nullptr;
    for (const auto& node : m)
    {
        EXPECT_TRUE(isText(node.key()) && isText(node.value())) << node.key().chars();
        EXPECT_TRUE(!previous || *previous < node.key());
        previous = &node.key();
        ++count;
    }
    EXPECT_EQ(count, m.size());
    m.set(text(0), text(1));
    EXPECT_EQ(m.find(text(0))->value(), text(1));
}

void checkValid(stringc& s)
{
    EXPECT_EQ(s.chars()[s.size()], '\0');
    s.append(text(0));
}

/// An operation on a container that `make` builds afresh.
template <class C>
struct Operation
{
    const char* name;
    std::function<C()> make;
    std::function<void(C&)> run;
};

/// Runs `operation` once for each of its allocations, refusing that one, until a run is refused nothing.
template <class C>
void refuseEachAllocationInTurn(const Operation<C>& operation)
{
    SCOPED_TRACE(operation.name);
    size_t made = 0;
    {
        test::AllocationCounter counter;
        C container = operation.make();
        made = counter.count();
    }
    bool ranThrough = false;
    size_t single = 1;
    for (; !ranThrough && single < 1000; ++single)
    {
        SCOPED_TRACE(single);
        test::MemoryBudget budget(size_t(1) << 30, made + single);
        {
            C container = operation.make();
            bool threw = false;
            try
            {
                operation.run(container);
            }
            catch (const std::bad_alloc&)
            {
                threw = true;
            }
            budget.lift();
            ranThrough = budget.refusals() == 0;
            EXPECT_EQ(threw, !ranThrough);
            checkValid(container);
        }
        EXPECT_EQ(budget.inUse(), 0) << "bytes kept";
    }
    EXPECT_TRUE(ranThrough);
    EXPECT_GT(single, 2u) << "the operation allocates";
}

template <class C, size_t N>
void refuseEachAllocationInTurn(const Operation<C> (&operations)[N])
{
    for (const Operation<C>& operation : operations)
        refuseEachAllocationInTurn(operation);
}

} // namespace

TEST(ContainersOutOfMemory, Arrays)
{
    const auto empty = [] { return array<stringc>(); };
    const auto full = [] { return eightTexts(); };
    const auto roomy = [] { return eightTexts(20); };
    const Operation<array<stringc>> operations[] = {
        {"copy construction", empty, [](auto&) { array<stringc> copy(Eight); }},
        {"assignment", full, [](auto& a) { a = Eight; }},
        {"assignment to an empty one", empty, [](auto& a) { a = Eight; }},
        {"initialiser list", empty,
         [](auto&) {
             array<stringc> listed{text(1), text(2), text(3)};
         }},
        {"push_back onto a full one", full, [](auto& a) { a.push_back(Long); }},
        {"push_back of its own element", full, [](auto& a) { a.push_back(a[2]); }},
        {"push_back with room", roomy, [](auto& a) { a.push_back(Long); }},
        {"pushes from empty", empty,
         [](auto& a)
         {
             for (u32 i = 0; i < 3 * TextCount; ++i)
                 a.push_back(text(i));
         }},
        {"push_front onto a full one", full, [](auto& a) { a.push_front(Long); }},
        {"insert into a full one", full, [](auto& a) { a.insert(Long, 3); }},
        {"insert of its own element", full, [](auto& a) { a.insert(a[6], 2); }},
        {"insert with room", roomy, [](auto& a) { a.insert(Long, 3); }},
        {"emplace_back onto a full one", full, [](auto& a) { a.emplace_back(Long.chars()); }},
        {"reallocate", full, [](auto& a) { a.reallocate(12); }},
        {"setSize", full, [](auto& a) { a.setSize(12); }},
    };
    refuseEachAllocationInTurn(operations);

    // Elements that are arrays themselves: a copy that runs out inside one element.
    const auto nested = []
    {
        array<array<stringc>> a;
        a.reallocate(2);
        a.push_back(Eight);
        a.push_back(Eight);
        return a;
    };
    const Operation<array<array<stringc>>> nestedOperations[] = {
        {"copy of arrays", nested, [](auto& a) { array<array<stringc>> copy(a); }},
        {"push_back of an array", nested, [](auto& a) { a.push_back(Eight); }},
        {"insert of an array", nested, [](auto& a) { a.insert(Eight, 0); }},
    };
    refuseEachAllocationInTurn(nestedOperations);
}

TEST(ContainersOutOfMemory, Lists)
{
    const auto eight = [] { return eightTextList(); };
    const auto two = []
    {
        list<stringc> l;
        l.push_back(text(1));
        l.push_back(text(2));
        return l;
    };
    const Operation<list<stringc>> operations[] = {
        {"copy construction", eight, [](auto&) { list<stringc> copy(EightList); }},
        {"assignment", two, [](auto& l) { l = EightList; }},
        {"push_back", eight, [](auto& l) { l.push_back(Long); }},
        {"push_front", eight, [](auto& l) { l.push_front(Long); }},
        {"insert_before", eight, [](auto& l) { l.insert_before(std::next(l.begin(), 3), Long); }},
        {"insert_after", eight, [](auto& l) { l.insert_after(l.begin(), Long); }},
    };
    refuseEachAllocationInTurn(operations);
}

TEST(ContainersOutOfMemory, Maps)
{
    const auto eight = [] { return eightTextMap(); };
    const auto empty = [] { return map<stringc, stringc>(); };
    const Operation<map<stringc, stringc>> operations[] = {
        {"copy construction", empty, [](auto&) { map<stringc, stringc> copy(EightMap); }},
        {"assignment", eight, [](auto& m) { m = EightMap; }},
        {"assignment to an empty one", empty, [](auto& m) { m = EightMap; }},
        {"inserts", empty,
         [](auto& m)
         {
             for (u32 i = 0; i < TextCount; ++i)
                 m.insert(text(i), Long);
         }},
        {"set of a new key", empty, [](auto& m) { m.set(Long, Other); }},
    };
    refuseEachAllocationInTurn(operations);
}

TEST(ContainersOutOfMemory, Strings)
{
    const auto empty = [] { return stringc(); };
    const auto other = [] { return Other; };
    const Operation<stringc> operations[] = {
        {"copy construction", empty, [](auto&) { stringc copy(Long); }},
        {"assignment", empty, [](auto& s) { s = Long; }},
        {"append", other, [](auto& s) { s.append(Long); }},
        {"concatenation", other, [](auto& s) { s = s + Long; }},
        {"split into an array", empty,
         [](auto&)
         {
             array<stringc> pieces;
             (Long + " " + Other).split(pieces, ' ');
         }},
    };
    refuseEachAllocationInTurn(operations);
}

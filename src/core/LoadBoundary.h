#pragma once

#include "kel/core/string.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace kel::core
{

/// Logs at error level that memory ran out while `name` loaded. A logger that itself finds no memory loses the
/// line; nothing leaves.
void logOutOfMemory(const stringc& name) noexcept;

/// How many loads have run out of memory so far (and failed alone, each with its log line); the count only grows.
u64 loadsRunOut() noexcept;

/// Counts one more load that ran out of memory.
void countLoadRunOut() noexcept;

/// Tells whether a load ran out of memory while it lived. A nested load that fails alone answers null both when
/// it finds nothing and when memory runs out: a caller whose geometry depends on the answer tells the two apart
/// with it.
class RunOutWatch
{
public:
    RunOutWatch() noexcept : start_(loadsRunOut()) {}
    /// True when a load ran out since the watch was made.
    bool ranOut() const noexcept { return loadsRunOut() != start_; }

private:
    u64 start_;
};

/// Runs `load`, a public load of the file `name` whose failure is a null or false answer, so that memory running
/// out inside it ends the load and nothing else. What the load built is owned by `RefPtr`s and containers, so
/// the unwinding frees it; then `undo` (for a load that puts what it builds into a graph that outlives it) takes
/// out what was added, the log names the file, and the answer is the failure value. A nested load that runs
/// out alone fails alone: its caller goes on with its null answer.
template <class Load, class Undo>
auto guardLoad(const stringc& name, Load&& load, Undo&& undo) -> std::invoke_result_t<Load>
{
    try
    {
        return std::forward<Load>(load)();
    }
    // A size that no allocation could serve (beyond `max_size`) is reported as a length error.
    catch (const std::bad_alloc&)
    {
    }
    catch (const std::length_error&)
    {
    }
    std::forward<Undo>(undo)();
    countLoadRunOut();
    logOutOfMemory(name);
    return std::invoke_result_t<Load>{};
}

/// The undo of a load that adds children (scene nodes, GUI elements) to a parent: it notes the children before
/// the load, and `operator()` takes out, by their `remove`, those that the parent holds now and did not then.
template <class Parent>
class ChildrenAddedUndo
{
public:
    explicit ChildrenAddedUndo(const Parent& parent)
        : parent_(parent),
          before_(parent.getChildren().begin(), parent.getChildren().end())
    {
    }

    void operator()() const
    {
        std::vector<decltype(std::declval<const Element&>().get())> added;
        for (const Element& child : parent_.getChildren())
            if (std::none_of(before_.begin(), before_.end(),
                             [&](const Element& kept) { return kept.get() == child.get(); }))
                added.push_back(child.get());
        // The parent holds each until its own `remove`, so the pointers stay valid.
        for (auto* child : added)
            child->remove();
    }

private:
    using Element = std::decay_t<decltype(*std::declval<const Parent&>().getChildren().begin())>;

    const Parent& parent_;
    std::vector<Element> before_;
};

/// Runs `action` as the scope it lives in ends, however it ends: for the working state of one load that an
/// object keeps between loads.
template <class Action>
class OnScopeExit
{
public:
    explicit OnScopeExit(Action action) : action_(std::move(action)) {}
    ~OnScopeExit() { action_(); }
    OnScopeExit(const OnScopeExit&) = delete;
    OnScopeExit& operator=(const OnScopeExit&) = delete;

private:
    Action action_;
};

/// Runs `undo` when an exception unwinds the scope it lives in: for a step of a load whose half-built state
/// lives in an object that outlives the load.
template <class Undo>
class UndoOnUnwind
{
public:
    explicit UndoOnUnwind(Undo undo) : undo_(std::move(undo)), exceptions_(std::uncaught_exceptions()) {}
    ~UndoOnUnwind()
    {
        if (std::uncaught_exceptions() > exceptions_)
            undo_();
    }
    UndoOnUnwind(const UndoOnUnwind&) = delete;
    UndoOnUnwind& operator=(const UndoOnUnwind&) = delete;

private:
    Undo undo_;
    int exceptions_;
};

/// `guardLoad` for a load that adds children to `parent` (scene nodes, GUI elements): when memory runs out, the
/// children that it added go again.
template <class Parent, class Load>
auto guardLoadUnder(const stringc& name, const Parent& parent, Load&& load) -> std::invoke_result_t<Load>
{
    std::optional<ChildrenAddedUndo<Parent>> undo;
    return guardLoad(
        name,
        [&]
        {
            undo.emplace(parent);
            return std::forward<Load>(load)();
        },
        [&]
        {
            if (undo)
                (*undo)();
        });
}

/// `guardLoad` for a load that leaves nothing behind it to take out.
template <class Load>
auto guardLoad(const stringc& name, Load&& load) -> std::invoke_result_t<Load>
{
    return guardLoad(name, std::forward<Load>(load), [] {});
}

} // namespace kel::core

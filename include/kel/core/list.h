#pragma once

#include "kel/core/types.h"

#include <list>
#include <utility>

namespace kel::core
{

/// A doubly linked list of elements held by value, one allocation per node.
///
/// An iterator stays valid until its own node is erased, whatever else is inserted or erased, so a walk may
/// erase the node it has just passed (`it = erase(it)` continues with the next). Iterators walk both ways:
/// `--end()` is the last node. An iterator handed to `erase` or `insert_after` must name a node of this list.
template <class T>
class list
{
    using nodes = std::list<T>;

public:
    using value_type = T;
    using iterator = typename nodes::iterator;
    using const_iterator = typename nodes::const_iterator;
    using reverse_iterator = typename nodes::reverse_iterator;
    using const_reverse_iterator = typename nodes::const_reverse_iterator;

    u32 size() const { return u32(nodes_.size()); }
    bool empty() const { return nodes_.empty(); }
    /// Destroys every element, first to last.
    void clear() { nodes_.clear(); }

    iterator begin() { return nodes_.begin(); }
    iterator end() { return nodes_.end(); }
    const_iterator begin() const { return nodes_.begin(); }
    const_iterator end() const { return nodes_.end(); }
    /// The walk from the last node to the first.
    reverse_iterator rbegin() { return nodes_.rbegin(); }
    reverse_iterator rend() { return nodes_.rend(); }
    const_reverse_iterator rbegin() const { return nodes_.rbegin(); }
    const_reverse_iterator rend() const { return nodes_.rend(); }

    /// The first and the last element; the list must not be empty.
    T& front() { return nodes_.front(); }
    const T& front() const { return nodes_.front(); }
    T& back() { return nodes_.back(); }
    const T& back() const { return nodes_.back(); }

    void push_back(const T& element) { nodes_.push_back(element); }
    void push_back(T&& element) { nodes_.push_back(std::move(element)); }
    void push_front(const T& element) { nodes_.push_front(element); }
    void push_front(T&& element) { nodes_.push_front(std::move(element)); }

    /// Links a copy of `element` in front of `position` (at the end for `end()`); returns its node.
    iterator insert_before(const_iterator position, const T& element) { return nodes_.insert(position, element); }
    /// Links a copy of `element` behind the node at `position`; returns its node.
    iterator insert_after(const_iterator position, const T& element)
    {
        return nodes_.insert(std::next(position), element);
    }

    /// Moves the node at `node` in front of `position` (to the end for `end()`) without copying or allocating;
    /// iterators to it stay valid and name it at its new place.
    void move_before(const_iterator position, const_iterator node) { nodes_.splice(position, nodes_, node); }

    /// Unlinks and destroys the node at `position`; returns the node that followed it (or `end()`).
    iterator erase(const_iterator position) { return nodes_.erase(position); }

    bool operator==(const list& other) const { return nodes_ == other.nodes_; }

private:
    nodes nodes_;
};

} // namespace kel::core

#pragma once

#include "kel/core/types.h"

#include <iterator>
#include <type_traits>
#include <utility>

namespace kel::core
{

/// An ordered map kept as a red-black tree: one node per key, in ascending key order.
///
/// Keys are compared with `==` and `<`, and every walk down the tree asks `==` before `<`. That makes the map
/// work with tolerant keys (vertices whose coordinates match within a small tolerance), whose order is not
/// strict enough for the standard containers: a key within tolerance of a stored one is found, never stored
/// again. A node stays where it is, and its iterators valid, until it is itself removed. A key or value whose
/// copy runs out of memory leaves the map valid and keeps nothing that the operation took.
template <class K, class V>
class map
{
public:
    /// One entry of the map: its key, its value and its links in the tree.
    class Node
    {
    public:
        const K& key() const { return key_; }
        V& value() { return value_; }
        const V& value() const { return value_; }

        /// The links of the tree; null where absent.
        Node* left() { return link_[LEFT]; }
        Node* right() { return link_[RIGHT]; }
        Node* parent() { return parent_; }
        const Node* left() const { return link_[LEFT]; }
        const Node* right() const { return link_[RIGHT]; }
        const Node* parent() const { return parent_; }
        bool isRed() const { return red_; }

    private:
        friend class map;
        Node(const K& key, const V& value) : key_(key), value_(value) {}

        Node* link_[2] = {nullptr, nullptr};
        Node* parent_ = nullptr;
        K key_;
        V value_;
        bool red_ = true;
    };

    /// Walks the nodes in ascending key order; the null node is the end.
    template <bool Const>
    class Iterator
    {
        using NodeType = std::conditional_t<Const, const Node, Node>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Node;
        using difference_type = std::ptrdiff_t;
        using pointer = NodeType*;
        using reference = NodeType&;

        Iterator(NodeType* node = nullptr) : node_(node) {}
        operator Iterator<true>() const requires(!Const) { return Iterator<true>(node_); }

        NodeType& operator*() const { return *node_; }
        NodeType* operator->() const { return node_; }
        NodeType* node() const { return node_; }
        Iterator& operator++()
        {
            node_ = next(node_);
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            node_ = next(node_);
            return before;
        }
        bool operator==(const Iterator& other) const { return node_ == other.node_; }

    private:
        NodeType* node_;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    map() = default;
    map(const map& other)
    {
        try
        {
            copy(other.root_, nullptr, root_);
        }
        catch (...)
        {
            clear(); // what was copied before a key or value ran out
            throw;
        }
        size_ = other.size_;
    }
    map(map&& other) noexcept { swap(other); }
    ~map() { clear(); }
    map& operator=(const map& other)
    {
        if (this != &other)
        {
            map copied(other);
            swap(copied);
        }
        return *this;
    }
    map& operator=(map&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            swap(other);
        }
        return *this;
    }
    void swap(map& other) noexcept
    {
        std::swap(root_, other.root_);
        std::swap(size_, other.size_);
    }

    u32 size() const { return size_; }
    bool empty() const { return size_ == 0; }
    /// The top of the tree, or null when the map is empty.
    Node* root() { return root_; }
    const Node* root() const { return root_; }

    iterator begin() { return iterator(leftmost(root_)); }
    iterator end() { return iterator(); }
    const_iterator begin() const { return const_iterator(leftmost(root_)); }
    const_iterator end() const { return const_iterator(); }

    /// Adds the pair unless a key equal to `key` is present. False when it was: the map, and the value stored
    /// under that key, stay as they are.
    bool insert(const K& key, const V& value)
    {
        const Place place = search(key);
        if (place.found)
            return false;
        add(key, value, place);
        return true;
    }

    /// Stores `value` under `key`, replacing the value of an equal key that is present.
    void set(const K& key, const V& value)
    {
        const Place place = search(key);
        if (place.found)
            place.found->value_ = value;
        else
            add(key, value, place);
    }

    /// The node whose key equals `key`, or null.
    Node* find(const K& key) { return search(key).found; }
    const Node* find(const K& key) const { return search(key).found; }

    /// Removes the node of an equal key; false when there is none.
    bool remove(const K& key)
    {
        Node* node = find(key);
        if (node)
            erase(iterator(node));
        return node != nullptr;
    }

    /// Removes the node at `position`, which must belong to this map; returns the node that followed it.
    iterator erase(iterator position)
    {
        Node* node = position.node();
        Node* following = next(node);
        unlink(node);
        delete node;
        --size_;
        return iterator(following);
    }

    /// Frees every node, each after both of its subtrees (the left one first).
    void clear()
    {
        Node* node = root_;
        while (node)
        {
            if (node->link_[LEFT])
                node = node->link_[LEFT];
            else if (node->link_[RIGHT])
                node = node->link_[RIGHT];
            else
            {
                Node* parent = node->parent_;
                if (parent)
                    parent->link_[parent->link_[LEFT] == node ? LEFT : RIGHT] = nullptr;
                delete node;
                node = parent;
            }
        }
        root_ = nullptr;
        size_ = 0;
    }

private:
    static constexpr u32 LEFT = 0;
    static constexpr u32 RIGHT = 1;

    static bool isRed(const Node* node) { return node && node->red_; }
    static u32 sideOf(const Node* child, const Node* parent) { return parent->link_[LEFT] == child ? LEFT : RIGHT; }

    template <class N>
    static N* leftmost(N* node)
    {
        while (node && node->link_[LEFT])
            node = node->link_[LEFT];
        return node;
    }
    template <class N>
    static N* next(N* node)
    {
        if (node->link_[RIGHT])
            return leftmost(node->link_[RIGHT]);
        while (node->parent_ && node->parent_->link_[RIGHT] == node)
            node = node->parent_;
        return node->parent_;
    }

    /// The node of an equal key, or else where a new one would be linked: under `parent` (null: at the root)
    /// on `side`.
    struct Place
    {
        Node* found = nullptr;
        Node* parent = nullptr;
        u32 side = LEFT;
    };

    /// Walks down from the root: an equal key ends the walk, a smaller one goes left, any other right.
    Place search(const K& key) const
    {
        Place place;
        for (Node* node = root_; node; node = node->link_[place.side])
        {
            if (key == node->key_)
            {
                place.found = node;
                break;
            }
            place.parent = node;
            place.side = key < node->key_ ? LEFT : RIGHT;
        }
        return place;
    }

    void add(const K& key, const V& value, const Place& place)
    {
        Node* node = new Node(key, value);
        node->parent_ = place.parent;
        if (place.parent)
            place.parent->link_[place.side] = node;
        else
            root_ = node;
        ++size_;
        balanceAfterInsert(node);
    }

    void balanceAfterInsert(Node* x)
    {
        while (x != root_ && x->parent_->red_)
        {
            Node* grand = x->parent_->parent_; // a red node is never the root
            const u32 side = sideOf(x->parent_, grand);
            Node* uncle = grand->link_[1 - side];
            if (isRed(uncle))
            {
                x->parent_->red_ = false;
                uncle->red_ = false;
                grand->red_ = true;
                x = grand;
                continue;
            }
            if (x == x->parent_->link_[1 - side])
            {
                x = x->parent_;
                rotate(x, side);
            }
            x->parent_->red_ = false;
            x->parent_->parent_->red_ = true;
            rotate(x->parent_->parent_, 1 - side);
        }
        root_->red_ = false;
    }

    /// Rotates towards `side`: the child on the other side takes `n`'s place and `n` becomes its child on
    /// `side` (LEFT gives the left rotation). A new root is coloured black.
    void rotate(Node* n, u32 side)
    {
        Node* r = n->link_[1 - side];
        n->link_[1 - side] = r->link_[side];
        if (r->link_[side])
            r->link_[side]->parent_ = n;
        replace(n, r);
        if (!r->parent_)
            r->red_ = false;
        r->link_[side] = n;
        n->parent_ = r;
    }

    /// Puts `by` (may be null) where `node` hangs under its parent, or at the root.
    void replace(Node* node, Node* by)
    {
        Node* parent = node->parent_;
        if (!parent)
            root_ = by;
        else
            parent->link_[sideOf(node, parent)] = by;
        if (by)
            by->parent_ = parent;
    }

    /// Takes `node` out of the tree and rebalances. Nodes are relinked, never their keys moved, so every other
    /// node stays where its iterators point.
    void unlink(Node* node)
    {
        Node* child;
        Node* parent;
        bool removedRed;
        if (node->link_[LEFT] && node->link_[RIGHT])
        {
            // The successor, which has no left child, takes the node's place and colour.
            Node* successor = leftmost(node->link_[RIGHT]);
            removedRed = successor->red_;
            child = successor->link_[RIGHT];
            if (successor->parent_ == node)
                parent = successor;
            else
            {
                parent = successor->parent_;
                replace(successor, child);
                successor->link_[RIGHT] = node->link_[RIGHT];
                successor->link_[RIGHT]->parent_ = successor;
            }
            replace(node, successor);
            successor->link_[LEFT] = node->link_[LEFT];
            successor->link_[LEFT]->parent_ = successor;
            successor->red_ = node->red_;
        }
        else
        {
            child = node->link_[node->link_[LEFT] ? LEFT : RIGHT];
            parent = node->parent_;
            removedRed = node->red_;
            replace(node, child);
        }
        if (!removedRed)
            balanceAfterRemoval(child, parent);
    }

    /// `x` (may be null) under `parent` lacks one black node on its paths.
    void balanceAfterRemoval(Node* x, Node* parent)
    {
        while (x != root_ && !isRed(x))
        {
            // The black height that x lacks guarantees a sibling.
            const u32 side = parent->link_[LEFT] == x ? LEFT : RIGHT;
            Node* sibling = parent->link_[1 - side];
            if (sibling->red_)
            {
                sibling->red_ = false;
                parent->red_ = true;
                rotate(parent, side);
                sibling = parent->link_[1 - side];
            }
            if (!isRed(sibling->link_[LEFT]) && !isRed(sibling->link_[RIGHT]))
            {
                sibling->red_ = true;
                x = parent;
                parent = x->parent_;
                continue;
            }
            if (!isRed(sibling->link_[1 - side]))
            {
                sibling->link_[side]->red_ = false;
                sibling->red_ = true;
                rotate(sibling, 1 - side);
                sibling = parent->link_[1 - side];
            }
            sibling->red_ = parent->red_;
            parent->red_ = false;
            sibling->link_[1 - side]->red_ = false;
            rotate(parent, side);
            x = root_;
        }
        if (x)
            x->red_ = false;
    }

    /// Copies the subtree under `from` into `slot`, the link under `parent` that is null. Each node is linked
    /// before its subtrees are copied, so that a copy that runs out leaves a tree that `clear` frees whole.
    static void copy(const Node* from, Node* parent, Node*& slot)
    {
        if (!from)
            return;
        Node* node = slot = new Node(from->key_, from->value_);
        node->red_ = from->red_;
        node->parent_ = parent;
        copy(from->link_[LEFT], node, node->link_[LEFT]);
        copy(from->link_[RIGHT], node, node->link_[RIGHT]);
    }

    Node* root_ = nullptr;
    u32 size_ = 0;
};

} // namespace kel::core

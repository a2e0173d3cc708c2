#pragma once

namespace kel::scene
{

class ISceneNode;

/// A pointer to a scene node that does not keep it alive and turns null when the node is destroyed. Selectors
/// and animators use it for the node they serve: holding a reference there would make a cycle, since the node
/// holds them. Links are threaded through the node, so creating or copying one allocates nothing.
class CSceneNodeLink
{
public:
    CSceneNodeLink() = default;
    explicit CSceneNodeLink(ISceneNode* node) { attach(node); }
    CSceneNodeLink(const CSceneNodeLink& other) { attach(other.node_); }
    CSceneNodeLink& operator=(const CSceneNodeLink& other)
    {
        if (this != &other)
            reset(other.node_);
        return *this;
    }
    ~CSceneNodeLink() { detach(); }

    /// Points the link at `node` (null: at nothing).
    void reset(ISceneNode* node)
    {
        detach();
        attach(node);
    }

    /// The node, or null once it is destroyed.
    ISceneNode* get() const { return node_; }

    /// Turns every link to `node` null; the node's destructor calls it.
    static void releaseAll(ISceneNode& node);

private:
    void attach(ISceneNode* node);
    void detach();

    ISceneNode* node_ = nullptr;
    CSceneNodeLink* previous_ = nullptr;
    CSceneNodeLink* next_ = nullptr;
};

} // namespace kel::scene

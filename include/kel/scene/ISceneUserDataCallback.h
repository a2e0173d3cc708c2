#pragma once

#include "kel/core/IReferenceCounted.h"

namespace kel::io
{
class IAttributes;
} // namespace kel::io

namespace kel::scene
{

class ISceneNode;

/// An application's hook into scene files: it stores data of its own beside each node and hears when a node
/// has been read.
class ISceneUserDataCallback
{
public:
    virtual ~ISceneUserDataCallback() = default;

    /// Told once per node after its element has been read completely, children before their parents.
    virtual void nodeRead(ISceneNode* node) = 0;
    /// Receives each attribute block of a node's "userData" element.
    virtual void readUserData(ISceneNode* node, io::IAttributes* userData) = 0;
    /// The data to write for `node`: a new container with one reference (which the writer drops), or null for
    /// none. It may change the scene: the writer goes on with the nodes and animators that were there when their
    /// list's turn came, less those removed before they are reached.
    virtual io::IAttributes* createUserData(ISceneNode* node) = 0;
};

} // namespace kel::scene

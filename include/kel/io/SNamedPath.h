#pragma once

#include "kel/core/string.h"

namespace kel::io
{

/// A path as given, with the internal form that the texture and mesh caches order and find it by: every
/// backslash made a slash and every ASCII capital its small letter. Other bytes stay as they are.
class SNamedPath
{
public:
    SNamedPath() = default;
    SNamedPath(const path& name) : path_(name), internalName_(makeInternalName(name)) {}

    /// The internal form of a path.
    static path makeInternalName(path name)
    {
        name.replace('\\', '/');
        return std::move(name.toLower());
    }

    /// Takes both forms of `name`, or, should memory run out (`std::bad_alloc`), keeps both as they were.
    void setPath(const path& name)
    {
        SNamedPath renamed(name);
        path_ = std::move(renamed.path_);
        internalName_ = std::move(renamed.internalName_);
    }
    /// The path as given.
    const path& getPath() const { return path_; }
    const path& getInternalName() const { return internalName_; }

    /// Orders by the internal forms (bytes as unsigned values; a prefix first).
    bool operator<(const SNamedPath& other) const { return internalName_ < other.internalName_; }

private:
    path path_;
    path internalName_;
};

} // namespace kel::io

/*
 * Keeps shaders by index and by name, and loads scripts on demand. getShader normalises the name,
 * looks it up and, on a miss, works out a script file, marks it as tried, parses it into this
 * table and looks again. The entries, the name index and the set of tried files have to change
 * together, which is what truncate and clear see to.
 */
#include "scene/formats/quake3/CShaderTable.h"

#include "core/LoadBoundary.h"
#include "io/FileBytes.h"
#include "kel/core/Logging.h"
#include "scene/formats/quake3/ScriptParser.h"

namespace kel::scene::quake3
{

core::stringc normaliseShaderName(std::string_view name)
{
    core::stringc normalised(name);
    for (c8& c : normalised)
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = c8(c - 'A' + 'a');
    return normalised;
}

CShaderTable::CShaderTable(io::IFileSystem* fileSystem, std::string_view scriptDirectory, s32 verbose)
    : fileSystem_(fileSystem),
      scriptDirectory_(scriptDirectory),
      verbose_(verbose)
{
}

const SShader& CShaderTable::add(const core::stringc& name, RefPtr<const SGroupList> groups)
{
    SShader& entry = entries_.emplace_back();
    entry.id = s32(entries_.size() - 1);
    entry.groups = std::move(groups);
    entry.name = name;
    // try_emplace leaves an existing name alone, so the first entry keeps it. The name is stored
    // as given; getShader finds it only if it is in normalised form.
    byName_.try_emplace(std::string(name.view()), u32(entry.id));
    return entry;
}

void CShaderTable::truncate(size_t count)
{
    // Names go along with their entries, or find would index past the end. A name maps to its
    // first entry, so no remaining entry loses its name here.
    std::erase_if(byName_, [count](const auto& entry) { return entry.second >= count; });
    entries_.resize(std::min(count, entries_.size()));
}

void CShaderTable::clear()
{
    entries_.clear();
    byName_.clear();
    // Otherwise getShader would refuse to read again the scripts whose shaders were just dropped.
    triedFiles_.clear();
}

const SShader* CShaderTable::find(std::string_view normalised) const
{
    const auto found = byName_.find(normalised);
    return found == byName_.end() ? nullptr : &entries_[found->second];
}

const SShader* CShaderTable::getShader(std::string_view name, bool fileLoad)
{
    const core::stringc normalised = normaliseShaderName(name);
    if (const SShader* found = find(normalised))
    {
        if (verbose_ > 1)
            Logging::log("quake3:getShader", core::stringc(name) + " found " + found->name, LOG_INFORMATION);
        return found;
    }

    core::stringc scriptName;
    if (fileLoad)
        scriptName = normalised;
    else
    {
        scriptName = std::string_view(scriptDirectory_);
        const std::string_view text = normalised.view();
        const size_t last = text.rfind('/');
        // For "textures/base_wall/concrete" the slashes are at 18 and 8, so "/base_wall" is
        // appended and the result is "scripts/base_wall.shader". The test for 0 keeps last - 1
        // from wrapping around.
        const size_t secondLast =
            last == std::string_view::npos || last == 0 ? std::string_view::npos : text.rfind('/', last - 1);
        if (secondLast != std::string_view::npos)
            scriptName.append(text.substr(secondLast, last - secondLast));
        scriptName.append(".shader");
    }

    // Marked before the file is looked for, so a missing script also costs only one attempt until
    // clear.
    if (!triedFiles_.emplace(scriptName.view()).second)
        return nullptr;
    // A script that memory cut short keeps none of its shaders and may be read again; the undo allocates nothing.
    const core::UndoOnUnwind undo(
        [&, count = entries_.size()]
        {
            truncate(count);
            triedFiles_.erase(triedFiles_.find(scriptName.view()));
        });
    if (!fileSystem_ || !fileSystem_->fileExists(scriptName))
    {
        if (verbose_ > 1)
            Logging::log("quake3:getShader", scriptName + " for " + core::stringc(name) + " failed ", LOG_INFORMATION);
        return nullptr;
    }
    if (verbose_ != 0)
        Logging::log("quake3:getShader Load shader", scriptName + " for " + core::stringc(name), LOG_INFORMATION);
    auto file = adopt(fileSystem_->openFile(scriptName));
    if (!file)
    {
        // It exists but did not open (memory ran out meanwhile): a later request tries again.
        triedFiles_.erase(triedFiles_.find(scriptName.view()));
        return nullptr;
    }
    parseShaderFile(*file);
    // Still null when the script was read but does not define this name.
    return find(normalised);
}

// Does not mark the file as tried, so getShader may read the same script again later; the repeated
// names then still resolve to the earlier entries.
void CShaderTable::parseShaderFile(io::IReadFile& file)
{
    if (!file.seek(0))
        return;
    const auto bytes = io::readRest(file);
    if (!bytes)
        return;
    parseShaderScript(std::string_view(reinterpret_cast<const c8*>(bytes->data()), bytes->size()), *this);
}

} // namespace kel::scene::quake3

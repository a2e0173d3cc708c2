// Writing while memory runs out, into a file that grows in memory as an application's may: each allocation is
// refused in turn, and then memory is cut off at a row of byte levels, so that it stays out while a writer
// unwinds. The process must go on, the write must answer false or let the refusal reach its caller, and once
// the writer is gone no byte may be kept.

#include "FixedLogger.h"
#include "MemoryBudget.h"
#include "TempDirectory.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IWriteFile.h"
#include "kel/io/IXMLWriter.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshGenerator.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/IMeshWriter.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "video/CNullVideoDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <string>

using namespace kel;

namespace
{

/// A write file that keeps what it is given in memory, taking room as it goes.
class GrowingFile final : public io::IWriteFile
{
public:
    explicit GrowingFile(const io::path& name) : name_(name) {}

    s32 write(const void* buffer, u32 count) override
    {
        bytes.append(static_cast<const char*>(buffer), count);
        return s32(count);
    }
    bool seek(s32 position, bool relative) override
    {
        const s64 target = relative ? s64(bytes.size()) + position : position;
        return target == s64(bytes.size());
    }
    s32 getPos() const override { return s32(bytes.size()); }
    const io::path& getFileName() const override { return name_; }

    std::string bytes;

private:
    io::path name_;
};

struct SWriter
{
    const char* fileName;
    std::function<bool(io::IWriteFile*)> write;
};

struct WritersMemory : ::testing::Test
{
    // The files beside a written one (an OBJ file's materials) go here.
    test::TempDirectory folder;
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {16, 16}));
    RefPtr<scene::ISceneManager> scene =
        adopt(scene::createSceneManager(driver.get(), fileSystem.get(), nullptr, nullptr));
    RefPtr<gui::IGUIEnvironment> gui = adopt(gui::createGUIEnvironment(fileSystem.get(), driver.get(), nullptr));
    RefPtr<video::IImage> image = adopt(driver->createImage(video::A8R8G8B8, {23, 11}));
    RefPtr<scene::IMesh> mesh = adopt(scene->getMeshGenerator()->createCubeMesh());
    test::FixedLogger logger;

    WritersMemory()
    {
        for (u32 y = 0; y < 11; ++y)
            for (u32 x = 0; x < 23; ++x)
                image->setPixel(x, y, video::SColor(0x80 + 9 * y, 11 * x, 255 - 17 * y, 5 * x));
        scene->addCubeSceneNode(4.f)->setName("cube");
        scene->addEmptySceneNode()->setName("empty");
        gui->addButton({1, 2, 30, 20}, nullptr, 3, L"press");
        gui->addStaticText(L"some text", {4, 30, 90, 50});
    }

    bool writeMesh(scene::EMeshWriterType type, io::IWriteFile* file, u32 flags = 0)
    {
        auto writer = adopt(scene->createMeshWriter(type));
        return writer && writer->writeMesh(file, mesh.get(), flags);
    }

    std::vector<SWriter> writers()
    {
        std::vector<SWriter> all;
        for (const char* name : {"out.bmp", "out.tga", "out.pcx", "out.ppm", "out.png", "out.jpg"})
            all.push_back({name, [this](io::IWriteFile* file) { return driver->writeImageToFile(image.get(), file); }});
        all.push_back({"out.kelmesh", [this](io::IWriteFile* f) { return writeMesh(scene::MESH_WRITER_KELMESH, f); }});
        all.push_back({"out.stl", [this](io::IWriteFile* f) { return writeMesh(scene::MESH_WRITER_STL, f); }});
        all.push_back({"out.stl", [this](io::IWriteFile* f)
                       { return writeMesh(scene::MESH_WRITER_STL, f, scene::MESH_WRITER_FLAG_BINARY); }});
        all.push_back({"out.obj", [this](io::IWriteFile* f) { return writeMesh(scene::MESH_WRITER_OBJ, f); }});
        all.push_back({"out.ply", [this](io::IWriteFile* f) { return writeMesh(scene::MESH_WRITER_PLY, f); }});
        all.push_back({"out.dae", [this](io::IWriteFile* f) { return writeMesh(scene::MESH_WRITER_COLLADA, f); }});
        all.push_back({"out.kel", [this](io::IWriteFile* f) { return scene->saveScene(f); }});
        all.push_back({"out.xml", [this](io::IWriteFile* f) { return gui->saveGUI(f); }});
        all.push_back({"out.xml", [this](io::IWriteFile* f)
                       {
                           auto xml = adopt(fileSystem->openXMLWriterFromFile(f));
                           if (!xml)
                               return false;
                           xml->writeXMLHeader();
                           xml->writeElement(L"a", false, L"b", L"c & d");
                           xml->writeText(L"text < more");
                           xml->writeClosingTag(L"a");
                           return !xml->hasWriteFailed();
                       }});
        return all;
    }
};

struct SOutcome
{
    bool written = false;
    size_t refusals = 0;
    std::ptrdiff_t kept = 0;
    std::ptrdiff_t peak = 0;
};

/// Runs the writer into a new growing file named `name` under a budget's terms; what the file took goes before the
/// bytes are counted.
SOutcome writeUnder(const SWriter& writer, const io::path& name, size_t limit, size_t single)
{
    SOutcome outcome;
    auto file = makeRef<GrowingFile>(name);
    test::MemoryBudget budget(limit, single);
    {
        try
        {
            outcome.written = writer.write(file.get());
        }
        // Memory running out may reach the caller of a write; only a destructor must not let it out.
        catch (const std::bad_alloc&)
        {
        }
        outcome.refusals = budget.refusals();
        budget.lift();
        std::string().swap(file->bytes);
    }
    outcome.kept = budget.inUse();
    outcome.peak = budget.peak();
    return outcome;
}

} // namespace

TEST_F(WritersMemory, EveryRefusalWhileWritingEndsTheWriteAndKeepsNothing)
{
    for (const SWriter& writer : writers())
    {
        SCOPED_TRACE(writer.fileName);
        const io::path name = folder / writer.fileName;
        // Once in full first, so that what lives on after the first write (the writers' tables) exists already.
        const SOutcome clean = writeUnder(writer, name, SIZE_MAX / 4, 0);
        ASSERT_TRUE(clean.written);
        for (size_t k = 1;; ++k)
        {
            SCOPED_TRACE("allocation " + std::to_string(k));
            const SOutcome o = writeUnder(writer, name, SIZE_MAX / 4, k);
            EXPECT_EQ(o.kept, 0) << "bytes kept";
            if (o.refusals == 0)
            {
                EXPECT_TRUE(o.written);
                break;
            }
            EXPECT_FALSE(o.written) << "a write that ran out of memory reported success";
            ASSERT_LT(k, 2000u);
        }
        // Memory that stays out: at each of a row of levels up to what the write needs, every later block
        // that would pass the level is refused, those that the writer's unwinding asks for among them.
        const size_t steps = 64;
        for (size_t step = 0; step < steps; ++step)
        {
            const size_t limit = size_t(clean.peak) * step / steps;
            SCOPED_TRACE("limit " + std::to_string(limit));
            const SOutcome o = writeUnder(writer, name, limit, 0);
            EXPECT_EQ(o.kept, 0) << "bytes kept";
            if (o.refusals != 0)
            {
                EXPECT_FALSE(o.written) << "a write that ran out of memory reported success";
            }
        }
    }
}

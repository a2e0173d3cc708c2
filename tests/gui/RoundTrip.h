#pragma once

// A GUI with a file system whose tree can be written to a GUI file in memory and read back.

#include "ControlFixtures.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"

#include <gtest/gtest.h>

#include <string>

namespace kel::gui::testing
{

struct FileGui
{
    RefPtr<ImageDriver> driver = makeRef<ImageDriver>();
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<IGUIEnvironment> environment = adopt(createGUIEnvironment(fileSystem.get(), driver.get(), nullptr));

    FileGui() = default;
    /// On another driver, which the environment holds.
    explicit FileGui(video::IVideoDriver* screen)
        : environment(adopt(createGUIEnvironment(fileSystem.get(), screen, nullptr)))
    {
    }

    std::string save()
    {
        std::string bytes(1 << 21, '\0');
        auto file = adopt(fileSystem->openMemoryWriteFile(bytes.data(), s32(bytes.size()), "gui.xml", false));
        EXPECT_TRUE(environment->saveGUI(file.get()));
        bytes.resize(size_t(file->getPos()));
        return bytes;
    }
    bool load(const std::string& bytes)
    {
        auto file = adopt(fileSystem->openMemoryReadFile(bytes.data(), s32(bytes.size()), "gui.xml", false));
        return environment->loadGUI(file.get());
    }
    /// Saves, clears, loads and saves again; the two files must be the same. Returns the first.
    std::string expectRoundTrip()
    {
        const std::string first = save();
        environment->clear();
        EXPECT_TRUE(load(first));
        // Compared whole, not printed: the files are large.
        EXPECT_TRUE(save() == first) << "the second file differs from the first";
        return first;
    }
};

} // namespace kel::gui::testing

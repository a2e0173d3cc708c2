/*
 * Runs the built viewer as a child process on a virtual X display and judges it from outside, by
 * exit status, captured output, window and screenshots. A ViewerRun feeds the menu answer to the
 * program from one file and gathers both its output streams in another, which can be read while
 * the program still runs. The fixture starts the display before the test body and skips the test
 * where a tool is missing. Tests that need pictures or keys first wait for the window, because its
 * id goes into those commands. Loops with a fixed number of rounds wait for an exit, a picture or
 * a log line.
 */
#include "ImageTools.h"
#include "TempDirectory.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

using namespace kel;

namespace
{

/// The viewer running on a display of its own, its answer to the menu given as its input, its output kept.
class ViewerRun
{
public:
    ViewerRun(const std::string& answer, const std::filesystem::path& folder)
    {
        const std::string input = (scratch_.path() / "input").string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the child opens it.
        std::ofstream(input) << answer;
        output_ = (scratch_.path() / "output").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(), O_WRONLY | O_CREAT, 0644);
        // Must follow the opening of standard output. Both streams then share one file offset, so
        // neither overwrites the other's text.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // The child carries out these actions in the order they were added, and only then starts
        // the program. A relative KEL_VIEWER would therefore be looked up from the new folder.
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        const char* arguments[] = {KEL_VIEWER, nullptr};
        if (posix_spawn(&process_, KEL_VIEWER, &actions, nullptr, const_cast<char**>(arguments), environ) != 0)
            process_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    // Ends a viewer that a test leaves running, as the null driver test does or a failed assertion
    // may. The second waitpid collects the killed child, so it is gone before scratch_ removes its
    // files.
    ~ViewerRun()
    {
        if (process_ > 0 && !exited_)
        {
            kill(process_, SIGKILL);
            waitpid(process_, nullptr, 0);
        }
    }

    /// The exit status, or -1 when the program did not end within a minute.
    int exitStatus()
    {
        // 600 rounds of 100 ms make the minute. A failed start left process_ at -1, which skips
        // the loop.
        for (int round = 0; round < 600 && process_ > 0; ++round)
        {
            int status = 0;
            if (waitpid(process_, &status, WNOHANG) == process_)
            {
                // The pid has been collected and the system may hand it to another process, so the
                // destructor must no longer signal it.
                exited_ = true;
                // Death by a signal also gives -1, so a crash cannot pass for status 0 or 1.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

    /// Whether the program is still running.
    bool running()
    {
        int status = 0;
        return process_ > 0 && !exited_ && waitpid(process_, &status, WNOHANG) == 0;
    }

    /// The window's id once it is mapped, or an empty text.
    std::string window()
    {
        // The search blocks until a window matches, for at most 30 seconds. A found id is kept, so
        // later calls cost nothing, while an empty answer is searched for again.
        if (window_.empty())
            window_ = outputOf("timeout 30 xdotool search --sync --onlyvisible --name 'Quake 3 Map example'");
        return window_;
    }

    bool xdotool(const std::string& arguments) { return test::runQuietly("xdotool " + arguments); }

    /// Left Alt with F4, as a user closes the window; keycode 64 is the left Alt key of the virtual display.
    void closeWindow() { xdotool("keydown 64 key F4 keyup 64"); }

    /// What the window shows now.
    std::optional<test::SPicture> screenshot()
    {
        const std::string file = (scratch_.path() / "screen.pam").string();
        if (!test::runQuietly("import -window " + window() + " pam:" + file))
            return std::nullopt;
        return test::readPam(file);
    }

    std::string output() const
    {
        std::ifstream in(output_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    static std::string outputOf(const std::string& command)
    {
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r"))
        {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe))
                text += buffer;
            pclose(pipe);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        // Several matches come one id to a line and only the first counts: "12\n34" gives "12".
        // Without a line break, find returns npos and substr keeps the whole text.
        return text.substr(0, text.find('\n'));
    }

    test::TempDirectory scratch_;
    std::string output_;
    std::string window_;
    pid_t process_ = -1;
    bool exited_ = false;
};

/// How many different colours a picture holds: a level shows many, an empty view one.
size_t colourCount(const test::SPicture& picture)
{
    std::set<u32> colours;
    // Steps through four bytes a pixel and leaves out alpha, so pixels that differ only there
    // count as one colour.
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4)
        colours.insert(u32(picture.rgba[i]) << 16 | u32(picture.rgba[i + 1]) << 8 | picture.rgba[i + 2]);
    return colours.size();
}

const std::filesystem::path ViewerFolder = std::filesystem::path(KEL_VIEWER).parent_path();

class Viewer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::hasProgram("Xvfb") || !test::hasProgram("xdotool") || !test::hasImageMagick())
            GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
        display_ = std::make_unique<test::XvfbDisplay>();
        ASSERT_TRUE(display_->ready());
    }

    // The fixture outlives the locals of a test body, so the display is still up when a ViewerRun
    // is destroyed.
    std::unique_ptr<test::XvfbDisplay> display_;
};

TEST_F(Viewer, AWrongKeyOrADriverOfAnotherPlatformEndsWithOne)
{
    // The capital A shows that the menu tells case apart, and the empty answer gives the viewer
    // end of input at once.
    for (const char* answer : {"x\n", "A\n", "b\n", "c\n", ""})
    {
        ViewerRun viewer(answer, ViewerFolder);
        EXPECT_EQ(viewer.exitStatus(), 1) << "answer '" << answer << "'";
        EXPECT_NE(viewer.output().find("Please select the driver you want for this example:\n (a) OpenGL 1.5\n"),
                  std::string::npos);
    }
}

/// A driver that draws into the window, by its letter in the menu.
struct DriverChoice
{
    const char* letter;
    const char* name;
};

// GoogleTest finds this by argument type and prints the driver's name instead of the raw bytes.
void PrintTo(const DriverChoice& choice, std::ostream* out) { *out << choice.name; }

class ViewerDriver : public Viewer, public ::testing::WithParamInterface<DriverChoice>
{
};

TEST_P(ViewerDriver, ShowsTheLevelMovesAndEndsWithZero)
{
    // The leading space requires the menu to skip white space before the letter.
    ViewerRun viewer(std::string(" ") + GetParam().letter + "\n", ViewerFolder);
    ASSERT_FALSE(viewer.window().empty()) << viewer.output();
    // The first frames may still be on their way; the level is there once the view shows it.
    std::optional<test::SPicture> before;
    // A failed screenshot is empty and simply costs a round. If the colours never suffice, the
    // last picture is kept for the checks below.
    for (int round = 0; round < 100 && !(before && colourCount(*before) > 200); ++round)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        before = viewer.screenshot();
    }
    ASSERT_TRUE(before);
    EXPECT_GT(colourCount(*before), 200u) << "the level is not in view\n" << viewer.output();

    const std::string window = viewer.window();
    // A known starting point makes the later move to 420 a shift of 100 pixels to the right.
    ASSERT_TRUE(viewer.xdotool("mousemove --window " + window + " 320 240"));
    ASSERT_TRUE(viewer.xdotool("keydown --window " + window + " Up"));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(viewer.xdotool("keyup --window " + window + " Up"));
    ASSERT_TRUE(viewer.xdotool("mousemove --window " + window + " 420 240"));
    std::optional<test::SPicture> after;
    // A difference in one pixel is enough, so either the walk or the turn can end the wait.
    for (int round = 0; round < 50 && !(after && after->rgba != before->rgba); ++round)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        after = viewer.screenshot();
    }
    ASSERT_TRUE(after);
    EXPECT_NE(after->rgba, before->rgba) << "walking and turning changed nothing";

    viewer.closeWindow();
    EXPECT_EQ(viewer.exitStatus(), 0) << viewer.output();
}

std::string driverName(const ::testing::TestParamInfo<DriverChoice>& choice) { return choice.param.name; }

INSTANTIATE_TEST_SUITE_P(Drivers, ViewerDriver,
                         ::testing::Values(DriverChoice{"a", "OpenGL"}, DriverChoice{"d", "Corvid"},
                                           DriverChoice{"e", "Software"}),
                         driverName);

// The null driver draws nothing and opens no window: the viewer builds the level's scene and keeps running.
TEST_F(Viewer, WithTheNullDriverLoadsTheLevelAndRunsWithoutAWindow)
{
    ViewerRun viewer("f\n", ViewerFolder);
    bool loaded = false;
    for (int round = 0; round < 100 && !loaded; ++round)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        loaded = viewer.output().find("Octree SceneNode") != std::string::npos;
    }
    EXPECT_TRUE(loaded) << viewer.output();
    EXPECT_NE(viewer.output().find("Loaded mesh: 20kdm2.bsp"), std::string::npos) << viewer.output();
    // Half a second more shows that the viewer does not quit straight after loading.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(viewer.running()) << viewer.output();
}

TEST_F(Viewer, WithoutItsArchiveLogsWhyAndStillRuns)
{
    // Declared before the viewer, so the folder is removed only after the process using it has
    // gone.
    test::TempDirectory elsewhere;
    const std::filesystem::path folder = elsewhere.path() / "example" / "viewer";
    std::filesystem::create_directories(folder);
    ViewerRun viewer("e\n", folder);
    ASSERT_FALSE(viewer.window().empty()) << viewer.output();
    viewer.closeWindow();
    // Waiting for the exit first means the output read next is complete.
    EXPECT_EQ(viewer.exitStatus(), 0);
    EXPECT_NE(viewer.output().find("map-20kdm2.pk3"), std::string::npos) << viewer.output();
}

} // namespace

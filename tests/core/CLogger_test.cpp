/*
 * Checks that a logger prints a line on standard output only when the line passes its level and no
 * receiver takes it. The log calls run inside `printed`, which returns the captured output, while
 * a `Receiver` records the lines offered to it and decides by `takes` whether they go on to be
 * printed. The last test goes through the static `Logging` front end, whose logger is shared
 * state, so it is cleared again at the end.
 */
#include "core/CLogger.h"

#include "kel/core/Logging.h"
#include "kel/core/RefPtr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kel;

namespace
{

struct Receiver : IEventReceiver
{
    // True claims the line, so the logger does not print it; false lets it through.
    bool takes = false;
    std::vector<std::pair<std::string, ELogLevel>> seen;

    bool OnEvent(const SEvent& event) override
    {
        if (event.EventType != EVENT_LOG_TEXT)
            return false;
        seen.emplace_back(event.LogEvent.Text, event.LogEvent.Level);
        return takes;
    }
};

/// What `action` writes on standard output.
template <class Action>
std::string printed(Action action)
{
    ::testing::internal::CaptureStdout();
    // Captures cannot nest, so `action` must not call `printed` itself.
    action();
    return ::testing::internal::GetCapturedStdout();
}

} // namespace

TEST(Logger, LevelAndReceiverDecideWhatIsPrinted)
{
    Receiver receiver;
    auto logger = makeRef<CLogger>(&receiver);
    EXPECT_EQ(logger->getLogLevel(), LOG_INFORMATION);

    // A line below the level is dropped before the receiver is asked, so `seen` stays empty.
    EXPECT_EQ(printed([&] { logger->log("hidden", LOG_DEBUG); }), "");
    EXPECT_TRUE(receiver.seen.empty());

    EXPECT_EQ(printed([&] { logger->log("shown", LOG_INFORMATION); }), "shown\n");
    ASSERT_EQ(receiver.seen.size(), 1u);
    EXPECT_EQ(receiver.seen[0], (std::pair<std::string, ELogLevel>("shown", LOG_INFORMATION)));

    receiver.takes = true;
    EXPECT_EQ(printed([&] { logger->log("taken", LOG_ERROR); }), "");
    EXPECT_EQ(receiver.seen.back().first, "taken");

    logger->setLogLevel(LOG_DEBUG);
    // Without a receiver the line is printed although `takes` is still true, and `seen` keeps its
    // two earlier entries.
    logger->setReceiver(nullptr);
    EXPECT_EQ(printed([&] { logger->log("debug", LOG_DEBUG); }), "debug\n");
    EXPECT_EQ(receiver.seen.size(), 2u);
}

TEST(Logger, HintsJoinAsOneLine)
{
    Receiver receiver;
    auto logger = makeRef<CLogger>(&receiver);
    const c8* none = nullptr;
    const wchar* noneWide = nullptr;
    struct Case
    {
        std::function<void()> log;
        std::string line;
    };
    // A colon and a space join text and hint whatever either contains; a null part counts as empty
    // and still leaves the separator. Wide characters keep only their low byte: 0x141 becomes
    // 0x41, 'A', and 0x1FF becomes 0xFF.
    const Case cases[] = {
        {[&] { logger->log("Unable to initialize SDL!", "no video", LOG_INFORMATION); },
         "Unable to initialize SDL!: no video"},
        {[&] { logger->log("Could not open", none, LOG_WARNING); }, "Could not open: "},
        {[&] { logger->log("Ends with: ", "hint", LOG_WARNING); }, "Ends with: : hint"},
        {[&] { logger->log(none, "hint", LOG_WARNING); }, ": hint"},
        {[&] { logger->log("text", core::stringc("string"), LOG_WARNING); }, "text: string"},
        {[&] { logger->log("wide", L"\x141\x62", LOG_WARNING); }, "wide: Ab"},
        {[&] { logger->log(L"\x263", noneWide, LOG_WARNING); }, "c: "},
        {[&] { logger->log(L"w\x1FF", LOG_WARNING); }, "w\xFF"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(printed(c.log), c.line + "\n");
        EXPECT_EQ(receiver.seen.back().first, c.line);
    }
    const size_t offered = receiver.seen.size();
    EXPECT_EQ(printed([&] { logger->log("below", "level", LOG_DEBUG); }), "");
    EXPECT_EQ(printed([&] { logger->log(L"below", LOG_DEBUG); }), "");
    EXPECT_EQ(receiver.seen.size(), offered);
}

TEST(Logger, FrontEndWithoutLoggerDiscards)
{
    ASSERT_EQ(Logging::getLogger(), nullptr);
    EXPECT_EQ(printed([] { Logging::log("nothing", LOG_ERROR); }), "");
    auto logger = makeRef<CLogger>(nullptr);
    Logging::setLogger(logger);
    EXPECT_EQ(printed([] { Logging::logf(LOG_WARNING, "%d items", 3); }), "3 items\n");
    Logging::setLogger(nullptr);
}

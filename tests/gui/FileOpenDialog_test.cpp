#include "DialogFixtures.h"
#include "MenuFixtures.h"
#include "RoundTrip.h"
#include "TempDirectory.h"

#include "kel/core/SystemClock.h"
#include "kel/gui/IGUIEditBox.h"
#include "kel/gui/IGUIFileOpenDialog.h"
#include "kel/gui/IGUIListBox.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;

namespace
{

/// A GUI over the real file system with a receiver that logs the dialog's events; the clock advances half a
/// second and more between typed letters, so each starts a new search. The process's working directory comes
/// back at the end.
struct DialogGui : FileGui
{
    DialogGui()
    {
        SystemClock::stopTimer();
        SystemClock::setTime(10000);
    }
    ~DialogGui()
    {
        environment->clear();
        std::filesystem::current_path(startedIn);
        SystemClock::startTimer();
    }
    IGUIFileOpenDialog* open(const c8* start, bool restore = false)
    {
        dialog = environment->addFileOpenDialog(L"Open", false, log, -1, restore, start);
        return dialog;
    }
    IGUIListBox* files() const { return childrenOfType<IGUIListBox>(dialog, GUI_ELEMENT_LIST_BOX).at(0); }
    IGUIEditBox* edit() const { return childrenOfType<IGUIEditBox>(dialog, GUI_ELEMENT_EDIT_BOX).at(0); }
    IGUIElement* button(const wchar* text) const
    {
        for (IGUIElement* b : childrenOfType<IGUIElement>(dialog, GUI_ELEMENT_BUTTON))
            if (std::wstring(b->getText()) == text)
                return b;
        return nullptr;
    }
    std::vector<std::wstring> items() const
    {
        std::vector<std::wstring> texts;
        for (u32 i = 0; i < files()->getItemCount(); ++i)
            texts.emplace_back(files()->getListItem(i));
        return texts;
    }
    bool post(const SEvent& event) { return environment->postEventFromUser(event); }
    void key(EKeyCode code, wchar character = 0)
    {
        SEvent event = keyEvent(code);
        event.KeyInput.Char = character;
        post(event);
        event.KeyInput.PressedDown = false;
        post(event);
        SystemClock::setTime(SystemClock::getTime() + 1000);
    }
    /// Types the first letter of an item into the list.
    void typeInList(wchar letter)
    {
        environment->setFocus(files());
        key(KEY_A, letter);
    }
    /// Return in the list: enters a directory, takes a file.
    void enter()
    {
        environment->setFocus(files());
        key(KEY_RETURN);
    }
    void typeDirectory(const wchar* text)
    {
        edit()->setText(text);
        environment->setFocus(edit());
        key(KEY_RETURN);
    }
    void clickOK()
    {
        const core::recti at = button(L"OK")->getAbsolutePosition();
        post(mouseEvent(MOUSE_LEFT_PRESSED, at.getCenter().X, at.getCenter().Y));
        post(mouseEvent(MOUSE_LEFT_RELEASED, at.getCenter().X, at.getCenter().Y));
    }
    io::path flat(io::path directory) const { return fileSystem->flattenPath(directory); }

    std::filesystem::path startedIn = std::filesystem::current_path();
    EventLog* log = adopt(new EventLog(environment.get(), environment->getRootGUIElement())).get();
    IGUIFileOpenDialog* dialog = nullptr;
};

TEST(FileOpenDialog, FindsAFileOnTheDiskByTypingAndByKeys)
{
    test::TempDirectory temp;
    temp.write("a.txt", "a");
    temp.write("sub/deep/target.txt", "t");
    temp.write("sub/b.txt", "b");
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    DialogGui gui;
    const std::string root = temp.path().string();
    IGUIFileOpenDialog* dialog = gui.open(root.c_str(), true);
    EXPECT_EQ(dialog->getRelativePosition(), core::recti(145, 115, 495, 365));
    EXPECT_EQ(gui.items(), (std::vector<std::wstring>{L"..", L"sub", L"a.txt"}));
    EXPECT_EQ(core::stringc(gui.edit()->getText()), io::path(root.c_str()));

    // Right after opening OK names the working directory and the dialog stays.
    gui.clickOK();
    // The click itself goes on to the parent, as the dialog stays.
    EXPECT_EQ(gui.log->types(), (std::vector<EGUIEventType>{GUI_EVENT_DIRECTORY_SELECTED, GUI_EVENT_BUTTON_CLICKED}));
    EXPECT_EQ(dialog->getDirectoryName(), gui.flat(io::path(root.c_str())));
    EXPECT_EQ(dialog->getParent(), gui.log);

    // Selecting a directory names it; entering it lists it.
    gui.log->entries.clear();
    gui.typeInList(L's');
    EXPECT_EQ(dialog->getDirectoryName(), gui.flat(io::path((root + "/sub").c_str())));
    EXPECT_EQ(std::wstring(dialog->getFileName()), L"");
    gui.enter();
    EXPECT_EQ(gui.items(), (std::vector<std::wstring>{L"..", L"deep", L"b.txt"}));
    EXPECT_EQ(core::stringc(gui.edit()->getText()), io::path((root + "/sub").c_str()));

    // A directory that cannot be entered changes nothing; a typed one is entered.
    gui.typeDirectory(L"missing");
    EXPECT_EQ(gui.items(), (std::vector<std::wstring>{L"..", L"deep", L"b.txt"}));
    gui.typeDirectory(L"deep");
    EXPECT_EQ(gui.items(), (std::vector<std::wstring>{L"..", L"target.txt"}));

    // Return on a file only takes it; OK then reports the file alone and closes.
    gui.typeInList(L't');
    gui.enter();
    EXPECT_TRUE(gui.log->entries.empty());
    EXPECT_EQ(dialog->getDirectoryName(), io::path()) << "an empty name stays empty";
    const std::wstring chosen = dialog->getFileName();
    EXPECT_TRUE(gui.fileSystem->fileExists(core::stringc(chosen.c_str())));
    EXPECT_EQ(chosen.substr(chosen.size() - 10), L"target.txt");
    RefPtr<IGUIElement> held(dialog);
    gui.clickOK();
    EXPECT_EQ(gui.log->types(), std::vector<EGUIEventType>{GUI_EVENT_FILE_SELECTED});
    EXPECT_EQ(dialog->getParent(), nullptr);
    held = nullptr;
    // The environment lets go of the hovered dialog at the next move.
    gui.post(mouseEvent(MOUSE_MOVED, 5, 5));

    // Gone, it brought back the directory of its opening; the locale was never touched.
    EXPECT_EQ(std::filesystem::path(gui.fileSystem->getWorkingDirectory().chars()), gui.startedIn);
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), locale);
}

TEST(FileOpenDialog, EntersNamesInAnyEncodingByClickingAndByTypingWhatItShows)
{
    // The user's encoding is UTF-8 when this test runs first in its process; either way the process's
    // locale stays "C".
    setenv("LC_ALL", "C.UTF-8", 1);
    test::TempDirectory temp;
    const std::string utf8 = "caf\xC3\xA9", latin1 = "na\xEFve";
    temp.write(utf8 + "/in-utf8.txt", "x");
    temp.write(latin1 + "/in-latin1.txt", "x");
    DialogGui gui;
    const std::string root = temp.path().string();
    gui.open((root + "/" + utf8).c_str());
    const std::wstring shownUTF8 = gui.edit()->getText();
    EXPECT_TRUE(shownUTF8.ends_with(L"caf\u00E9") || shownUTF8.ends_with(L"caf\u00C3\u00A9"));
    gui.typeInList(L'.');
    gui.enter();
    EXPECT_EQ(gui.flat(gui.fileSystem->getWorkingDirectory()), gui.flat(io::path(root.c_str())));
    ASSERT_EQ(gui.items().size(), 3u);

    for (const std::string& name : {utf8, latin1})
    {
        const io::path full((root + "/" + name).c_str());
        const std::wstring inside = name == utf8 ? L"in-utf8.txt" : L"in-latin1.txt";
        // Clicking: the list is sorted by bytes, so the Latin-1 name comes last.
        gui.files()->setSelected(name == utf8 ? 1 : 2);
        gui.enter();
        EXPECT_EQ(gui.items(), (std::vector<std::wstring>{L"..", inside}));
        EXPECT_EQ(gui.flat(gui.fileSystem->getWorkingDirectory()), gui.flat(full));
        // Typing back what the edit box shows finds the same directory.
        const std::wstring shown = gui.edit()->getText();
        gui.typeDirectory(L"..");
        gui.typeDirectory(shown.c_str());
        EXPECT_EQ(gui.flat(gui.fileSystem->getWorkingDirectory()), gui.flat(full));
        gui.typeDirectory(L"..");
    }
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), "C");
}

TEST(FileOpenDialog, FindsAFileTwoFoldersDeepInAMountedZip)
{
    if (!test::haveTool("python3"))
        GTEST_SKIP() << "python3 is missing";
    test::TempDirectory temp;
    const std::string zip = (temp.path() / "data.zip").string();
    ASSERT_TRUE(test::run("python3 -c \"import zipfile; z = zipfile.ZipFile('" + zip +
                          "', 'w'); z.writestr('one/', ''); z.writestr('one/two/', ''); z.writestr('one/two/file.txt', "
                          "'deep'); z.writestr('one/near.txt', 'n'); "
                          "z.close()\""));
    DialogGui gui;
    ASSERT_TRUE(gui.fileSystem->addArchive(zip.c_str(), true, false));
    gui.fileSystem->setFileListMode(io::FILE_LIST_VIRTUAL);
    IGUIFileOpenDialog* dialog = gui.open("/");
    gui.typeInList(L'o');
    gui.enter();
    EXPECT_EQ(gui.items(), (std::vector<std::wstring>{L".", L"..", L"two", L"near.txt"}));
    gui.typeInList(L't');
    gui.enter();
    EXPECT_EQ(gui.items(), (std::vector<std::wstring>{L".", L"..", L"file.txt"}));
    gui.typeInList(L'f');
    const RefPtr<IGUIElement> held(dialog);
    gui.clickOK();
    EXPECT_EQ(gui.log->types(), std::vector<EGUIEventType>{GUI_EVENT_FILE_SELECTED});
    auto file = adopt(gui.fileSystem->openFile(core::stringc(dialog->getFileName())));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getSize(), 4);
    gui.fileSystem->setFileListMode(io::FILE_LIST_NATIVE);
}

TEST(FileOpenDialog, CancelAndCloseReportAndRemoveTheDialog)
{
    for (const wchar* which : {L"Cancel", L"close"})
    {
        DialogGui gui;
        IGUIFileOpenDialog* dialog = gui.open(nullptr);
        const RefPtr<IGUIElement> held(dialog);
        IGUIElement* button = std::wstring(which) == L"Cancel"
                                  ? gui.button(L"Cancel")
                                  : childrenOfType<IGUIElement>(dialog, GUI_ELEMENT_BUTTON).at(0);
        const core::recti at = button->getAbsolutePosition();
        gui.post(mouseEvent(MOUSE_LEFT_PRESSED, at.getCenter().X, at.getCenter().Y));
        gui.post(mouseEvent(MOUSE_LEFT_RELEASED, at.getCenter().X, at.getCenter().Y));
        EXPECT_EQ(gui.log->types(), std::vector<EGUIEventType>{GUI_EVENT_FILE_DIALOG_CANCELLED});
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
}

TEST(FileOpenDialog, SurvivesAGUIFileAndListsItsStartDirectoryAgain)
{
    test::TempDirectory temp;
    temp.write("sub/only.txt", "o");
    DialogGui gui;
    gui.log->remove(); // plain elements are not built by type name
    const std::string start = temp.path().string() + "/sub";
    gui.environment->addFileOpenDialog(L"Άνοιγμα 打开", true, nullptr, 5, true, start.c_str());
    gui.environment->addFileOpenDialog(nullptr, false);
    // Away from the start directory, so that loading has to go back to it.
    gui.fileSystem->changeWorkingDirectory(temp.path().string().c_str());
    gui.expectRoundTrip();

    IGUIElement* screen = gui.environment->getRootGUIElement()->getChildren().front().get();
    ASSERT_EQ(screen->getType(), GUI_ELEMENT_MODAL_SCREEN);
    ASSERT_EQ(screen->getChildren().size(), 1u);
    gui.dialog = static_cast<IGUIFileOpenDialog*>(screen->getChildren().front().get());
    ASSERT_EQ(gui.dialog->getType(), GUI_ELEMENT_FILE_OPEN_DIALOG);
    EXPECT_EQ(std::wstring(gui.dialog->getText()), L"Άνοιγμα 打开");
    EXPECT_EQ(gui.items(), (std::vector<std::wstring>{L"..", L"only.txt"}));
}

TEST(FileOpenDialog, WithoutAFileSystemIsAnEmptyFrame)
{
    LogGui gui;
    IGUIFileOpenDialog* dialog = gui.environment->addFileOpenDialog(L"Open", false, gui.log);
    EXPECT_TRUE(dialog->getChildren().empty());
    EXPECT_EQ(dialog->getDirectoryName(), io::path());
    gui.environment->drawAll();
    const auto drag = [&](s32 x, s32 y, bool held)
    {
        SEvent event = mouseEvent(MOUSE_MOVED, x, y);
        event.MouseInput.ButtonStates = held ? u32(MOUSE_BUTTON_LEFT) : 0u;
        gui.post(event);
    };
    gui.press(150, 140);
    drag(160, 150, true);
    EXPECT_EQ(dialog->getRelativePosition().UpperLeftCorner, core::vector2di(155, 125));
    drag(170, 150, false);
    drag(180, 150, true);
    EXPECT_EQ(dialog->getRelativePosition().UpperLeftCorner, core::vector2di(155, 125))
        << "a move without the button ends the drag";
}

} // namespace

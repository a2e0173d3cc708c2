#include "GUIElementMakers.h"

#include "controls/CGUIContextMenu.h"

#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUICheckBox.h"
#include "kel/gui/IGUIColorSelectDialog.h"
#include "kel/gui/IGUIComboBox.h"
#include "kel/gui/IGUIEditBox.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIFileOpenDialog.h"
#include "kel/gui/IGUIImage.h"
#include "kel/gui/IGUIInOutFader.h"
#include "kel/gui/IGUIListBox.h"
#include "kel/gui/IGUIMeshViewer.h"
#include "kel/gui/IGUIScrollBar.h"
#include "kel/gui/IGUISpinBox.h"
#include "kel/gui/IGUIStaticText.h"
#include "kel/gui/IGUITab.h"
#include "kel/gui/IGUITabControl.h"
#include "kel/gui/IGUITable.h"
#include "kel/gui/IGUIToolBar.h"
#include "kel/gui/IGUITreeView.h"
#include "kel/gui/IGUIWindow.h"

#include <array>

namespace kel::gui
{

namespace
{

// One row per type name; each control fills its own row with its add call and the factory's defaults.
// "element" and "root" stay empty: they are never built by type name. Dialogs are built not modal (a file's
// own "modalScreen" element restores modality), and a context menu without taking the focus, so that
// loading one does not close another.
constexpr core::recti R(0, 0, 100, 100);

constexpr std::array<GUIElementMaker, GUI_ELEMENT_COUNT> makerTable()
{
    std::array<GUIElementMaker, GUI_ELEMENT_COUNT> makers{};
    makers[GUI_ELEMENT_BUTTON] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addButton(R, parent, -1); };
    makers[GUI_ELEMENT_CHECK_BOX] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addCheckBox(false, R, parent, -1); };
    makers[GUI_ELEMENT_EDIT_BOX] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addEditBox(nullptr, R, true, parent, -1); };
    makers[GUI_ELEMENT_IN_OUT_FADER] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addInOutFader(nullptr, parent, -1); };
    makers[GUI_ELEMENT_MODAL_SCREEN] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addModalScreen(parent); };
    makers[GUI_ELEMENT_TOOL_BAR] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addToolBar(parent, -1); };
    makers[GUI_ELEMENT_IMAGE] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addImage(nullptr, core::vector2di(0, 0), true, parent, -1); };
    makers[GUI_ELEMENT_SCROLL_BAR] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addScrollBar(false, R, parent, -1); };
    makers[GUI_ELEMENT_STATIC_TEXT] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addStaticText(nullptr, R, false, true, parent, -1, false); };
    makers[GUI_ELEMENT_SPIN_BOX] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addSpinBox(L"0.0", R, true, parent, -1); };
    makers[GUI_ELEMENT_CONTEXT_MENU] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return adopt(new CGUIContextMenu(&e, parent, -1, R, false, true)).get(); };
    makers[GUI_ELEMENT_WINDOW] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addWindow(R, false, nullptr, parent, -1); };
    makers[GUI_ELEMENT_MENU] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addMenu(parent, -1); };
    makers[GUI_ELEMENT_LIST_BOX] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addListBox(R, parent, -1, false); };
    makers[GUI_ELEMENT_MESSAGE_BOX] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addMessageBox(nullptr, nullptr, false, 0, parent, -1, nullptr); };
    makers[GUI_ELEMENT_COLOR_SELECT_DIALOG] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addColorSelectDialog(nullptr, false, parent, -1); };
    makers[GUI_ELEMENT_FILE_OPEN_DIALOG] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addFileOpenDialog(nullptr, false, parent, -1, false, nullptr); };
    makers[GUI_ELEMENT_COMBO_BOX] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addComboBox(R, parent, -1); };
    makers[GUI_ELEMENT_MESH_VIEWER] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addMeshViewer(R, parent, -1); };
    makers[GUI_ELEMENT_TAB] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addTab(R, parent, -1); };
    makers[GUI_ELEMENT_TAB_CONTROL] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addTabControl(R, parent, false, true, -1); };
    makers[GUI_ELEMENT_TABLE] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addTable(R, parent, -1, false); };
    makers[GUI_ELEMENT_TREE_VIEW] = [](IGUIEnvironment& e, IGUIElement* parent) -> IGUIElement*
    { return e.addTreeView(R, parent, -1, false, true, false); };
    return makers;
}

constexpr std::array<GUIElementMaker, GUI_ELEMENT_COUNT> Makers = makerTable();

} // namespace

GUIElementMaker guiElementMaker(EGUIElementType type)
{
    return type >= 0 && type < GUI_ELEMENT_COUNT ? Makers[type] : nullptr;
}

} // namespace kel::gui

#pragma once

#include "kel/core/types.h"

namespace kel::gui
{

/// The kinds of GUI element. The value indexes `GUIElementTypeNames`, the names GUI files store.
enum EGUIElementType : s32
{
    GUI_ELEMENT_BUTTON = 0,
    GUI_ELEMENT_CHECK_BOX,
    GUI_ELEMENT_COMBO_BOX,
    GUI_ELEMENT_CONTEXT_MENU,
    GUI_ELEMENT_MENU,
    GUI_ELEMENT_EDIT_BOX,
    GUI_ELEMENT_FILE_OPEN_DIALOG,
    GUI_ELEMENT_COLOR_SELECT_DIALOG,
    GUI_ELEMENT_IN_OUT_FADER,
    GUI_ELEMENT_IMAGE,
    GUI_ELEMENT_LIST_BOX,
    GUI_ELEMENT_MESH_VIEWER,
    GUI_ELEMENT_MESSAGE_BOX,
    GUI_ELEMENT_MODAL_SCREEN,
    GUI_ELEMENT_SCROLL_BAR,
    GUI_ELEMENT_SPIN_BOX,
    GUI_ELEMENT_STATIC_TEXT,
    GUI_ELEMENT_TAB,
    GUI_ELEMENT_TAB_CONTROL,
    GUI_ELEMENT_TABLE,
    GUI_ELEMENT_TOOL_BAR,
    GUI_ELEMENT_TREE_VIEW,
    GUI_ELEMENT_WINDOW,
    /// A plain or application-defined element.
    GUI_ELEMENT_ELEMENT,
    /// The environment's root element.
    GUI_ELEMENT_ROOT,
    /// The number of kinds; not a kind.
    GUI_ELEMENT_COUNT,
};

/// The type names, indexed by `EGUIElementType`, followed by a null entry. Exact and case-sensitive.
inline constexpr const c8* GUIElementTypeNames[] = {
    "button",     "checkBox",    "comboBox",       "contextMenu",
    "menu",       "editBox",     "fileOpenDialog", "colorSelectDialog",
    "inOutFader", "image",       "listBox",        "meshViewer",
    "messageBox", "modalScreen", "scrollBar",      "spinBox",
    "staticText", "tab",         "tabControl",     "table",
    "toolBar",    "treeview",    "window",         "element",
    "root",       nullptr,
};

/// How one edge of an element follows its parent when the parent's size changes.
enum EGUIAlignment : s32
{
    /// Keeps its distance to the parent's left or top side.
    GUI_ALIGNMENT_UPPER_LEFT = 0,
    /// Keeps its distance to the parent's right or bottom side.
    GUI_ALIGNMENT_LOWER_RIGHT,
    /// Moves by half the change.
    GUI_ALIGNMENT_CENTER,
    /// Stays at a fixed fraction of the parent's size.
    GUI_ALIGNMENT_SCALE,
};

/// The alignment names of the "LeftAlign" ... "BottomAlign" attributes, followed by a null entry.
inline constexpr const c8* GUIAlignmentNames[] = {"upperLeft", "lowerRight", "center", "scale", nullptr};

/// The GUI events that elements send up the tree (`SEvent::SGUIEvent::EventType`).
enum EGUIEventType : s32
{
    /// The caller loses the focus; the other element is the one that is to get it, or null.
    GUI_EVENT_FOCUS_LOST = 0,
    /// The caller gets the focus; the other element is the one that had it, or null.
    GUI_EVENT_FOCUSED,
    /// The mouse entered the caller; the other element is the caller.
    GUI_EVENT_HOVERED,
    /// The mouse left the caller.
    GUI_EVENT_LEFT,
    GUI_EVENT_CLOSED,
    GUI_EVENT_BUTTON_CLICKED,
    GUI_EVENT_SCROLL_BAR_CHANGED,
    GUI_EVENT_CHECKBOX_CHANGED,
    GUI_EVENT_LISTBOX_CHANGED,
    GUI_EVENT_LISTBOX_SELECTED_AGAIN,
    GUI_EVENT_FILE_SELECTED,
    GUI_EVENT_DIRECTORY_SELECTED,
    GUI_EVENT_FILE_DIALOG_CANCELLED,
    GUI_EVENT_MESSAGEBOX_YES,
    GUI_EVENT_MESSAGEBOX_NO,
    GUI_EVENT_MESSAGEBOX_OK,
    GUI_EVENT_MESSAGEBOX_CANCEL,
    GUI_EVENT_EDITBOX_ENTER,
    GUI_EVENT_EDITBOX_CHANGED,
    GUI_EVENT_EDITBOX_MARKING_CHANGED,
    GUI_EVENT_TAB_CHANGED,
    GUI_EVENT_MENU_ITEM_SELECTED,
    GUI_EVENT_COMBO_BOX_CHANGED,
    GUI_EVENT_SPINBOX_CHANGED,
    GUI_EVENT_TABLE_CHANGED,
    GUI_EVENT_TABLE_HEADER_CHANGED,
    GUI_EVENT_TABLE_SELECTED_AGAIN,
    GUI_EVENT_TREEVIEW_NODE_DESELECT,
    GUI_EVENT_TREEVIEW_NODE_SELECT,
    GUI_EVENT_TREEVIEW_NODE_EXPAND,
    GUI_EVENT_TREEVIEW_NODE_COLLAPSE,
};

} // namespace kel::gui

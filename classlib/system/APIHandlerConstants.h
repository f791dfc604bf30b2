// The constants of window subclassing, hot keys and atoms: handler modes, hot-key modifiers, the
// virtual keys callers name and the window messages handlers watch. The values are the host
// platform's published numbers; callers pass them as plain numbers.
#pragma once

#include <cstdint>

namespace zrv::stavik {

// When the previous window procedure runs for a message handlers watch.
enum enm_MsgHandlerMode : int32_t {
  ID_MsgHandler_Replace = 0,  // never by itself (the handler may call CALLOLDPROC)
  ID_MsgHandler_Pre = 1,      // before the handlers, when the first one has this mode
  ID_MsgHandler_Post = -1,    // after them, when the last one has it; its result is the message's
};

enum enm_KeyModifier : int32_t {
  ID_KeyModifier_Alt = 1,
  ID_KeyModifier_Control = 2,
  ID_KeyModifier_Shift = 4,
  ID_KeyModifier_Windows = 8,
};

// Letters and digits have no constants: their virtual keys are their upper-case characters.
enum enm_VirtualKey : int32_t {
  ID_VirtualKey_LBUTTON = 1, ID_VirtualKey_RBUTTON = 2, ID_VirtualKey_CANCEL = 3, ID_VirtualKey_MBUTTON = 4,
  ID_VirtualKey_BACK = 8, ID_VirtualKey_TAB = 9, ID_VirtualKey_CLEAR = 12, ID_VirtualKey_RETURN = 13,
  ID_VirtualKey_SHIFT = 16, ID_VirtualKey_CONTROL = 17, ID_VirtualKey_MENU = 18, ID_VirtualKey_PAUSE = 19,
  ID_VirtualKey_CAPITAL = 20, ID_VirtualKey_ESCAPE = 27, ID_VirtualKey_SPACE = 32, ID_VirtualKey_PRIOR = 33,
  ID_VirtualKey_NEXT = 34, ID_VirtualKey_END = 35, ID_VirtualKey_HOME = 36, ID_VirtualKey_LEFT = 37,
  ID_VirtualKey_UP = 38, ID_VirtualKey_RIGHT = 39, ID_VirtualKey_DOWN = 40, ID_VirtualKey_SELECT = 41,
  ID_VirtualKey_PRINT = 42, ID_VirtualKey_EXECUTE = 43, ID_VirtualKey_SNAPSHOT = 44,
  ID_VirtualKey_INSERT = 45, ID_VirtualKey_DELETE = 46, ID_VirtualKey_HELP = 47, ID_VirtualKey_NUMPAD0 = 96,
  ID_VirtualKey_NUMPAD1 = 97, ID_VirtualKey_NUMPAD2 = 98, ID_VirtualKey_NUMPAD3 = 99,
  ID_VirtualKey_NUMPAD4 = 100, ID_VirtualKey_NUMPAD5 = 101, ID_VirtualKey_NUMPAD6 = 102,
  ID_VirtualKey_NUMPAD7 = 103, ID_VirtualKey_NUMPAD8 = 104, ID_VirtualKey_NUMPAD9 = 105,
  ID_VirtualKey_MULTIPLY = 106, ID_VirtualKey_ADD = 107, ID_VirtualKey_SEPARATOR = 108,
  ID_VirtualKey_SUBTRACT = 109, ID_VirtualKey_DECIMAL = 110, ID_VirtualKey_DIVIDE = 111,
  ID_VirtualKey_F1 = 112, ID_VirtualKey_F2 = 113, ID_VirtualKey_F3 = 114, ID_VirtualKey_F4 = 115,
  ID_VirtualKey_F5 = 116, ID_VirtualKey_F6 = 117, ID_VirtualKey_F7 = 118, ID_VirtualKey_F8 = 119,
  ID_VirtualKey_F9 = 120, ID_VirtualKey_F10 = 121, ID_VirtualKey_F11 = 122, ID_VirtualKey_F12 = 123,
  ID_VirtualKey_F13 = 124, ID_VirtualKey_F14 = 125, ID_VirtualKey_F15 = 126, ID_VirtualKey_F16 = 127,
  ID_VirtualKey_F17 = 128, ID_VirtualKey_F18 = 129, ID_VirtualKey_F19 = 130, ID_VirtualKey_F20 = 131,
  ID_VirtualKey_F21 = 132, ID_VirtualKey_F22 = 133, ID_VirtualKey_F23 = 134, ID_VirtualKey_F24 = 135,
  ID_VirtualKey_NUMLOCK = 144, ID_VirtualKey_SCROLL = 145, ID_VirtualKey_LSHIFT = 160,
  ID_VirtualKey_RSHIFT = 161, ID_VirtualKey_LCONTROL = 162, ID_VirtualKey_RCONTROL = 163,
  ID_VirtualKey_LMENU = 164, ID_VirtualKey_RMENU = 165, ID_VirtualKey_ATTN = 246, ID_VirtualKey_CRSEL = 247,
  ID_VirtualKey_EXSEL = 248, ID_VirtualKey_EREOF = 249, ID_VirtualKey_PLAY = 250, ID_VirtualKey_ZOOM = 251,
  ID_VirtualKey_NONAME = 252, ID_VirtualKey_PA1 = 253, ID_VirtualKey_OEM_CLEAR = 254,
};

// Under the platform's own names, scoped (enm_WindowsMessage::WM_PAINT) so they never meet the
// window layer's constants of the same names; several share a value (the platform's aliases and the
// notification codes CN_ and PWR_ that travel in wParam).
enum class enm_WindowsMessage : int32_t {
  WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2, WM_SETFOCUS = 7, WM_KILLFOCUS = 8, WM_ENABLE = 10,
  WM_SETREDRAW = 11, WM_SETTEXT = 12, WM_GETTEXT = 13, WM_GETTEXTLENGTH = 14, WM_PAINT = 15, WM_CLOSE = 16,
  WM_QUERYENDSESSION = 17, WM_QUIT = 18, WM_QUERYOPEN = 19, WM_ERASEBKGND = 20, WM_SYSCOLORCHANGE = 21,
  WM_ENDSESSION = 22, WM_SHOWWINDOW = 24, WM_WININICHANGE = 26, WM_DEVMODECHANGE = 27, WM_ACTIVATEAPP = 28,
  WM_FONTCHANGE = 29, WM_TIMECHANGE = 30, WM_CANCELMODE = 31, WM_SETCURSOR = 32, WM_MOUSEACTIVATE = 33,
  WM_CHILDACTIVATE = 34, WM_QUEUESYNC = 35, WM_GETMINMAXINFO = 36, WM_PAINTICON = 38, WM_ICONERASEBKGND = 39,
  WM_NEXTDLGCTL = 40, WM_SPOOLERSTATUS = 42, WM_DRAWITEM = 43, WM_MEASUREITEM = 44, WM_DELETEITEM = 45,
  WM_VKEYTOITEM = 46, WM_CHARTOITEM = 47, WM_SETFONT = 48, WM_GETFONT = 49, WM_SETHOTKEY = 50,
  WM_GETHOTKEY = 51, WM_QUERYDRAGICON = 55, WM_COMPAREITEM = 57, WM_COMPACTING = 65,
  WM_OTHERWINDOWCREATED = 60, WM_OTHERWINDOWDESTROYED = 61, WM_COMMNOTIFY = 68, CN_RECEIVE = 1,
  CN_TRANSMIT = 2, CN_EVENT = 4, WM_WINDOWPOSCHANGING = 70, WM_WINDOWPOSCHANGED = 71, WM_POWER = 72,
  PWR_OK = 1, PWR_FAIL = -1, PWR_SUSPENDREQUEST = 1, PWR_SUSPENDRESUME = 2, PWR_CRITICALRESUME = 3,
  WM_COPYDATA = 74, WM_CANCELJOURNAL = 75, WM_NCCREATE = 129, WM_NCDESTROY = 130, WM_NCCALCSIZE = 131,
  WM_NCHITTEST = 132, WM_NCPAINT = 133, WM_NCACTIVATE = 134, WM_GETDLGCODE = 135, WM_NCMOUSEMOVE = 160,
  WM_NCLBUTTONDOWN = 161, WM_NCLBUTTONUP = 162, WM_NCLBUTTONDBLCLK = 163, WM_NCRBUTTONDOWN = 164,
  WM_NCRBUTTONUP = 165, WM_NCRBUTTONDBLCLK = 166, WM_NCMBUTTONDOWN = 167, WM_NCMBUTTONUP = 168,
  WM_NCMBUTTONDBLCLK = 169, WM_KEYFIRST = 256, WM_KEYDOWN = 256, WM_KEYUP = 257, WM_CHAR = 258,
  WM_DEADCHAR = 259, WM_SYSKEYDOWN = 260, WM_SYSKEYUP = 261, WM_SYSCHAR = 262, WM_SYSDEADCHAR = 263,
  WM_KEYLAST = 264, WM_INITDIALOG = 272, WM_COMMAND = 273, WM_SYSCOMMAND = 274, WM_TIMER = 275,
  WM_HSCROLL = 276, WM_VSCROLL = 277, WM_INITMENU = 278, WM_INITMENUPOPUP = 279, WM_MENUSELECT = 287,
  WM_MENUCHAR = 288, WM_ENTERIDLE = 289, WM_CTLCOLORMSGBOX = 306, WM_CTLCOLOREDIT = 307,
  WM_CTLCOLORLISTBOX = 308, WM_CTLCOLORBTN = 309, WM_CTLCOLORDLG = 310, WM_CTLCOLORSCROLLBAR = 311,
  WM_CTLCOLORSTATIC = 312, WM_MOUSEFIRST = 512, WM_MOUSEMOVE = 512, WM_LBUTTONDOWN = 513, WM_LBUTTONUP = 514,
  WM_LBUTTONDBLCLK = 515, WM_RBUTTONDOWN = 516, WM_RBUTTONUP = 517, WM_RBUTTONDBLCLK = 518,
  WM_MBUTTONDOWN = 519, WM_MBUTTONUP = 520, WM_MBUTTONDBLCLK = 521, WM_MOUSELAST = 521,
  WM_PARENTNOTIFY = 528, WM_ENTERMENULOOP = 529, WM_EXITMENULOOP = 530, WM_MDICREATE = 544,
  WM_MDIDESTROY = 545, WM_MDIACTIVATE = 546, WM_MDIRESTORE = 547, WM_MDINEXT = 548, WM_MDIMAXIMIZE = 549,
  WM_MDITILE = 550, WM_MDICASCADE = 551, WM_MDIICONARRANGE = 552, WM_MDIGETACTIVE = 553, WM_MDISETMENU = 560,
  WM_DROPFILES = 563, WM_MDIREFRESHMENU = 564, WM_CUT = 768, WM_COPY = 769, WM_PASTE = 770, WM_CLEAR = 771,
  WM_UNDO = 772, WM_RENDERFORMAT = 773, WM_RENDERALLFORMATS = 774, WM_DESTROYCLIPBOARD = 775,
  WM_DRAWCLIPBOARD = 776, WM_PAINTCLIPBOARD = 777, WM_VSCROLLCLIPBOARD = 778, WM_SIZECLIPBOARD = 779,
  WM_ASKCBFORMATNAME = 780, WM_CHANGECBCHAIN = 781, WM_HSCROLLCLIPBOARD = 782, WM_QUERYNEWPALETTE = 783,
  WM_PALETTEISCHANGING = 784, WM_PALETTECHANGED = 785, WM_HOTKEY = 786, WM_PENWINFIRST = 896,
  WM_PENWINLAST = 911, WM_USER = 1024,
};

}  // namespace zrv::stavik

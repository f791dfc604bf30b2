/*
 * Shows a week as a grid of 7 days by 24 hours and lets the user allow or refuse log-on per cell
 * block, whole day or whole hour. connectControl routes the mouse events of the plan and its
 * labels; each finished gesture changes vTimes_ at once and hDrawPlan repaints the grid from it.
 * Days count from 1 to 7, hours from 0 to 23, and -1 means no day or no hour is marked. The mark
 * and the dragged block are kept in members between events, so the handlers depend on hDrawPlan
 * recording what it drew. The caller sets vTimes before the load and reads vOK afterwards; abort
 * puts back the backup taken at load.
 */
#include "dialogs/rights/frm_RSUserTimes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "classlib/rights/cls_RSUserLogon.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "dialogs/cls_CoreDialog.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

// The plan and its labels stand in Picture2, so their places are twips of that box.
constexpr const char* kUserTimesDesign =
    "ZRVFORM 1\n"
    "Begin Form frm_RSUserTimes\n"
    "  Caption = \"Anmeldezeiten\"\n"
    "  BorderStyle = 3\n"
    "  MinButton = False\n"
    "  MaxButton = False\n"
    "  ShowInTaskbar = False\n"
    "  StartUpPosition = 2\n"
    "  Width = 8790\n"
    "  Height = 2925\n"
    "  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n"
    "  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1\n"
    "    Align = 2\n"
    "    Height = 120\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n"
    "    Align = 4\n"
    "    Width = 1455\n"
    "    Begin OptionButton opt_Allow\n"
    "      Left = 180\n"
    "      Top = 1620\n"
    "      Width = 1095\n"
    "      Height = 255\n"
    "      Caption = \"Zulassen\"\n"
    "      Value = True\n"
    "    End\n"
    "    Begin OptionButton opt_Permit\n"
    "      Left = 180\n"
    "      Top = 1860\n"
    "      Width = 1095\n"
    "      Height = 255\n"
    "      Caption = \"Verweigern\"\n"
    "    End\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_Frame ctl_Frame1\n"
    "    Left = 120\n"
    "    Top = 120\n"
    "    Width = 7095\n"
    "    Height = 2595\n"
    "    Begin PictureBox Picture2\n"
    "      Left = 120\n"
    "      Top = 120\n"
    "      Width = 6855\n"
    "      Height = 2295\n"
    "      BorderStyle = 0\n"
    "      Begin Label lab_Title(25)\n"
    "        Left = 0\n"
    "        Top = 0\n"
    "        Width = 1035\n"
    "        Height = 555\n"
    "        BackColor = &H00000000&\n"
    "      End\n"
    "      Begin Label lab_Title(24)\n"
    "        Left = 60\n"
    "        Top = 120\n"
    "        AutoSize = True\n"
    "        BackColor = &H00000000&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Arial\", 9.75, 700, True, False, False, 0)\n"
    "        Caption = \"Zeitplan\"\n"
    "      End\n"
    "      Begin PictureBox Image1\n"
    "        Left = 1020\n"
    "        Top = 0\n"
    "        Width = 5775\n"
    "        Height = 255\n"
    "        BorderStyle = 0\n"
    "        BackColor = &H00000000&\n"
    "        AutoRedraw = True\n"
    "      End\n"
    "      Begin PictureBox pic_Plan\n"
    "        Left = 1020\n"
    "        Top = 540\n"
    "        Width = 5775\n"
    "        Height = 1695\n"
    "        BorderStyle = 0\n"
    "        BackColor = &H00808080&\n"
    "        AutoRedraw = True\n"
    "      End\n"
    "      Begin Label lab_Day(1)\n"
    "        Left = 120\n"
    "        Top = 540\n"
    "        Width = 915\n"
    "        Height = 255\n"
    "        BackColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \" Montag\"\n"
    "      End\n"
    "      Begin Label lab_Title(55)\n"
    "        Left = 0\n"
    "        Top = 540\n"
    "        Width = 135\n"
    "        Height = 255\n"
    "        BackColor = &H00FFFFFF&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Day(2)\n"
    "        Left = 120\n"
    "        Top = 780\n"
    "        Width = 915\n"
    "        Height = 255\n"
    "        BackColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \" Dienstag\"\n"
    "      End\n"
    "      Begin Label lab_Title(56)\n"
    "        Left = 0\n"
    "        Top = 780\n"
    "        Width = 135\n"
    "        Height = 255\n"
    "        BackColor = &H00FFFFFF&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Day(3)\n"
    "        Left = 120\n"
    "        Top = 1020\n"
    "        Width = 915\n"
    "        Height = 255\n"
    "        BackColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \" Mittwoch\"\n"
    "      End\n"
    "      Begin Label lab_Title(57)\n"
    "        Left = 0\n"
    "        Top = 1020\n"
    "        Width = 135\n"
    "        Height = 255\n"
    "        BackColor = &H00FFFFFF&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Day(4)\n"
    "        Left = 120\n"
    "        Top = 1260\n"
    "        Width = 915\n"
    "        Height = 255\n"
    "        BackColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \" Donnerstag\"\n"
    "      End\n"
    "      Begin Label lab_Title(58)\n"
    "        Left = 0\n"
    "        Top = 1260\n"
    "        Width = 135\n"
    "        Height = 255\n"
    "        BackColor = &H00FFFFFF&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Day(5)\n"
    "        Left = 120\n"
    "        Top = 1500\n"
    "        Width = 915\n"
    "        Height = 255\n"
    "        BackColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \" Freitag\"\n"
    "      End\n"
    "      Begin Label lab_Title(59)\n"
    "        Left = 0\n"
    "        Top = 1500\n"
    "        Width = 135\n"
    "        Height = 255\n"
    "        BackColor = &H00FFFFFF&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Day(6)\n"
    "        Left = 120\n"
    "        Top = 1740\n"
    "        Width = 915\n"
    "        Height = 255\n"
    "        BackColor = &H00E0E0E0&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \" Samstag\"\n"
    "      End\n"
    "      Begin Label lab_Title(60)\n"
    "        Left = 0\n"
    "        Top = 1740\n"
    "        Width = 135\n"
    "        Height = 255\n"
    "        BackColor = &H00E0E0E0&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Day(7)\n"
    "        Left = 120\n"
    "        Top = 1980\n"
    "        Width = 915\n"
    "        Height = 255\n"
    "        BackColor = &H00E0E0E0&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \" Sonntag\"\n"
    "      End\n"
    "      Begin Label lab_Title(61)\n"
    "        Left = 0\n"
    "        Top = 1980\n"
    "        Width = 135\n"
    "        Height = 255\n"
    "        BackColor = &H00E0E0E0&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(0)\n"
    "        Left = 1020\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00000000&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"0\"\n"
    "      End\n"
    "      Begin Label lab_Title(31)\n"
    "        Left = 1020\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00000000&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(1)\n"
    "        Left = 1260\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00000000&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"1\"\n"
    "      End\n"
    "      Begin Label lab_Title(32)\n"
    "        Left = 1260\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00000000&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(2)\n"
    "        Left = 1500\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00000000&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"2\"\n"
    "      End\n"
    "      Begin Label lab_Title(33)\n"
    "        Left = 1500\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00000000&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(3)\n"
    "        Left = 1740\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00404040&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"3\"\n"
    "      End\n"
    "      Begin Label lab_Title(34)\n"
    "        Left = 1740\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00404040&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(4)\n"
    "        Left = 1980\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00404040&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"4\"\n"
    "      End\n"
    "      Begin Label lab_Title(35)\n"
    "        Left = 1980\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00404040&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(5)\n"
    "        Left = 2220\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00808080&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"5\"\n"
    "      End\n"
    "      Begin Label lab_Title(36)\n"
    "        Left = 2220\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00808080&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(6)\n"
    "        Left = 2460\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00808080&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"6\"\n"
    "      End\n"
    "      Begin Label lab_Title(37)\n"
    "        Left = 2460\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00808080&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(7)\n"
    "        Left = 2700\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00C0C0C0&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"7\"\n"
    "      End\n"
    "      Begin Label lab_Title(38)\n"
    "        Left = 2700\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00C0C0C0&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(8)\n"
    "        Left = 2940\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00C0C0C0&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"8\"\n"
    "      End\n"
    "      Begin Label lab_Title(39)\n"
    "        Left = 2940\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00C0C0C0&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(9)\n"
    "        Left = 3180\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00E0E0E0&\n"
    "        ForeColor = &H00000000&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"9\"\n"
    "      End\n"
    "      Begin Label lab_Title(40)\n"
    "        Left = 3180\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00E0E0E0&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(10)\n"
    "        Left = 3420\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00E0E0E0&\n"
    "        ForeColor = &H00000000&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"10\"\n"
    "      End\n"
    "      Begin Label lab_Title(41)\n"
    "        Left = 3420\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00E0E0E0&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(11)\n"
    "        Left = 3660\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00FFFFFF&\n"
    "        ForeColor = &H00000000&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"11\"\n"
    "      End\n"
    "      Begin Label lab_Title(42)\n"
    "        Left = 3660\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00FFFFFF&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(12)\n"
    "        Left = 3900\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00FFFFFF&\n"
    "        ForeColor = &H00000000&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"12\"\n"
    "      End\n"
    "      Begin Label lab_Title(43)\n"
    "        Left = 3900\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00FFFFFF&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(13)\n"
    "        Left = 4140\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00FFFFFF&\n"
    "        ForeColor = &H00000000&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"13\"\n"
    "      End\n"
    "      Begin Label lab_Title(44)\n"
    "        Left = 4140\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00FFFFFF&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(14)\n"
    "        Left = 4380\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00E0E0E0&\n"
    "        ForeColor = &H00000000&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"14\"\n"
    "      End\n"
    "      Begin Label lab_Title(45)\n"
    "        Left = 4380\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00E0E0E0&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(15)\n"
    "        Left = 4620\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00E0E0E0&\n"
    "        ForeColor = &H00000000&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"15\"\n"
    "      End\n"
    "      Begin Label lab_Title(46)\n"
    "        Left = 4620\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00E0E0E0&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(16)\n"
    "        Left = 4860\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00C0C0C0&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"16\"\n"
    "      End\n"
    "      Begin Label lab_Title(47)\n"
    "        Left = 4860\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00C0C0C0&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(17)\n"
    "        Left = 5100\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00C0C0C0&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"17\"\n"
    "      End\n"
    "      Begin Label lab_Title(48)\n"
    "        Left = 5100\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00C0C0C0&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(18)\n"
    "        Left = 5340\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00808080&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"18\"\n"
    "      End\n"
    "      Begin Label lab_Title(49)\n"
    "        Left = 5340\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00808080&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(19)\n"
    "        Left = 5580\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00808080&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"19\"\n"
    "      End\n"
    "      Begin Label lab_Title(50)\n"
    "        Left = 5580\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00808080&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(20)\n"
    "        Left = 5820\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00404040&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"20\"\n"
    "      End\n"
    "      Begin Label lab_Title(51)\n"
    "        Left = 5820\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00404040&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(21)\n"
    "        Left = 6060\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00404040&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"21\"\n"
    "      End\n"
    "      Begin Label lab_Title(52)\n"
    "        Left = 6060\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00404040&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(22)\n"
    "        Left = 6300\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00000000&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"22\"\n"
    "      End\n"
    "      Begin Label lab_Title(53)\n"
    "        Left = 6300\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00000000&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin Label lab_Title(23)\n"
    "        Left = 6540\n"
    "        Top = 300\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Alignment = 2\n"
    "        BackColor = &H00000000&\n"
    "        ForeColor = &H00FFFFFF&\n"
    "        Font = font(\"Tahoma\", 6.75, 400, False, False, False, 0)\n"
    "        Caption = \"23\"\n"
    "      End\n"
    "      Begin Label lab_Title(54)\n"
    "        Left = 6540\n"
    "        Top = 180\n"
    "        Width = 255\n"
    "        Height = 135\n"
    "        BackColor = &H00000000&\n"
    "        Caption = \"\"\n"
    "      End\n"
    "    End\n"
    "  End\n"
    "End\n";

// Registration is a side effect of initialising this constant at program start; nothing reads the
// value itself, hence maybe_unused.
[[maybe_unused]] const bool kUserTimesRegistered =
    registerForm("frm_RSUserTimes", [] { return ObjectRef(make<frm_RSUserTimes>()); });

// Colours here hold red in the lowest byte, then green, then blue.
constexpr int32_t kAllowedFill = 0x0000B4B4;  // RGB 180, 180, 0
constexpr int32_t kBlack = 0x00000000;
// With red in the lowest byte, 0x0000FFFF is red 255, green 255, blue 0; read as an RGB hex value
// it would wrongly look like cyan.
constexpr int32_t kYellow = 0x0000FFFF;

// The scale's size over the cells, rounded with halves to the even neighbour.
int32_t cellSize(double pScale, int32_t pCells) { return static_cast<int32_t>(std::nearbyint(pScale / pCells)); }

}  // namespace

ZRV_CLASS(frm_RSUserTimes, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_RSUserTimes;
  declareDialogFormMembers(c);
  // The caller reads this after the window has closed to tell OK from abort.
  c.field("vOK", &C::vOK);
  // An object member, so it is published through a getter and setter pair and not as a plain field
  // like vOK.
  c.propSet("vTimes", &C::vTimesObject, &C::setvTimes);
}

// Returns the text that the constructor also builds the form from, so both describe the same
// controls.
const char* frm_RSUserTimes::design() { return kUserTimesDesign; }

frm_RSUserTimes::frm_RSUserTimes() : RightsForm(kUserTimesDesign) {}

// Hands out the object being edited, not the backup, so it already shows changes that OK has not
// yet confirmed.
ObjectRef frm_RSUserTimes::vTimesObject() { return vTimes_; }
void frm_RSUserTimes::setvTimes(const ObjectRef& pValue) {
  // The member name goes along as text beside the target and the new value. Setting vTimes has to
  // come before the load, which takes the backup from it.
  setMemberObject(vTimes_, pValue, "vTimes");
}

// Looked up by name on each call; the control must stay a PictureBox called pic_Plan in the
// design.
forms::PictureBox& frm_RSUserTimes::pic_Plan() { return control<forms::PictureBox>("pic_Plan"); }

// The order matters: first the check, then the backup, then the drawing, because both later parts
// use vTimes_.
void frm_RSUserTimes::rightsLoad() {
  // Without the object there is nothing to back up or draw, and hDrawPlan would call CHECK through
  // an empty reference; the load stops with an error that names the member.
  if (!vTimes_) raise(err::ObjectNotSet, "vTimes");
  // Taken before any mouse handler can change the times, because the gestures write straight into
  // vTimes_ and abortResult relies on this copy to undo them.
  keepBackup(vTimes_);
  // Starts as false, so that only okCommand can make the caller see an accepted edit.
  vOK = false;
  // hDrawPlan adds a block frame whenever this is set, so it has to be cleared before the first
  // drawing below.
  drag_ = false;
  // The day cycle strip does not depend on the times, so it is painted here once and is not
  // repainted by the later gestures.
  steps({[&] { control<kavrin::ctl_StatusBar>("ctl_StatusBar1").letTEXT(""); },
         [&] { sidebarButtons(control<kavrin::ctl_CmdBar>("bar_Buttons")); }, [&] { drawDayCycle(); }});
  // The first picture of the plan, with neither day nor hour marked; it also sets the stored mark
  // to -1, -1, which later mouse moves are compared with.
  hDrawPlan(-1, -1);
}

// Night to day to night: black with a thin light grey line across, a crescent moon at either end
// and a yellow sun in the middle.
void frm_RSUserTimes::drawDayCycle() {
  // Image1 is the narrow strip above the hour numbers. Its design has AutoRedraw on, so the
  // picture drawn once stays there when the window is uncovered.
  auto& strip = control<forms::PictureBox>("Image1");
  forms::DrawSurface& s = strip.drawSurface();
  s.cls();
  // All places below are derived from the strip's width and height, so the picture follows a
  // change of size in the design.
  const double w = strip.ScaleWidth();
  const double h = strip.ScaleHeight();
  s.setDrawWidth(1);
  // The line is drawn first, so that the moons and the sun painted afterwards cover it.
  s.line(0, h / 2, w, h / 2, 0x00C0C0C0);
  // Style 0 fills the circles that follow with the current fill colour; without it they would be
  // mere rings and the dark disc could not cut the moon.
  s.setFillStyle(0);
  // The unit for moons, sun and rays. A strip 255 high gives 89.25, so the moon centres lie 178.5
  // from either end, which leaves one radius free at the edge.
  const double r = h * 0.35;
  for (double x : {r * 2, w - r * 2}) {
    // Red 240, green 240, blue 192: a pale yellow, used for both outline and filling.
    s.setFillColor(0x00C0F0F0);
    s.circle(x, h / 2, r, 0x00C0F0F0);
    // The dark disc that leaves a crescent.
    s.setFillColor(kBlack);
    // The disc has the moon's own radius but sits half a radius to the right and a fifth of a
    // radius higher, as y grows downwards. It must match the strip's BackColor, which is black in
    // the design; on another background the disc itself would become visible. Both crescents open
    // to the same side.
    s.circle(x + r * 0.5, h / 2 - r * 0.2, r, kBlack);
  }
  s.setFillColor(kYellow);
  // A little larger than the moons, and centred on the line so that it covers its middle.
  s.circle(w / 2, h / 2, r * 1.1, kYellow);
  // Eight rays, 45 degrees apart.
  for (int i = 0; i < 8; ++i) {
    const double a = i * std::numbers::pi / 4;
    // Each ray runs from 1.3 to 1.7 radii from the centre, which leaves a gap of 0.2 to the sun's
    // edge at 1.1. The sine is subtracted because y grows downwards: for i = 2 the cosine is 0 and
    // the sine 1, so the ray points straight up.
    s.line(w / 2 + std::cos(a) * r * 1.3, h / 2 - std::sin(a) * r * 1.3, w / 2 + std::cos(a) * r * 1.7,
           h / 2 - std::sin(a) * r * 1.7, kYellow);
  }
  // Back to unfilled shapes, so that the filling used above does not stay set on the strip's
  // surface.
  s.setFillStyle(1);
}

// Repaints the whole plan from vTimes_ and adds at most one mark: a day and an hour mark a cell, a
// day alone its row, an hour alone its column, and -1 for both marks nothing. A day must be 1 to 7
// when given, as 0 would frame a row above the plan. The order is fills, grid, mark, dragged
// block, each painted over the one before.
void frm_RSUserTimes::hDrawPlan(int32_t pDay, int32_t pHour) {
  forms::PictureBox& plan = pic_Plan();
  forms::DrawSurface& s = plan.drawSurface();
  const double sw = plan.ScaleWidth();
  const double sh = plan.ScaleHeight();
  // The same two sizes serve the fills, the grid and the cell frame, so their edges coincide.
  const int32_t w = cellSize(sw, 24);
  const int32_t h = cellSize(sh, 7);
  s.cls();
  // The previous call left the width at 4 for its frames; the grid needs thin lines again.
  s.setDrawWidth(1);
  // The allowed cells filled a run of neighbours at a time, then every cell's outline as the grid
  // lines they share: the same picture as a fill and an outline per cell, in far fewer strokes.
  for (int32_t d = 1; d <= 7; ++d) {
    // No step in the loop head: a refused cell moves on by one, while an allowed run jumps past
    // its end.
    for (int32_t hour = 0; hour < 24;) {
      if (!vTimes_->CHECK(d, hour)) {
        ++hour;
        continue;
      }
      // Grows to the last allowed hour of the run; the test against 24 comes first, so CHECK is
      // never asked for an hour beyond 23.
      int32_t end = hour;
      while (end + 1 < 24 && vTimes_->CHECK(d, end + 1)) ++end;
      // The right edge is the start of the hour after the run. With hours 8 to 17 allowed, the box
      // goes from 8 to 18 cell widths and the search continues at hour 18. Day d counts from 1, so
      // its row lies between d - 1 and d cell heights.
      s.line(w * hour, h * (d - 1), w * (end + 1), h * d, kAllowedFill, "BF");
      hour = end + 1;
    }
  }
  // 25 lines for 24 columns, the last one closing the right side; the rows below need 8 lines for
  // 7 days in the same way. The grid comes after the fills, which would otherwise paint over its
  // lines.
  for (int32_t hour = 0; hour <= 24; ++hour) s.line(w * hour, 0, w * hour, h * 7, kBlack);
  for (int32_t d = 0; d <= 7; ++d) s.line(0, h * d, w * 24, h * d, kBlack);
  // Thick frames for the mark and the block, so they stand out from the grid.
  s.setDrawWidth(4);
  // A single cell is framed in black, a whole row or column in yellow. The cell case has to be
  // tested first, because a given day or hour alone would satisfy one of the later branches.
  if (pDay >= 0 && pHour >= 0) s.line(w * pHour, h * (pDay - 1), w * (pHour + 1), h * pDay, kBlack, "B");
  else if (pDay >= 0) s.line(0, h * (pDay - 1), sw, h * pDay, kYellow, "B");
  else if (pHour >= 0) s.line(w * pHour, 0, w * (pHour + 1), sh, kYellow, "B");
  if (drag_) {
    // The block may be dragged in either direction, so the corners are sorted here. From day 4,
    // hour 10 to day 2, hour 7 the frame covers days 2 to 4 and hours 7 to 10: from 7 to 11 cell
    // widths and from 1 to 4 cell heights. It is drawn last and so lies over the black cell mark.
    s.line(w * std::min(startHour_, endHour_), h * (std::min(startDay_, endDay_) - 1),
           w * (std::max(startHour_, endHour_) + 1), h * std::max(startDay_, endDay_), kYellow, "B");
  }
  // Records what is now on screen. hSetMark compares with these two, so every drawing has to pass
  // through here; a call with -1, -1 makes the next move over a cell or label draw its mark again.
  markDay_ = pDay;
  markHour_ = pHour;
}

// Mouse moves arrive far more often than the marked cell changes; comparing first avoids a full
// repaint for each of them. A change in the times or the block alone is not noticed here and needs
// a direct call of hDrawPlan.
void frm_RSUserTimes::hSetMark(int32_t pDay, int32_t pHour) {
  if (pDay != markDay_ || pHour != markHour_) hDrawPlan(pDay, pHour);
}

// Decides whether a click allows or refuses. Button 1, the left one, does what the selected option
// says, and another button does the opposite: with "Zulassen" selected left allows and right
// refuses, with "Verweigern" selected left refuses and right allows. When the result is false the
// callers use the PERMIT methods, in line with opt_Permit, whose caption is "Verweigern".
bool frm_RSUserTimes::allows(int16_t pButton) {
  const bool allowMode = control<forms::OptionButton>("opt_Allow").Value();
  return pButton == 1 ? allowMode : !allowMode;
}

// Turns a mouse position on the plan into a day and an hour that are always valid. Positions
// outside the plan, as can be reported while a button is held, are drawn to the nearest edge cell.
void frm_RSUserTimes::locate(float pX, float pY, int32_t& pDay, int32_t& pHour) {
  forms::PictureBox& plan = pic_Plan();
  const double sw = plan.ScaleWidth();
  const double sh = plan.ScaleHeight();
  // At a width of 5775, x = 2000 gives 8.31 and so hour 8. The right edge itself, x = 5775, gives
  // 24 and is brought back to 23 by the clamp. A width of 0 yields hour 0 and avoids the division.
  pHour = sw > 0 ? static_cast<int32_t>(std::trunc(pX * 24.0 / sw)) : 0;
  pHour = std::clamp(pHour, 0, 23);
  // At a height of 1695, y = 600 gives 2.48, cut to 2, and the added 1 makes it day 3, the row
  // labelled "Mittwoch".
  pDay = sh > 0 ? static_cast<int32_t>(std::trunc(pY * 7.0 / sh)) + 1 : 1;
  pDay = std::clamp(pDay, 1, 7);
}

// Serves both the press and the move on the plan. Without a button it only moves the mark; with
// one it starts or extends the block. The times stay untouched until planUp.
void frm_RSUserTimes::planMove(int16_t pButton, float pX, float pY) {
  int32_t day = 0, hour = 0;
  locate(pX, pY, day, hour);
  if (pButton != 0) {
    // The first event with a button down fixes the starting corner; later ones only move the other
    // corner.
    if (!drag_) {
      drag_ = true;
      startDay_ = day;
      startHour_ = hour;
    }
    // Has to be compared before the two assignments below replace the old corner.
    const bool blockChanged = endDay_ != day || endHour_ != hour;
    endDay_ = day;
    endHour_ = hour;
    // The block grew or shrank while the mark stays: draw it anyway.
    if (blockChanged && day == markDay_ && hour == markHour_) {
      // When hovering has already marked the cell, a press that starts a block there leaves the
      // mark as it was, and hSetMark would see no reason to draw the new frame.
      hDrawPlan(day, hour);
      return;
    }
  }
  // If the pointer reached another cell, this one repaint shows both the mark and the block, since
  // hDrawPlan reads the corners stored above.
  hSetMark(day, hour);
}

// Ends the drag and applies the block. It takes no position: the far corner is the one the last
// press or move stored. The option is read now, so its state at release counts, not the one at the
// press.
void frm_RSUserTimes::planUp(int16_t pButton) {
  // A release without a block begun on the plan changes nothing.
  if (!drag_) return;
  // The corners are passed as dragged, not sorted, so the start may lie after the end in day, hour
  // or both.
  if (allows(pButton)) vTimes_->ALLOWRANGE(startDay_, startHour_, endDay_, endHour_);
  else vTimes_->PERMITRANGE(startDay_, startHour_, endDay_, endHour_);
  // Cleared before the repaint, otherwise hDrawPlan would still frame the finished block.
  drag_ = false;
  hDrawPlan(-1, -1);
}

// Picks the handlers by the control's name, and for control arrays also by the index. Names
// without a branch here get no handler from this method, so a renamed control in the design
// silently loses its function unless it is renamed here as well.
void frm_RSUserTimes::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  const int16_t index = pControl.Index();
  if (name == "bar_Buttons") {
    // The name alone does not prove the type; a control of another class under this name is passed
    // over.
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl)) connectCommands(*bar);
  } else if (name == "pic_Plan") {
    // A press is handled as a move with a button down, so a click without any movement already
    // gives a block of one cell.
    handle(pControl.MouseDown, [this](int16_t b, int16_t, float x, float y) { planMove(b, x, y); });
    handle(pControl.MouseMove, [this](int16_t b, int16_t, float x, float y) { planMove(b, x, y); });
    // The position is dropped, as planUp works with the corners already stored.
    handle(pControl.MouseUp, [this](int16_t b, int16_t, float, float) { planUp(b); });
  } else if (name == "lab_Day" && index >= 1 && index <= 7) {
    // A click on a day's label sets all its hours at once, on the press and without a drag. The
    // index is captured by value because the local variable is gone when the event arrives, and it
    // equals the day number 1 to 7.
    handle(pControl.MouseDown, [this, index](int16_t b, int16_t, float, float) {
      if (allows(b)) vTimes_->ALLOWDAY(index);
      else vTimes_->PERMITDAY(index);
      // Shows the new state without a mark; the next move over the label frames the row again,
      // because the stored mark is now -1.
      hDrawPlan(-1, -1);
    });
    // Hovering over a day's label frames the whole row.
    handle(pControl.MouseMove, [this, index](int16_t, int16_t, float, float) { hSetMark(index, -1); });
  } else if (name == "lab_Title") {
    // The lab_Title array holds more than the hour scale: 0 to 23 are the hour numbers, while the
    // heading, the corner, the shaded fields above the hours and the strips left of the days have
    // indexes from 24 upwards. Only the hour numbers react to a click.
    const bool hour = index >= 0 && index <= 23;
    if (hour) {
      // The label's index is the hour itself, so the click sets this hour on all days of the plan.
      handle(pControl.MouseDown, [this, index](int16_t b, int16_t, float, float) {
        if (allows(b)) vTimes_->ALLOWHOUR(index);
        else vTimes_->PERMITHOUR(index);
        hDrawPlan(-1, -1);
      });
    }
    // Over an hour number the column is framed; the other labels of the array remove the mark, so
    // none is left behind when the pointer leaves the plan across them.
    handle(pControl.MouseMove, [this, index, hour](int16_t, int16_t, float, float) {
      if (hour) hSetMark(-1, index);
      else hSetMark(-1, -1);
    });
  } else if (name == "Image1") {
    // The strip borders on the plan's headings; moving onto it takes the mark away in the same
    // manner.
    handle(pControl.MouseMove, [this](int16_t, int16_t, float, float) { hSetMark(-1, -1); });
  }
}

// Writes no times, since each gesture has already changed vTimes_; accepting means only leaving
// the backup unused and telling the caller through vOK.
void frm_RSUserTimes::okCommand() {
  vOK = true;
  finish();
}

void frm_RSUserTimes::abortResult() {
  // Undoes every day, hour and block changed since the load, as those went directly into the
  // caller's object.
  putBackBackup();
  vOK = false;
}

}  // namespace zrv::gorvan

// Templates shared by the dialog framework's tests.
#pragma once

#include "host_qt/DialogTemplate.h"
#include "host_qt/ZfxDialog.h"

namespace testdialogs {

// Numbers of the templates, controls and commands. The tests find a control by its number, so
// numbers within one dialog must differ.
inline constexpr int kPlainDialog = 100;
inline constexpr int kMenuDialog = 101;
inline constexpr int kMenu = 102;
inline constexpr int kText = 1001;
inline constexpr int kEdit = 1002;
inline constexpr int kList = 1003;
inline constexpr int kBar = 1004;
inline constexpr int kCmdA = 32775;
inline constexpr int kCmdB = 32776;
inline constexpr int kCmdTop = 32777;

// Builds a plain dialog with one control of each simple kind and a resizable one filled by a list
// under a menu. The result is returned by value and the dialogs take its address, so the caller
// must keep it alive longer than they live.
inline host_qt::CResources MakeResources() {
  using host_qt::ControlKind;
  host_qt::CResources res;
  host_qt::DialogTemplate plain;
  plain.m_nId = kPlainDialog;
  plain.m_strCaption = "テスト";
  plain.m_nWidth = 199;
  plain.m_nHeight = 65;
  plain.m_controls = {
      {kText, ControlKind::kStatic, "文字", QRect(7, 11, 186, 8), host_qt::kAlignCenter},
      {kEdit, ControlKind::kEdit, "", QRect(20, 23, 160, 12), 0},
      {kBar, ControlKind::kProgress, "", QRect(20, 36, 160, 12), host_qt::kBorder},
      {host_qt::kIdOk, ControlKind::kButton, "OK", QRect(90, 50, 50, 14), 0},
      {host_qt::kIdCancel, ControlKind::kButton, "キャンセル", QRect(142, 50, 50, 14), 0}};
  res.AddDialog(plain);
  host_qt::DialogTemplate menu;
  menu.m_nId = kMenuDialog;
  menu.m_strCaption = "一覧";
  menu.m_strFontFace = "ＭＳ ゴシック";
  menu.m_nWidth = 300;
  menu.m_nHeight = 200;
  menu.m_bResizable = true;
  // The dialog names its menu by number only; the menu itself is added separately below under the
  // same number.
  menu.m_nMenuId = kMenu;
  // The list covers the template's whole area of 300 by 200.
  menu.m_controls = {{kList, ControlKind::kList, "", QRect(0, 0, 300, 200), 0}};
  res.AddDialog(menu);
  host_qt::MenuTemplate m;
  m.m_nId = kMenu;
  // An item is a text, a command number and its sub-items. The first menu's entry carries
  // kIdCancel, the number that the plain dialog's cancel button has as well, while the last item
  // stands at the top level with a command of its own.
  m.m_items = {{"ﾌｧｲﾙ(&F)", 0, {{"終了(&X)", host_qt::kIdCancel, {}}}},
               {"編集(&E)", 0, {{"情報(&P)", kCmdA, {}}, {"", 0, {}}, {"削除(&D)", kCmdB, {}}}},
               {"管理情報(&I)", kCmdTop, {}}};
  res.AddMenu(m);
  return res;
}

}  // namespace testdialogs

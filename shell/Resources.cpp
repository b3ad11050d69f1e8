/*
 * Builds the module's dialog templates and its menu in code and hands out one shared set.
 * Templates and menu are tied together by id alone: the main dialog names its menu before that
 * menu is added, and a changed id must change in both places.
 */
#include "shell/Resources.h"

namespace shell {

namespace {

host_qt::CResources MakeResources() {
  using host_qt::ControlKind;
  host_qt::CResources res;

  host_qt::DialogTemplate main;
  main.m_nId = kMainDialog;
  main.m_strCaption = kModuleTitle;
  main.m_nWidth = 130;
  main.m_nHeight = 200;
  main.m_bResizable = true;
  main.m_nMenuId = kMainMenu;
  // The list covers the 130 by 200 dialog exactly, so the two sizes have to change together.
  main.m_controls = {
      {kAntennaList, ControlKind::kList, "", QRect(0, 0, 130, 200), host_qt::kBorder}};
  res.AddDialog(main);

  host_qt::MenuTemplate menu;
  menu.m_nId = kMainMenu;
  // An entry is its text, its command id and its sub-entries; one that opens a submenu carries 0
  // as the command.
  menu.m_items = {{"ﾌｧｲﾙ(&F)",
                   0,
                   {{"オンライン更新(&O)", kCmdOnlineUpdate, {}},
                    {"手動更新(&S)",
                     0,
                     {{"インポート(&I)",
                       0,
                       {{"位相特性ファイル(JSIM_ANT.001)", kCmdImportJsim, {}},
                        {"アンテナ更新データ(Update.ini)", kCmdImportUpdateIni, {}}}},
                      {"エクスポート(&P)", kCmdExport, {}}}},
                    {"", 0, {}},
                    {"終了(&X)", kCmdExit, {}}}},
                  {"編集(&E)",
                   0,
                   {{"アンテナ情報(&P)", kCmdAntennaInfo, {}},
                    {"アンテナ削除(&D)", kCmdDeleteAntenna, {}},
                    {"", 0, {}},
                    {"アンテナ情報初期化(&R)", kCmdRestore, {}}}},
                  {"管理情報(&I)", kCmdManagementInfo, {}}};
  res.AddMenu(menu);

  host_qt::DialogTemplate progress;
  progress.m_nId = kProgressDialog;
  progress.m_strCaption = kModuleTitle;
  progress.m_nWidth = 199;
  progress.m_nHeight = 65;
  progress.m_controls = {
      {kProgressMessage, ControlKind::kStatic, "", QRect(7, 11, 186, 8), host_qt::kAlignCenter},
      {kProgressPercent, ControlKind::kStatic, "", QRect(20, 23, 160, 8), host_qt::kAlignCenter},
      {kProgressBar, ControlKind::kProgress, "", QRect(20, 36, 160, 12), host_qt::kBorder}};
  res.AddDialog(progress);
  return res;
}

}  // namespace

const host_qt::CResources& ModuleResources() {
  // Built on the first call and initialised once even if several threads arrive together; the
  // reference stays valid until the program's statics are destroyed.
  static const host_qt::CResources kResources = MakeResources();
  return kResources;
}

}  // namespace shell

/*
 * Builds the module's menus and dialog templates as plain data and hands them out through one
 * accessor. MakeResources fills each template field by field and adds it to a single resource
 * object, which the accessor keeps for later callers. A dialog class names its template by number,
 * as the progress window does with kProgressDialog, and reaches its controls by the numbers given
 * here. A number changed or dropped in a template therefore breaks the dialog code that uses it.
 * Rectangles are x, y, width and height in dialog units, not pixels.
 */
#include "modulewindow/Resources.h"

#include "host_qt/ZfxDialog.h"

namespace modulewindow {

namespace {

// Width in dialog units of the phase-centre picture's frame beside the stated controls.
constexpr int kInfoPlotWidth = 260;

host_qt::CResources MakeResources() {
  using host_qt::ControlKind;
  host_qt::CResources res;

  // The list's rectangle equals the template's 300 by 200, so it fills the window at its initial
  // size.
  host_qt::DialogTemplate main;
  main.m_nId = kMainDialog;
  main.m_strCaption = kModuleTitle;
  main.m_nWidth = 300;
  main.m_nHeight = 200;
  main.m_bResizable = true;
  main.m_nMenuId = kMainMenu;
  main.m_controls = {
      {kAntennaList, ControlKind::kList, "", QRect(0, 0, 300, 200), host_qt::kBorder}};
  res.AddDialog(main);

  // An entry is text, command number and children. Number 0 issues no command: with children the
  // entry opens a submenu, and with neither text nor children it only stands between groups. 管理情報
  // has a command and no children, so it acts directly from the menu bar.
  host_qt::MenuTemplate menu;
  menu.m_nId = kMainMenu;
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

  // The nameless outer entry is popup 0 and must stay, because the commands sit one level below
  // it. They reuse the numbers of the 編集 menu, so both routes issue the same command.
  host_qt::MenuTemplate listMenu;
  listMenu.m_nId = kListMenu;
  listMenu.m_items = {{"",
                       0,
                       {{"アンテナ情報", kCmdAntennaInfo, {}},
                        {"", 0, {}},
                        {"アンテナ削除", kCmdDeleteAntenna, {}}}}};
  res.AddMenu(listMenu);

  // The percentage line must hold more than a percentage: the waiting form hides the message and
  // the bar and writes its sentence there. The caption set here lasts only until OnInitDialog puts
  // in the one given to CreateModeless.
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

  // The information dialog: the stated controls on the left, the phase-centre picture in a
  // frame of its own on the right, the OK button below it at the window's corner.
  host_qt::DialogTemplate info;
  info.m_nId = kAntennaInfoDialog;
  info.m_strCaption = "アンテナ情報";
  info.m_strFontFace = "ＭＳ ゴシック";
  // The total is 361 + 260 = 621. The picture's frame starts at 361 and is 253 wide, and the OK
  // button starts at 564 and is 50 wide, so both end at 614 and leave a margin of 7. Changing
  // kInfoPlotWidth moves all three together. The picture itself is not in the list, since the
  // dialog creates it.
  info.m_nWidth = 361 + kInfoPlotWidth;
  info.m_nHeight = 330;
  const unsigned edit = host_qt::kBorder;
  info.m_controls = {
      {0, ControlKind::kStatic, "アンテナ名：", QRect(40, 12, 49, 8), 0},
      {kInfoRinexName, ControlKind::kEdit, "", QRect(92, 10, 84, 12), edit},
      {0, ControlKind::kStatic, "アンテナ名(詳細)：", QRect(16, 28, 73, 8), 0},
      {kInfoDetailName, ControlKind::kEdit, "", QRect(92, 26, 170, 12), edit},
      {0, ControlKind::kStatic, "商品名：", QRect(56, 44, 33, 8), 0},
      {kInfoProductName, ControlKind::kEdit, "", QRect(92, 42, 170, 12), edit},
      {0, ControlKind::kStatic, "製造者：", QRect(56, 60, 33, 8), 0},
      {kInfoManufacturer, ControlKind::kEdit, "", QRect(92, 58, 130, 12), edit},
      {0, ControlKind::kStatic, "パーツ番号：", QRect(40, 76, 49, 8), 0},
      {kInfoPartNumber, ControlKind::kEdit, "", QRect(92, 74, 60, 12), edit},
      {0, ControlKind::kStatic, "文字コード：", QRect(40, 92, 49, 8), 0},
      {kInfoCharCode, ControlKind::kEdit, "", QRect(92, 90, 28, 12), edit},
      {0, ControlKind::kGroup, "位相補正テーブル", QRect(7, 111, 347, 88), 0},
      {kAntennaTableList, ControlKind::kList, "", QRect(14, 124, 332, 67), host_qt::kBorder},
      {0, ControlKind::kGroup, "アンテナ高測定位置", QRect(7, 204, 347, 101), 0},
      {kAntennaPositionList, ControlKind::kList, "", QRect(14, 216, 332, 81), host_qt::kBorder},
      {kInfoPcvGroup, ControlKind::kGroup, "位相特性(PCV)", QRect(361, 7, kInfoPlotWidth - 7, 298),
       0},
      {host_qt::kIdOk, ControlKind::kButton, "OK", QRect(361 + kInfoPlotWidth - 57, 309, 50, 14),
       0}};
  res.AddDialog(info);

  using host_qt::ControlTemplate;
  const auto label = [](int id, const char* text, int x, int y, int w) {
    return ControlTemplate{id, ControlKind::kStatic, text, QRect(x, y, w, 8), 0};
  };
  // A bordered static one unit high shows as a horizontal rule; with x fixed at 4, a width of the
  // dialog's width less 8 leaves equal margins.
  const auto frame = [](int y, int w) {
    return ControlTemplate{kUnnamed, ControlKind::kStatic, "", QRect(4, y, w, 1), host_qt::kBorder};
  };
  const auto button = [](int id, const char* text, int x, int y, int w) {
    return ControlTemplate{id, ControlKind::kButton, text, QRect(x, y, w, 14), 0};
  };

  // Shares its control numbers with the online dialog below, whose class derives from CInfDispDlg,
  // so base code that addresses a control by number works on either template. Keep the shared
  // numbers in both lists.
  host_qt::DialogTemplate manage;
  manage.m_nId = kInfoDialog;
  manage.m_strCaption = "管理情報";
  manage.m_strFontFace = "ＭＳ ゴシック";
  manage.m_nWidth = 190;
  manage.m_nHeight = 134;
  manage.m_controls = {label(kUnnamed, "バージョン", 144, 4, 41),
                       label(kCfgLabel, "Korvane GPS Configuration Update：", 4, 21, 137),
                       label(kCfgInstalled, "", 144, 21, 40),
                       label(kStatusLine, "", 4, 38, 150),
                       frame(52, 182),
                       label(kUnnamed, "antenna.ini：", 4, 60, 58),
                       label(kAntIniInstalled, "    ", 144, 60, 40),
                       label(kJsimLabel, "JSIM_ANT.001：", 4, 77, 130),
                       label(kJsimInstalled, "", 144, 77, 40),
                       label(kUpdLabel, "UPDATE.INI：", 4, 94, 49),
                       label(kUpdInstalled, "", 144, 94, 40),
                       frame(110, 182),
                       button(host_qt::kIdOk, "閉じる", 133, 116, 53)};
  res.AddDialog(manage);

  // Installed versions stand at x 144 and the latest ones at x 214. A button's y is its row's y
  // less 3, which centres its 14 units on the 8 of the text: 18 for the row at 21, 57 for the row
  // at 60. The right-hand buttons end at 256 + 53 = 309, level with the rules.
  host_qt::DialogTemplate online;
  online.m_nId = kOnlineDialog;
  online.m_strCaption = "オンライン更新";
  online.m_strFontFace = "ＭＳ ゴシック";
  online.m_nWidth = 313;
  online.m_nHeight = 134;
  online.m_controls = {label(kUnnamed, "使用中バージョン", 144, 4, 66),
                       label(kUnnamed, "最新バージョン", 214, 4, 60),
                       label(kCfgLabel, "Korvane GPS Configuration Update：", 4, 21, 137),
                       label(kCfgInstalled, "", 144, 21, 40),
                       label(kCfgLatest, "", 214, 21, 35),
                       button(kDownloadButton, "ダウンロード", 256, 18, 53),
                       label(kStatusLine, "", 4, 36, 150),
                       frame(52, 305),
                       label(kUnnamed, "antenna.ini：", 4, 60, 58),
                       label(kAntIniInstalled, "    ", 144, 60, 40),
                       label(kAntIniLatest, "", 214, 60, 35),
                       button(kUpdateButton, "更新", 256, 57, 53),
                       label(kJsimLabel, "JSIM_ANT.001：", 4, 77, 130),
                       label(kJsimInstalled, "", 144, 77, 40),
                       label(kJsimLatest, "", 214, 77, 35),
                       label(kUpdLabel, "UPDATE.INI：", 4, 94, 49),
                       label(kUpdInstalled, "", 144, 94, 40),
                       label(kUpdLatest, "", 214, 94, 35),
                       frame(110, 305),
                       button(kAutoUpdateButton, "自動更新", 4, 116, 68),
                       button(host_qt::kIdOk, "閉じる", 256, 116, 53)};
  res.AddDialog(online);
  return res;
}

}  // namespace

const host_qt::CResources& ModuleResources() {
  // Built on the first call, which C++ makes safe even when threads race for it. The object is
  // const and never moves, so dialogs may keep its address, as the progress window does by passing
  // it to its base.
  static const host_qt::CResources kResources = MakeResources();
  return kResources;
}

}  // namespace modulewindow

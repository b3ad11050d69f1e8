// The host's dialog base CZfxDialog and its command-window form CZPrgDlg, built from the
// module's dialog templates as real Qt widgets. Module windows derive from them and override
// the handlers (OnInitDialog, OnOK, OnCancel, OnTimer, OnCommand, OnUpdateCommand, ...),
// calling the base versions first where the base does work.
//
// Every call is made on the user-interface thread: workers never touch a dialog; what they have
// to say reaches it by queued signals (QueuedProgress.h) or once their work has ended.
#pragma once

#include <QPointer>
#include <QRect>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host_qt/DialogTemplate.h"
#include "host_qt/FrameworkApi.h"

class QAction;
class QDialog;
class QMenu;
class QMenuBar;
class QObject;
class QTimer;
class QWidget;

namespace host_qt {

class CZfxDialog;
class CDialogWindow;
class iSizControl;

// Closing commands of the standard buttons (the same values as the message-box answers).
enum : int { kIdOk = 1, kIdCancel = 2 };
// ShowWindow commands.
enum : int { SW_HIDE = 0, SW_SHOW = 5 };

// A colour as the module gives it: 0x00BBGGRR.
constexpr unsigned ColorRef(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

// The enabling step of one menu command, asked of the dialog before its menu opens.
struct CCmdUI {
  int m_nID = 0;
  bool m_bEnabled = true;
  void Enable(bool bOn = true) { m_bEnabled = bOn; }
};

// Direction of UpdateData: true reads the controls into the members, false pushes the members
// into the controls.
struct CDataExchange {
  CZfxDialog* m_pDlg = nullptr;
  bool m_bSaveAndValidate = false;
};
// Exchanges the text of control id with value in the direction of pDX.
ZFX_API void DDX_Text(CDataExchange* pDX, int id, std::string& value);

// A notification of a list control to its dialog.
struct ListNotify {
  enum Code { kColumnClick, kDoubleClick, kRightClick } m_code = kColumnClick;
  int m_nItem = -1;     // the row, -1 when none (a click beside the rows, a column click)
  int m_nSubItem = -1;  // the column
  QPoint m_ptScreen;    // kRightClick: where the click was, in screen pixels
};

// While one lives, DoModal does not run the dialog modally (QDialog::exec): it runs the dialog's
// initialisation, shows the window and hands the live dialog to the hook, which drives it (a
// test). When the hook returns without the dialog having ended, it ends with kIdCancel. Hooks
// nest: the newest one serves.
class ZFX_API ScopedModalHook {
 public:
  explicit ScopedModalHook(std::function<void(CZfxDialog&)> hook);
  ~ScopedModalHook();
  ScopedModalHook(const ScopedModalHook&) = delete;
  ScopedModalHook& operator=(const ScopedModalHook&) = delete;

 private:
  friend class CZfxDialog;
  std::function<void(CZfxDialog&)> m_hook;
  ScopedModalHook* m_pOuter;
};

class ZFX_API CZfxDialog {
 public:
  // resources must outlive the dialog; parent may be nullptr (a top-level window).
  CZfxDialog(int templateId, QWidget* parent, const CResources* resources);
  virtual ~CZfxDialog();
  CZfxDialog(const CZfxDialog&) = delete;
  CZfxDialog& operator=(const CZfxDialog&) = delete;

  // Creates the window modeless and runs OnInitDialog; visible non-zero shows it afterwards
  // unless the dialog ended during its initialisation. Returns 1, or 0 when the template is
  // unknown or the window exists already.
  int Create(int parentUnused, int visible);
  // Runs the dialog modally and returns its closing command (the EndDialog result), -1 when
  // the template is unknown. A dialog that ends during OnInitDialog is never shown.
  int DoModal();
  // Runs the dialog modally without waiting for it: builds the window, runs OnInitDialog and
  // shows the window application-modal (unless the dialog ended in its initialisation, or held
  // its showing with HoldShow), then returns at once. Once the dialog has ended, its window is
  // destroyed and ended(result) runs from the event loop (not when the dialog is destroyed
  // first). Returns 1, or 0 when the template is unknown or the window exists already (ended
  // never runs then). A ScopedModalHook serves it as it serves DoModal, when it is shown.
  int OpenModal(std::function<void(int)> ended);
  // Closes the window: remembers the placement, runs OnDestroy, stops the timers. Returns 0
  // when there was no window.
  virtual int DestroyWindow();
  // Ends the dialog with result: a modal one leaves its loop, a modeless one is hidden.
  void EndDialog(int result);
  // The result given to EndDialog; 0 while the dialog has not ended.
  int GetClosingCommand() const { return m_nResult; }
  bool IsEnded() const { return m_bEnded; }
  // Opened by OpenModal and not yet shown: it waits for what it holds its showing for.
  bool IsOpening() const;
  // Run by DoModal or OpenModal, so that EndDialog ends it; false for a window merely kept
  // modal while work runs (the export's progress window).
  bool IsRunModal() const { return m_bInExec || m_pEndedContext != nullptr; }

  int TemplateId() const { return m_nTemplateId; }
  const DialogTemplate* Template() const { return m_pTemplate; }
  // The window, nullptr before Create/DoModal and after DestroyWindow.
  QDialog* Window() const;
  // The area of the window below its menu bar, which holds the controls; nullptr without a
  // window.
  QWidget* ClientArea() const;
  // The dialog whose window holds widget, nullptr when none does (or it has been closed).
  static CZfxDialog* FromWidget(const QWidget* widget);

  // Controls by id; nullptr (and no effect) for an unknown id.
  QWidget* GetDlgItem(int id) const;
  void SetDlgItemText(int id, const std::string& text);
  std::string GetDlgItemText(int id) const;
  void EnableDlgItem(int id, bool bEnable);
  bool IsDlgItemEnabled(int id) const;
  void ShowDlgItem(int id, bool bShow);
  // Whether the control would be seen when its window is shown.
  bool IsDlgItemShown(int id) const;
  // Text and background colour (ColorRef values) of a control.
  void SetDlgItemColors(int id, unsigned textColor, unsigned backColor);
  // Progress bars: range, step and position.
  void SetProgressRange(int id, int lower, int upper);
  void SetProgressStep(int id, int step);
  void SetProgressPos(int id, int position);
  int GetProgressPos(int id) const;

  // Greys the close box of the caption (false) or offers it again (true).
  void SetCloseBoxEnabled(bool bEnabled);

  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;
  void ShowWindow(int command);
  bool IsWindowVisible() const;
  // Window placement in screen pixels: of a window its frame, title bar included (as the
  // window system's MoveWindow and GetWindowRect), of a control its own area.
  void MoveWindow(int left, int top, int width, int height);
  QRect GetWindowRect() const;
  // Centres the window on its parent, or on the screen when it has none.
  void CenterWindow();
  // The suite's default position: centred on the parent (or the screen).
  void MoveWin();
  // Runs DoDataExchange in the given direction; returns true.
  bool UpdateData(bool bSaveAndValidate = true);

  // Calls OnTimer(id) every ms milliseconds until KillTimer; a second SetTimer of the same id
  // restarts it. Returns id, or 0 when there is no window.
  unsigned SetTimer(unsigned id, unsigned ms);
  bool KillTimer(unsigned id);

  // The menu bar built from the template's menu; nullptr when it has none.
  QMenuBar* GetMenuBar() const;
  // The menu action of command id, nullptr when the menu has none.
  QAction* FindMenuCommand(int id) const;
  // The enabling step: asks OnUpdateCommand for every command of menu and enables each as
  // answered. Runs by itself whenever a popup of the menu bar is about to open.
  void UpdateMenuCommands(QMenu* menu);
  // Shows popup subIndex of menu template menuId at screen point pt and returns at once;
  // a chosen item arrives as OnCommand. False when there is no such popup.
  bool TrackPopupMenu(int menuId, int subIndex, const QPoint& pt);

  // The size control, nullptr for a dialog without one.
  iSizControl* GetSizControl() const { return m_pSiz.get(); }
  // The base units of the template font, as used for the controls' places.
  DialogBaseUnits BaseUnits() const { return m_base; }

  // Handlers. OnInitDialog returns non-zero; OnCommand returns true when it handled id
  // (the base: kIdOk runs OnOK, kIdCancel runs OnCancel).
  virtual int OnInitDialog();
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual void OnOK();      // UpdateData(true) and EndDialog(kIdOk)
  virtual void OnCancel();  // EndDialog(kIdCancel)
  virtual void OnTimer(unsigned id);
  virtual void OnDestroy();
  virtual bool OnCommand(int id);
  virtual void OnUpdateCommand(CCmdUI* pCmdUI);
  virtual void OnListNotify(int controlId, const ListNotify& notify);
  // After the window was resized; width and height of the area below the menu bar.
  virtual void OnSize(int width, int height);
  // A message of the host (CmdData.h) sent or posted to the window; true when handled. The
  // base handles none.
  virtual bool OnHostMessage(unsigned msg);

 protected:
  // In OnInitDialog of OpenModal: the window appears only at ShowHeld, once what it waits for
  // (work started by the initialisation) is there.
  void HoldShow() { m_bShowHeld = true; }
  // Shows a window held by HoldShow (nothing when the dialog has ended or shows already).
  void ShowHeld();
  // Makes the size control (the constructor does); a dialog may drop it with ResetSizControl.
  void CreateSizeChange();
  void ResetSizControl();

 private:
  friend class CDialogWindow;
  bool BuildWindow();
  void ClientResized();
  // OpenModal's showing, with the hook of a test when one lives.
  void ShowOpened();
  // OpenModal's end: the window goes, then ended runs from the event loop.
  void FinishOpened();

  int m_nTemplateId;
  QPointer<QWidget> m_pParent;
  const CResources* m_pResources;
  const DialogTemplate* m_pTemplate;
  DialogBaseUnits m_base;
  QPointer<CDialogWindow> m_pWnd;
  QWidget* m_pClient = nullptr;  // the area below the menu bar that holds the controls
  QMenuBar* m_pMenuBar = nullptr;
  std::map<int, QPointer<QWidget>> m_controls;
  std::map<int, QPointer<QAction>> m_commands;
  std::map<unsigned, QPointer<QTimer>> m_timers;
  bool m_bInExec = false;  // DoModal's QDialog::exec runs
  int m_nResult = 0;
  bool m_bEnded = false;
  // OpenModal: what runs once the dialog has ended; the posted call's context, gone with the
  // dialog; whether the window waits for ShowHeld; whether a test's hook drives the dialog.
  std::function<void(int)> m_fnEnded;
  std::unique_ptr<QObject> m_pEndedContext;
  bool m_bShowHeld = false;
  bool m_bInHook = false;
  std::unique_ptr<iSizControl> m_pSiz;
};

// Opaque command data the host hands to a command.
struct ZCmdData;

// The suite's command-window base: a modeless dialog that the host's command protocol drives.
// Cancel closes the window (DestroyWindow); OK does nothing.
class ZFX_API CZPrgDlg : public CZfxDialog {
 public:
  CZPrgDlg(ZCmdData* pCmd, int templateId, QWidget* parent, const CResources* resources,
           unsigned style);
  ZCmdData* CmdData() const { return m_pCmd; }
  unsigned Style() const { return m_dwStyle; }

  void OnOK() override;
  void OnCancel() override;

 private:
  ZCmdData* m_pCmd;
  unsigned m_dwStyle;
};

}  // namespace host_qt

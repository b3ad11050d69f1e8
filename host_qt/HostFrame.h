// The host's application services for a module's windows: the application object, its main
// frame with the multiple-document area and panes, the document windows, views and documents,
// and the run-time class test that tells the kinds apart.
//
// The host and every module link the one framework library, so that each class exists once in
// the process: the run-time class test compares class objects, and a module reaches the host's
// objects through the one application object (ZltGetApp finds it among the Qt application's
// children by its type).
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRect>
#include <memory>
#include <string>
#include <vector>

#include "host/Workspace.h"
#include "host_qt/FrameworkApi.h"

class QDockWidget;
class QMdiArea;
class QWidget;

namespace host_qt {

// A class's name and its base, for the run-time class test.
struct ZFX_API CRuntimeClass {
  const char* m_lpszClassName;
  const CRuntimeClass* m_pBaseClass;
  // Whether this class is base or derives from it.
  bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class ZFX_API CObject {
 public:
  // Out of line, as every class of the framework has one: its vtable and type information are
  // then made once, in the framework library.
  virtual ~CObject();
  static const CRuntimeClass kRuntimeClass;
  virtual const CRuntimeClass* GetRuntimeClass() const { return &kRuntimeClass; }
  // The run-time class test: whether this object is of class c or one derived from it.
  bool IsKindOf(const CRuntimeClass* c) const;
};

// Gives a class derived from CObject its run-time class (kRuntimeClass, defined beside it).
#define ZLT_DECLARE_RUNTIME_CLASS(name)                \
 public:                                               \
  static const ::host_qt::CRuntimeClass kRuntimeClass; \
  const ::host_qt::CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }
#define RUNTIME_CLASS(name) (&name::kRuntimeClass)

// A document of the host. m_nHostFlag is the host's own state of the document; a command
// window docks only beside a document whose flag is 0.
class ZFX_API CZDocument : public CObject {
  ZLT_DECLARE_RUNTIME_CLASS(CZDocument)
 public:
  explicit CZDocument(std::string title = {}) : m_strTitle(std::move(title)) {}
  ~CZDocument() override;
  std::string m_strTitle;
  int m_nHostFlag = 0;
};

// The survey part document, the only document the module's command works on.
class ZFX_API CZSvyPartDocument : public CZDocument {
  ZLT_DECLARE_RUNTIME_CLASS(CZSvyPartDocument)
 public:
  using CZDocument::CZDocument;
  ~CZSvyPartDocument() override;
};

// The view of a document window: the widget that shows the document.
class ZFX_API CZView : public CObject {
  ZLT_DECLARE_RUNTIME_CLASS(CZView)
 public:
  CZView(QWidget* widget, CZDocument* doc) : m_pWidget(widget), m_pDocument(doc) {}
  ~CZView() override;
  QWidget* Widget() const { return m_pWidget.data(); }
  CZDocument* GetDocument() const { return m_pDocument; }
  // The view's rectangle in screen pixels; empty when it has no widget.
  QRect GetWindowRect() const;

 private:
  QPointer<QWidget> m_pWidget;
  CZDocument* m_pDocument;
};

// A document window of the frame's document area, with its document and view.
// m_nViewCount and m_nSplitCount are the host's counts of the window's views and splits; a
// command window docks only beside a window where both are at most 1.
class ZFX_API CZMDIChildWnd : public CObject {
  ZLT_DECLARE_RUNTIME_CLASS(CZMDIChildWnd)
 public:
  CZMDIChildWnd(QMdiSubWindow* sub, std::unique_ptr<CZDocument> doc, QWidget* viewWidget);
  ~CZMDIChildWnd() override;
  QMdiSubWindow* Widget() const { return m_pSub.data(); }
  CZDocument* GetActiveDocument() const { return m_pDocument.get(); }
  CZView* GetActiveView() const { return m_pView.get(); }
  bool IsZoomed() const;  // maximized
  void MDIMaximize();
  // Places the window in the document area's coordinates.
  void MoveWindow(int left, int top, int width, int height);
  QRect GetWindowRect() const;  // in the document area's coordinates

  int m_nViewCount = 1;
  int m_nSplitCount = 0;

 private:
  QPointer<QMdiSubWindow> m_pSub;
  std::unique_ptr<CZDocument> m_pDocument;
  std::unique_ptr<CZView> m_pView;
};

// The host's main frame: a top-level window around a multiple-document area.
class ZFX_API CZFrameWnd : public CObject {
  ZLT_DECLARE_RUNTIME_CLASS(CZFrameWnd)
 public:
  explicit CZFrameWnd(const std::string& title);
  ~CZFrameWnd() override;
  CZFrameWnd(const CZFrameWnd&) = delete;
  CZFrameWnd& operator=(const CZFrameWnd&) = delete;

  QMainWindow* Widget() const { return m_pWindow.data(); }
  QMdiArea* MdiArea() const { return m_pMdi; }

  // Opens a document window showing doc (its view a plain widget), active and, when
  // bMaximized, maximized. The frame owns it.
  CZMDIChildWnd* OpenDocumentWindow(std::unique_ptr<CZDocument> doc, bool bMaximized);
  // The active document window (the one last activated), nullptr when there is none.
  CZMDIChildWnd* MDIGetActive() const;
  // The document windows in the order they were opened.
  CZMDIChildWnd* GetFirstMDIChildWnd() const;
  CZMDIChildWnd* GetNextMDIChildWnd(const CZMDIChildWnd* child) const;
  // Brings a maximized document window back to its normal size (the document area's restore).
  void MDIRestore(CZMDIChildWnd* child);
  CZView* GetActiveView() const;
  CZDocument* GetActiveDocument() const;

  // The command windows (CZPrgDlg) open in this frame (a closed one is hidden at once).
  std::vector<QWidget*> CommandWindows() const;
  // Sends every open command window the close message (its close sequence, which may ask the
  // user). True when none is open afterwards: the frame may close.
  bool CloseCommandWindows();

 private:
  QPointer<QMainWindow> m_pWindow;
  QMdiArea* m_pMdi = nullptr;
  std::vector<std::unique_ptr<CZMDIChildWnd>> m_children;
  CZMDIChildWnd* m_pActive = nullptr;
};

// The survey frame: besides the document area, a command pane and the automatic part panes,
// each by its number.
class ZFX_API CZSvyFrameWnd : public CZFrameWnd {
  ZLT_DECLARE_RUNTIME_CLASS(CZSvyFrameWnd)
 public:
  explicit CZSvyFrameWnd(const std::string& title);
  ~CZSvyFrameWnd() override;

  // Non-zero when the frame shows its command pane.
  int GetModeCmdPain() const;
  void SetCommandPaneShown(bool bShown);
  // Adds the automatic part pane of number id (shown); a second one of the same id is ignored.
  void AddAutoPartPane(int id, const std::string& title);
  // Shows and hides the automatic part pane of number id; an unknown id does nothing.
  void ShowAutoPartPane(int id);
  void HideAutoPartPane(int id);
  // Whether the pane of number id exists and is not hidden.
  bool IsAutoPartPaneShown(int id) const;

 private:
  QDockWidget* m_pCommandPane = nullptr;
  std::vector<std::pair<int, QDockWidget*>> m_panes;
};

// The application: the workspace it works in and its main frame.
class ZFX_API CZApp : public CObject {
  ZLT_DECLARE_RUNTIME_CLASS(CZApp)
 public:
  // Becomes the application object of the process (needs a QApplication), until destroyed.
  explicit CZApp(host::Workspace ws);
  ~CZApp() override;
  CZApp(const CZApp&) = delete;
  CZApp& operator=(const CZApp&) = delete;

  const host::Workspace& Workspace() const { return m_ws; }
  CZFrameWnd* m_pMainWnd = nullptr;  // not owned
  // The current document: the main frame's active document.
  CZDocument* GetCurrentDocument() const;

 private:
  host::Workspace m_ws;
  QPointer<QObject> m_pAnchor;  // marks this object among the Qt application's children
};

// The application object of the process, nullptr when the host made none.
ZFX_API CZApp* ZltGetApp();
// The main frame, the active view and the active document; nullptr when there is none.
ZFX_API CZFrameWnd* ZltGetMainWnd(void* unused = nullptr);
ZFX_API CZView* ZltGetActiveView(void* unused = nullptr);
ZFX_API CZDocument* ZltGetActiveDocument(void* unused = nullptr);

}  // namespace host_qt

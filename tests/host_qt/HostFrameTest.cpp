// The host's application services: the run-time class test, the application object found
// through the Qt application, the frame's document windows in order, its panes, and the host
// message that reaches a command window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QMainWindow>
#include <memory>

#include "host_qt/CmdData.h"
#include "host_qt/HostFrame.h"
#include "host_qt/ZfxDialog.h"
#include "tests/host_qt/TestDialogs.h"

namespace {

using namespace host_qt;

// IsKindOf must hold for an object's own class and its bases, and fail for a class derived from
// its own or from another branch. The rows cover each of these.
struct KindCase {
  const char* name;
  // A maker and not an object, so the static table builds no documents or frames before the tests
  // run; each test gets a fresh object and owns it.
  std::function<std::unique_ptr<CObject>()> make;
  const CRuntimeClass* kind;
  bool bIsKind;
};

const KindCase kKinds[] = {
    {"SurveyPartIsADocument", [] { return std::make_unique<CZSvyPartDocument>(); },
     RUNTIME_CLASS(CZDocument), true},
    {"SurveyPartIsASurveyPart", [] { return std::make_unique<CZSvyPartDocument>(); },
     RUNTIME_CLASS(CZSvyPartDocument), true},
    {"PlainDocumentIsNoSurveyPart", [] { return std::make_unique<CZDocument>(); },
     RUNTIME_CLASS(CZSvyPartDocument), false},
    {"EverythingIsAnObject", [] { return std::make_unique<CZDocument>(); }, RUNTIME_CLASS(CObject),
     true},
    {"SurveyFrameIsAFrame", [] { return std::make_unique<CZSvyFrameWnd>("f"); },
     RUNTIME_CLASS(CZFrameWnd), true},
    {"PlainFrameIsNoSurveyFrame", [] { return std::make_unique<CZFrameWnd>("f"); },
     RUNTIME_CLASS(CZSvyFrameWnd), false},
    {"ADocumentIsNoFrame", [] { return std::make_unique<CZSvyPartDocument>(); },
     RUNTIME_CLASS(CZFrameWnd), false},
};

class RuntimeClassTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(RuntimeClassTest, IsKindOf) {
  const std::unique_ptr<CObject> obj = GetParam().make();
  EXPECT_EQ(obj->IsKindOf(GetParam().kind), GetParam().bIsKind);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RuntimeClassTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& p) {
                           // The row's name becomes part of the test's name, so it must be unique
                           // and made of letters, digits or underscores, without spaces.
                           return std::string(p.param.name);
                         });

TEST(RuntimeClass, ClassesOfTheSameNameAreTheSameClass) {
  // A module's own copy of the framework has its own class objects, compared by name.
  const CRuntimeClass copy = {"CZSvyPartDocument", &CObject::kRuntimeClass};
  // The copy lies at another address than the real class object, so comparing pointers would fail
  // here; the line below shows that the name still has to match.
  EXPECT_TRUE(CZSvyPartDocument().IsKindOf(&copy));
  EXPECT_FALSE(CZDocument().IsKindOf(&copy));
}

// The lookups give null before the application object exists and again after its block has ended,
// so callers must be ready for null.
TEST(HostApp, TheApplicationObjectIsFoundWhileItLives) {
  EXPECT_EQ(ZltGetApp(), nullptr);
  EXPECT_EQ(ZltGetMainWnd(), nullptr);
  EXPECT_EQ(ZltGetActiveDocument(), nullptr);
  {
    CZApp app(host::Workspace{"/ws", ""});
    CZSvyFrameWnd frame("frame");
    // The frame is declared after the application and so is destroyed first. That is why the
    // pointer is cleared at the end of the block, before it could dangle.
    app.m_pMainWnd = &frame;
    EXPECT_EQ(ZltGetApp(), &app);
    EXPECT_EQ(ZltGetApp()->Workspace().root, "/ws");
    EXPECT_EQ(ZltGetMainWnd(), &frame);
    EXPECT_EQ(ZltGetActiveView(), nullptr);
    CZMDIChildWnd* a = frame.OpenDocumentWindow(std::make_unique<CZDocument>("a"), false);
    CZMDIChildWnd* b = frame.OpenDocumentWindow(std::make_unique<CZSvyPartDocument>("b"), true);
    // Windows are listed in the order in which they were opened, and the one after the last is
    // null. The window opened last, b, is the active one.
    EXPECT_EQ(frame.GetFirstMDIChildWnd(), a);
    EXPECT_EQ(frame.GetNextMDIChildWnd(a), b);
    EXPECT_EQ(frame.GetNextMDIChildWnd(b), nullptr);
    EXPECT_EQ(ZltGetActiveDocument(), b->GetActiveDocument());
    EXPECT_EQ(app.GetCurrentDocument(), b->GetActiveDocument());
    EXPECT_EQ(ZltGetActiveView(), b->GetActiveView());
    // b was opened with true as the last argument, so it starts zoomed; it is then restored and
    // zoomed again.
    EXPECT_TRUE(b->IsZoomed());
    frame.MDIRestore(b);
    EXPECT_FALSE(b->IsZoomed());
    b->MDIMaximize();
    EXPECT_TRUE(b->IsZoomed());
    app.m_pMainWnd = nullptr;
  }
  EXPECT_EQ(ZltGetApp(), nullptr);
}

TEST(HostApp, PanesShowAndHideByNumber) {
  CZSvyFrameWnd frame("frame");
  frame.Widget()->show();
  // 1 while the command pane is shown, 0 while it is hidden.
  EXPECT_EQ(frame.GetModeCmdPain(), 1);
  frame.SetCommandPaneShown(false);
  EXPECT_EQ(frame.GetModeCmdPain(), 0);
  frame.AddAutoPartPane(7, "part");
  EXPECT_TRUE(frame.IsAutoPartPaneShown(7));
  frame.HideAutoPartPane(7);
  EXPECT_FALSE(frame.IsAutoPartPaneShown(7));
  frame.HideAutoPartPane(8);  // unknown: nothing
  frame.ShowAutoPartPane(7);
  EXPECT_TRUE(frame.IsAutoPartPaneShown(7));
  EXPECT_FALSE(frame.IsAutoPartPaneShown(8));
}

// A command window that either agrees to close, by running OnCancel, or stays open. Both kinds
// return true for the message, so the return value does not tell the frame which it was.
class CloseCounting : public CZPrgDlg {
 public:
  CloseCounting(QWidget* parent, const CResources* res, bool bAgree)
      : CZPrgDlg(nullptr, testdialogs::kPlainDialog, parent, res, 769), m_bAgree(bAgree) {}
  bool OnHostMessage(unsigned msg) override {
    m_messages.push_back(msg);
    if (m_bAgree) OnCancel();
    return true;
  }
  std::vector<unsigned> m_messages;
  bool m_bAgree;
};

TEST(HostApp, TheFrameClosesOnlyWhenItsCommandWindowsAgree) {
  const CResources res = testdialogs::MakeResources();
  for (const bool bAgree : {false, true}) {
    CZSvyFrameWnd frame("frame");
    frame.Widget()->show();
    CloseCounting dlg(frame.Widget(), &res, bAgree);
    ASSERT_EQ(dlg.Create(0, 1), 1);
    // Creating the dialog is enough to enter it in the frame's list; nothing registers it by hand.
    EXPECT_EQ(frame.CommandWindows().size(), 1u);
    frame.Widget()->close();
    EXPECT_EQ(dlg.m_messages, std::vector<unsigned>{kMsgCloseCmdWindow}) << bAgree;
    EXPECT_EQ(frame.Widget()->isVisible(), !bAgree) << bAgree;
    // An agreeing window has left the list before DestroyWindow is called, whereas a refusing one
    // stays in it and keeps the frame open.
    EXPECT_EQ(frame.CommandWindows().empty(), bAgree) << bAgree;
    dlg.DestroyWindow();
  }
}

TEST(HostApp, APostedHostMessageArrivesWhenTheLoopRuns) {
  const CResources res = testdialogs::MakeResources();
  CloseCounting dlg(nullptr, &res, false);
  ASSERT_EQ(dlg.Create(0, 1), 1);
  PostHostMessage(dlg.Window(), kMsgCloseCmdWindow);
  // Posting only queues the message: the handler must not run inside PostHostMessage, but when the
  // posted events are served below.
  EXPECT_TRUE(dlg.m_messages.empty());
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(dlg.m_messages, std::vector<unsigned>{kMsgCloseCmdWindow});
  dlg.DestroyWindow();
}

}  // namespace

// Calls from workers carried to the user-interface thread while it pumps.
#include <gtest/gtest.h>

#include <QLabel>
#include <QThread>
#include <atomic>
#include <thread>

#include "host/FileDialog.h"
#include "host/MessageBox.h"
#include "host/Progress.h"
#include "host_qt/QtMessageBox.h"
#include "host_qt/UiThread.h"
#include "host_qt/UiThreadProgress.h"
#include "host_qt/ZfxDialog.h"
#include "support/RecordingProgress.h"
#include "support/ScriptedFileDialog.h"
#include "support/ScriptedMessageBox.h"
#include "tests/host_qt/TestDialogs.h"

namespace {

using namespace testdialogs;

// The user-interface thread polls the worker and pumps, as the update dialogs do.
void PumpUntilDone(std::atomic<bool>& done) {
  // Joining the worker at once would hang: it waits for calls that this thread carries out only
  // while pumping.
  while (!done.load()) {
    host_qt::PumpMessages();
    QThread::yieldCurrentThread();
  }
}

// Records the thread on which its text was set.

TEST(UiThread, ControlUpdateFromAWorkerLandsOnTheUiThread) {
  const host_qt::CResources res = MakeResources();
  host_qt::CZfxDialog dlg(kPlainDialog, nullptr, &res);
  ASSERT_EQ(dlg.Create(0, 1), 1);
  Qt::HANDLE ranOn = nullptr;
  std::atomic<bool> done{false};
  std::string readBack;
  std::thread worker([&] {
    dlg.SetDlgItemText(kText, "ワーカーから");
    dlg.EnableDlgItem(host_qt::kIdOk, false);
    // Returns the text set two lines above, so the worker's calls must run in order and be
    // finished before they return.
    readBack = dlg.GetDlgItemText(kText);
    host_qt::RunOnUiThread([&] { ranOn = QThread::currentThreadId(); });
    // Set last, so the other thread keeps pumping until all of the worker's calls are through.
    done = true;
  });
  PumpUntilDone(done);
  worker.join();
  EXPECT_EQ(ranOn, QThread::currentThreadId());
  EXPECT_EQ(qobject_cast<QLabel*>(dlg.GetDlgItem(kText))->text().toStdString(), "ワーカーから");
  EXPECT_EQ(readBack, "ワーカーから");
  EXPECT_FALSE(dlg.GetDlgItem(host_qt::kIdOk)->isEnabled());
  dlg.DestroyWindow();
}

TEST(UiThread, MessageBoxFromAWorkerIsShownByTheUiThread) {
  host_qt::ScriptedMessageBoxResponder responder;
  responder.Answer(host::IDYES);
  Qt::HANDLE shownOn = nullptr;
  // Installed after the scripted responder and asked in its place. Both would answer IDYES, so it
  // is shownOn that shows the probe ran, and on which thread.
  const host_qt::ScopedMessageBoxResponder probe([&](QMessageBox&) {
    shownOn = QThread::currentThreadId();
    return host::IDYES;
  });
  host_qt::QtMessageBox mb("題");
  std::atomic<bool> done{false};
  int answer = 0;
  std::thread worker([&] {
    answer = mb.Show("質問", host::MB_YESNO);
    done = true;
  });
  PumpUntilDone(done);
  worker.join();
  EXPECT_EQ(answer, host::IDYES);
  EXPECT_EQ(shownOn, QThread::currentThreadId());
}

// Records the thread of every call it gets.
class ThreadRecordingProgress : public host::IProgress {
 public:
  void BeginPhase(int, const std::string&) override {
    m_threads.push_back(QThread::currentThreadId());
  }
  void SetPos(int) override { m_threads.push_back(QThread::currentThreadId()); }
  void Show() override { m_threads.push_back(QThread::currentThreadId()); }
  // One entry a call, added without a lock, as the calls are expected on a single thread.
  std::vector<Qt::HANDLE> m_threads;
};

TEST(UiThread, ProgressCallsFromAWorkerRunOnTheUiThread) {
  ThreadRecordingProgress target;
  host_qt::CUiThreadProgress progress(&target);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    progress.Show();
    progress.BeginPhase(3, "ダウンロード");
    for (int i = 1; i <= 3; ++i) progress.SetPos(i);
    done = true;
  });
  PumpUntilDone(done);
  worker.join();
  // Show, BeginPhase and three SetPos calls make five.
  ASSERT_EQ(target.m_threads.size(), 5u);
  for (Qt::HANDLE t : target.m_threads) EXPECT_EQ(t, QThread::currentThreadId());
  // On the user-interface thread itself the call runs at once.
  progress.SetPos(2);
  // Checked without pumping in between, so a call merely queued would still leave five.
  EXPECT_EQ(target.m_threads.size(), 6u);
}

TEST(UiThread, TestDoublesTakeCallsFromSeveralThreads) {
  testsupport::ScriptedMessageBox box;
  testsupport::ScriptedFileDialog files;
  testsupport::RecordingProgress progress;
  // Fifty answers for two hundred boxes, so 150 calls also meet a script that is used up.
  for (int i = 0; i < 50; ++i) box.Answer(host::IDOK);
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        box.Show("x", host::MB_OKCANCEL);
        // Each thread adds a cancel before it opens a dialog. It may take one added by another
        // thread, but at least one is waiting at that moment.
        files.Cancel();
        (void)files.ChooseOpenFile({});
        progress.SetPos(i);
      }
    });
  // A plain join is enough here, since these doubles need no pumping thread. The counts are read
  // after it, when nothing writes any more: 4 threads times 50 rounds give 200.
  for (auto& w : workers) w.join();
  EXPECT_EQ(box.Boxes().size(), 200u);
  EXPECT_EQ(files.Dialogs().size(), 200u);
  EXPECT_EQ(progress.Events().size(), 200u);
}

}  // namespace

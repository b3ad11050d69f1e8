// Work on a worker thread: its progress reaches the user-interface thread by queued signals
// that the worker never waits for, and its result comes back as one call once it has ended.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <thread>

#include "host_qt/BackgroundTask.h"
#include "host_qt/QueuedProgress.h"
#include "support/RecordingProgress.h"

namespace {

using Event = testsupport::RecordingProgress::Event;

// Records the thread of every call besides the call itself.
class ThreadRecordingProgress : public testsupport::RecordingProgress {
 public:
  void BeginPhase(int total, const std::string& message) override {
    threads.push_back(QThread::currentThread());
    RecordingProgress::BeginPhase(total, message);
  }
  void SetPos(int position) override {
    threads.push_back(QThread::currentThread());
    RecordingProgress::SetPos(position);
  }
  std::vector<QThread*> threads;
};

TEST(QueuedProgress, AWorkersCallsArriveInOrderOnTheUiThreadAndTheWorkerNeverWaits) {
  QObject context;
  ThreadRecordingProgress target;
  host_qt::CQueuedProgress progress(&target, &context);
  // Before, each call waited for the user-interface thread: this worker would never end while
  // that thread waits for it without serving events.
  std::thread worker([&] {
    progress.BeginPhase(3, "書き出し中");
    for (int i = 1; i <= 3; ++i) progress.SetPos(i);
  });
  worker.join();
  EXPECT_TRUE(target.Events().empty()) << "nothing arrives before the event loop runs";

  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(target.Events().size(), 4u);
  EXPECT_EQ(target.Events()[0].kind, Event::kBegin);
  EXPECT_EQ(target.Events()[0].value, 3);
  EXPECT_EQ(target.Events()[0].message, "書き出し中");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(target.Events()[static_cast<size_t>(i)].kind, Event::kPos);
    EXPECT_EQ(target.Events()[static_cast<size_t>(i)].value, i);
  }
  for (QThread* t : target.threads) EXPECT_EQ(t, QCoreApplication::instance()->thread());
}

TEST(QueuedProgress, CallsStillOnTheirWayWhenTheWindowGoesAreDropped) {
  ThreadRecordingProgress target;
  auto context = std::make_unique<QObject>();
  host_qt::CQueuedProgress progress(&target, context.get());
  std::thread worker([&] { progress.SetPos(1); });
  worker.join();
  context.reset();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(target.Events().empty());
}

TEST(BackgroundTask, TheResultComesBackOnceOnTheUiThreadAfterTheWork) {
  QObject context;
  QThread* workedOn = nullptr;
  QThread* doneOn = nullptr;
  int calls = 0;
  int result = 0;
  QFuture<int> future = host_qt::RunInBackground<int>(
      &context,
      [&] {
        workedOn = QThread::currentThread();
        return 42;
      },
      [&](int r) {
        ++calls;
        result = r;
        doneOn = QThread::currentThread();
      });
  future.waitForFinished();
  EXPECT_EQ(calls, 0) << "the result waits for the event loop";
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(result, 42);
  EXPECT_NE(workedOn, QCoreApplication::instance()->thread());
  EXPECT_EQ(doneOn, QCoreApplication::instance()->thread());
}

TEST(BackgroundTask, NoResultReachesAnOwnerThatIsGone) {
  auto context = std::make_unique<QObject>();
  int calls = 0;
  QFuture<int> future = host_qt::RunInBackground<int>(
      context.get(), [] { return 1; }, [&](int) { ++calls; });
  future.waitForFinished();
  context.reset();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(calls, 0);
}

}  // namespace

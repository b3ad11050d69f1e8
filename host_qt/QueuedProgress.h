// The progress seam of work on a worker thread. Each call travels as a queued signal to a target
// on the user-interface thread (the progress window); the worker never waits for it.
#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "host/Progress.h"
#include "host_qt/FrameworkApi.h"

namespace host_qt {

class ZFX_API CQueuedProgress : public QObject, public host::IProgress {
  Q_OBJECT

 public:
  // Forwards to target in the thread of context; calls still on their way when context is
  // destroyed are dropped. target must live as long as context. Show and Hide are not
  // forwarded: the owner shows the window for the whole work, before it starts and until it
  // has ended.
  CQueuedProgress(host::IProgress* target, QObject* context);

  void BeginPhase(int total, const std::string& message) override;
  void SetPos(int position) override;

 Q_SIGNALS:
  void PhaseBegun(int total, const QString& message);
  void PositionSet(int position);
};

}  // namespace host_qt

#include "host_qt/QueuedProgress.h"

namespace host_qt {

CQueuedProgress::CQueuedProgress(host::IProgress* target, QObject* context) {
  QObject::connect(
      this, &CQueuedProgress::PhaseBegun, context,
      [target](int total, const QString& message) {
        target->BeginPhase(total, message.toStdString());
      },
      Qt::QueuedConnection);
  QObject::connect(
      this, &CQueuedProgress::PositionSet, context,
      [target](int position) { target->SetPos(position); }, Qt::QueuedConnection);
}

void CQueuedProgress::BeginPhase(int total, const std::string& message) {
  Q_EMIT PhaseBegun(total, QString::fromStdString(message));
}

void CQueuedProgress::SetPos(int position) { Q_EMIT PositionSet(position); }

}  // namespace host_qt

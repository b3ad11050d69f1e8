// Files that must not outlive an interrupted process: a download while it is being received, a
// catalogue while it is read. While such a file is registered, SIGINT, SIGTERM or SIGHUP
// removes it and then ends the process as the signal would have: the disposition found before
// is put back and the signal raised again. A signal that was ignored when the first file was
// registered stays ignored.
#pragma once

#include <string>

namespace update {

class RemoveOnSignal {
 public:
  // Registers path (copied; removed as given, a link itself and never what it points at).
  // Installs the handlers on first use. Up to 16 files can be registered at once; a path that
  // finds no free place or is longer than 4095 bytes is not registered (Armed() false).
  explicit RemoveOnSignal(const std::string& path);
  // Unregisters; the file itself is left as it is.
  ~RemoveOnSignal();
  RemoveOnSignal(const RemoveOnSignal&) = delete;
  RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

  bool Armed() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

}  // namespace update

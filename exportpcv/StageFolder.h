// The staging folder of an export through the file-mover helper: made fresh under the
// workspace's BinderTemp for every export, so that nothing an earlier run (or anyone else)
// left there goes along into the custom folder, and removed without following a link.
#pragma once

#include <string>

#include "platform/Result.h"

namespace exportpcv {

class StageFolder {
 public:
  StageFolder() = default;
  ~StageFolder();  // removes the staging folder (Remove)
  StageFolder(const StageFolder&) = delete;
  StageFolder& operator=(const StageFolder&) = delete;

  // Makes the staging folder name.XXXXXX (mode 0700) in binderTemp. binderTemp is made with
  // mode 0700 when missing and refused when it is a symbolic link or no folder. Staging
  // folders that earlier runs left there (name, name.*) are removed first, unless a running
  // export still holds its own. The error names the folder and the cause.
  platform::Result<> Make(const std::string& binderTemp, const std::string& name);

  const std::string& Path() const { return path_; }
  // A descriptor of the staging folder (valid until Remove), for writes under it; -1 before
  // Make.
  int Fd() const { return stageFd_; }

  // Whether an entry of the staging folder's name is still in binderTemp.
  bool Exists() const;

  // Removes the staging folder with everything in it under the folder's descriptor, never
  // following a link; nothing when it is gone. What cannot be removed stays as a leftover,
  // which the next Make of the same name removes: no caller can do more about it.
  void Remove();

 private:
  int binderFd_ = -1;
  int stageFd_ = -1;  // holds the lock that tells other runs the folder is in use
  std::string name_;
  std::string path_;
};

}  // namespace exportpcv

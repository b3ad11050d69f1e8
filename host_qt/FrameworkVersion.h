// The version of the framework's interface. A module says which one it was built against; the
// host refuses a module built against another, whose classes would not match this library's.
// Raise kFrameworkVersion with every change to the framework's classes that a module sees
// (members, virtual functions, their order).
#pragma once

#include <string>

#include "host_qt/FrameworkApi.h"
#include "platform/Result.h"

namespace host_qt {

// The version this header belongs to: what a module built with it claims.
inline constexpr int kFrameworkVersion = 3;

// The name of the function a module exports to say which framework version it was built
// against: extern "C" int ZELTO_FRAMEWORK_VERSION().
inline constexpr char kModuleFrameworkVersionSymbol[] = "ZELTO_FRAMEWORK_VERSION";

// The version of the framework library loaded in the process.
ZFX_API int FrameworkVersion();

// Whether a module that claims the framework version claimed may run with this library; the
// refusal says both versions. claimed is nullptr for a module that says none.
ZFX_API platform::Result<> CheckModuleFramework(const int* claimed);

}  // namespace host_qt

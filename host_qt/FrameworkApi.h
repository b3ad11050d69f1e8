// What the framework library shows of itself. The framework is one shared library that the host
// and every module link, so that the process holds one copy of each of its classes (their
// vtables, type information, meta-objects and the few app-wide seams). It is built with hidden
// visibility: what is not marked with ZFX_API stays inside it.
#pragma once

#define ZFX_API __attribute__((visibility("default")))

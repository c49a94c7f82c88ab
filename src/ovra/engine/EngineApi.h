#pragma once
// The engine interfaces are header-only; their type information must be one per process so that
// objects made in one library can be cast in another.
#define OVRA_ENGINE_API __attribute__((visibility("default")))

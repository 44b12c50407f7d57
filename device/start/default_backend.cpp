// The backend before any is selected: the headless one, so that every test, and every call made before the
// device starts, runs on the deterministic device.
#include "device/core/backend.h"
#include "device/headless/headless_backend.h"

DeviceBackend& DefaultBackend() { return Headless(); }

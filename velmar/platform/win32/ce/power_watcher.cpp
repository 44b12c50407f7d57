#include "velmar/platform/win32/ce/power_watcher.h"

// First bodies: no thread yet.
void PowerWatcher::Start() {}

void PowerWatcher::Stop() {}

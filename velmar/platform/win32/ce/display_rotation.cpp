#include "velmar/platform/win32/ce/display_rotation.h"

// First bodies: the rotation is left alone.
void ForcePortraitRotation(int32_t save) { (void)save; }

void RestoreSystemRotation() {}

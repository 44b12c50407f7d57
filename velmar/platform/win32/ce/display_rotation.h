// Forcing the display to its default orientation for a run of the game, and restoring the user's
// orientation afterwards. The system's rotation function is looked up by name: where it is missing
// the rotation is left alone.
#pragma once

#include <cstdint>

// Applies the default orientation; with save set, first remembers the current one.
void ForcePortraitRotation(int32_t save);
// Applies the orientation remembered by ForcePortraitRotation.
void RestoreSystemRotation();

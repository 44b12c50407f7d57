// The orderly end of the program, asked for from inside a step; the shell defines it.
#pragma once

// Posts WM_CLOSE to the main window: the sequence screen and scripts end the program this way.
void RequestQuit();

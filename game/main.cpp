// The program: the engine's Linux start picks the device backend and runs the shell, which calls the game
// through its hooks.
#include "velmar/platform/win32/ce/program_main.h"

int main(int argc, char** argv) { return ProgramMain(argc, argv); }

// The program's start on Linux: picks and starts the device backend from the command line and the
// environment, then runs the shell; the process ends with its result.
#pragma once

int ProgramMain(int argc, char** argv);

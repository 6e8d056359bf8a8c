// The machine of a process the program did not start: an outside program that loads a module of
// the system (the format library) sets up no machine of its own, so the module's first call
// installs the one the data folder (or $TARNLOK_MACHINE) describes, as the program does at its
// start, and keeps it for the rest of the process.
#pragma once

namespace machine {

// Nothing when a machine is installed already (the program's, a test's). False when none is
// and the description cannot be loaded; the reason goes to standard error.
bool InstallDescribedMachineWhenNone();

}  // namespace machine

// Ctrl-C during a run: the first asks the module to stop through its cancel
// poll, so that what was reached is still written; the second ends the
// process at once.
#pragma once

namespace sorvel {

// Installs the handler; until then Ctrl-C ends the process as usual.
void watchInterrupts();
bool interruptRequested();

}  // namespace sorvel

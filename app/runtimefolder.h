// A private runtime folder for a run whose session sets none (a root shell,
// a service, a container): Qt wants XDG_RUNTIME_DIR and says so on every
// start without it.
#pragma once

// When XDG_RUNTIME_DIR is unset or empty, points it at a folder of this user
// only (mode 0700) under the temporary folder, made when missing. A folder of
// that name that is not ours, not a folder or open to others is left alone and
// a fresh one of a unique name is made instead. Call before Qt starts.
void EnsurePrivateRuntimeFolder();

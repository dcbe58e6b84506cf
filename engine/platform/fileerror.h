// Why writing a file failed, in words a user can act on.
#pragma once

#include <string>

class QFileDevice;

namespace platform {

// The reason of a file device's last failure. Qt has no words when a write
// stopped part-way (a disk that filled up, a file size limit): it says
// "Unknown error". The system's reason, errno of the failed write (taken
// right after the failing call), says it then: "No space left on device".
std::string fileErrorText(const QFileDevice& file, int systemError);

} // namespace platform

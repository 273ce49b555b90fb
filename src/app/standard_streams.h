#pragma once

namespace tavolen {

/// Opens /dev/null onto each of the descriptors 0, 1 and 2 that is closed. Without it the next
/// file opened (the report) would take the place of standard output or error, and the window's
/// lines and the boxes would be written into it.
void open_closed_standard_streams();

}  // namespace tavolen

#pragma once

namespace tavolen {

/// Opens /dev/null onto each of the descriptors 0, 1 and 2 that is closed. Without it the next
/// file opened (the report) would take the place of standard output or error, and the window's
/// lines and the boxes would be written into it.
void open_closed_standard_streams();

/// Marks the descriptors open_closed_standard_streams() filled to be closed by exec: a program
/// started in this process's place finds them closed, as this process did, and knows that what
/// it writes there is lost.
void close_reopened_standard_streams_on_exec();

}  // namespace tavolen

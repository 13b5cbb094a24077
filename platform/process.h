// Process start-up shared by both tools.
#pragma once

namespace rtl {

// Makes the standard streams behave alike on every platform, before anything
// else runs: a stream that the caller closed stays closed (reading or writing
// it fails, and no file opened later takes its place), and a write to a pipe
// whose reader has gone, or past the file-size limit, fails like any failed
// write instead of ending the process.
void PrepareStandardStreams();

// The processors this process may run on (its affinity, as taskset or the
// system's process settings restrict it); at least 1.
unsigned UsableProcessors();

}  // namespace rtl

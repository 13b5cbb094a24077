// The files a run writes (the merged file or the dictionary, and the error
// log), each written beside its place under a temporary name and put there
// when closed (rtl::CreateFileReplacing): a write that fails, or a run that
// fails after it, leaves what was there. Destroyed without Close, a writer
// drops its content.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/text_file.h"

// The temporary files are named after their outputs with this and a number.
extern const char* const kPendingTag;

// Creates the writers of paths, in order, all made sure of before any file
// is changed, so that a run that cannot create one keeps the others as they
// were. An existing output that may not be written (read-only) is refused as
// when it was emptied in place (rtl::PrepareFileWrite). An existing writable
// output in a folder that refuses new files is written in place, as before:
// there is no other way to write it.
std::vector<std::unique_ptr<rtl::LineWriter>> CreatePendingOutputs(const std::vector<std::string>& paths);

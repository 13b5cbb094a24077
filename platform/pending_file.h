// A file's new content written beside it under a temporary name and put in
// its place only when complete, so that a write that fails part-way never
// replaces what was there: the earlier file stays as it was, and the
// temporary file is removed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace rtl {

// Creates the temporary file for path's new content in path's folder:
// path + tag + n + ".tmp" for the first n from 0 that names no file yet
// (created exclusively, so no file is ever overwritten by it). The File's
// Write and Close failures name path. Close writes out and closes the
// temporary file, then puts it in path's place in one step (POSIX rename;
// Windows MoveFileExW with MOVEFILE_REPLACE_EXISTING). When Close fails, or
// the File is destroyed without Close, the temporary file is removed and
// path is untouched. A symbolic link at path is followed (the file it names
// gets the new content, the link stays), and an existing file's permission
// bits are given to its new content (POSIX). A failure to create the
// temporary file throws EFileError (Create) naming path.
// What exists at path and is no regular file (a device such as /dev/null or
// NUL, a pipe, a folder) is not replaced: it is opened as CreateFileWrite
// opens it, and written in place.
std::unique_ptr<File> CreateFileReplacing(const std::string& path, std::string_view tag);

// The platform's part, for the common code.
namespace pending_file {
// Whether something exists at path (after links) that is no regular file.
bool IsSpecialFile(const std::string& path);
// The file whose place the new content takes: path, or the file a symbolic
// link at path names.
std::string ReplacedFile(const std::string& path);
// Gives the temporary file what the replaced file's content had beside its
// bytes (POSIX: its permission bits), when the replaced file exists.
void CarryOver(const std::string& replaced, const std::string& temporary);
// Puts temporary in replaced's place in one step; throws EFileError
// (Replace) naming replaced.
void PutInPlace(const std::string& temporary, const std::string& replaced);
}  // namespace pending_file

}  // namespace rtl

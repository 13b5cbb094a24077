/*
 * Builds the message text of a file failure from the operation, the path and the system's reason,
 * for example: Cannot open "a.txt": Permission denied.
 */
#include "platform/file.h"

namespace rtl {

namespace {
std::string Describe(FileOp op, const std::string& path, const std::string& reason) {
  const char* verb = "access";
  switch (op) {
    case FileOp::Open: verb = "open"; break;
    case FileOp::Create: verb = "create"; break;
    case FileOp::Read: verb = "read"; break;
    case FileOp::Write: verb = "write"; break;
    case FileOp::Close: verb = "close"; break;
    case FileOp::Replace: verb = "replace"; break;
    case FileOp::Remove: verb = "remove"; break;
    case FileOp::Inspect: verb = "inspect"; break;
  }
  return std::string("Cannot ") + verb + " \"" + path + "\": " + reason;
}
}  // namespace

// The base class is initialised before the members, so Describe reads path and reason while they
// are whole; only then are they moved away.
EFileError::EFileError(FileOp op, std::string path, std::string reason, bool access_denied)
    : Exception(Describe(op, path, reason)),
      op_(op),
      path_(std::move(path)),
      reason_(std::move(reason)),
      access_denied_(access_denied) {}

}  // namespace rtl

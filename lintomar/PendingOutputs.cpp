/*
 * Opens the outputs in steps, those that change nothing first: existing files are checked, then
 * temporary files are created, and only then are the outputs that need writing in place emptied.
 */
#include "lintomar/PendingOutputs.h"

#include "platform/file.h"
#include "platform/pending_file.h"

const char* const kPendingTag = ".lintomar-";

std::vector<std::unique_ptr<rtl::LineWriter>> CreatePendingOutputs(const std::vector<std::string>& paths) {
  for (const auto& path : paths)
    if (rtl::FileExists(path)) rtl::PrepareFileWrite(path);
  std::vector<std::unique_ptr<rtl::File>> files(paths.size());
  std::vector<bool> in_place(paths.size(), false);
  for (size_t i = 0; i < paths.size(); ++i) {
    try {
      files[i] = rtl::CreateFileReplacing(paths[i], kPendingTag);
    } catch (const rtl::EFileError& e) {
      // Another error, or a refusal where no file exists yet, goes to the caller before an output
      // is emptied.
      if (!e.AccessDenied() || !rtl::FileExists(paths[i])) throw;
      in_place[i] = true;
    }
  }
  // Emptied only now that every other output is made sure of.
  for (size_t i = 0; i < paths.size(); ++i)
    if (in_place[i]) files[i] = rtl::CreateFileWrite(paths[i]);
  std::vector<std::unique_ptr<rtl::LineWriter>> writers;
  for (auto& file : files) writers.push_back(rtl::MakeLineWriter(std::move(file)));
  return writers;
}

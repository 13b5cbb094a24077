#include "pavisk/Pavisk.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

#include "platform/exceptions.h"
#include "platform/file.h"

namespace pavisk {

const std::string_view kExplanation =
    "For all packages installed in the Delphi 3 IDE, only one instance of\n\r"
    "each DCU file is allowed. If there are two packages both requiring a\n\r"
    "single DCU then one package cannot be installed. To get around this\n\r"
    "problem, Borland introduced the {$WEAKPACKAGEUNIT} directive. Units\n\r"
    "declared this way (such as Windows.pas) can be included in multiple\n\r"
    "packages, each package having its own private copy.";

const std::string_view kDirective = "{$WEAKPACKAGEUNIT}";

namespace {

const char kInstallationKey[] = "Software\\Borland\\Delphi\\3.0";

std::string Quoted(std::string_view label, const std::string& text) {
  return std::string(label) + "\"" + text + "\"";
}

// The same failure, naming the path as the console shows it rather than the
// file the platform opened.
rtl::EFileError Renamed(const rtl::EFileError& e, const std::string& shown) {
  return rtl::EFileError(e.Op(), shown, e.Reason(), e.AccessDenied());
}

// A destination folder that refuses the user a new file: on Windows, a folder
// that only administrators may write to, such as Program Files (the tool asks
// for no elevation, and with its manifest the write is not redirected to the
// user's VirtualStore folder either).
rtl::EFileError FolderRefused(const rtl::EFileError& e, const std::string& shown) {
  std::string reason = e.Reason();
  while (!reason.empty() && reason.back() == '.') reason.pop_back();
  return rtl::EFileError(e.Op(), shown, reason + "; run Pavisk as administrator to write to this folder", true);
}

// The new destination content, written beside the destination and put in its
// place by Commit; removed when the object goes uncommitted.
class PendingFile {
 public:
  PendingFile(const std::string& destination_file, const std::string& shown) : shown_(shown) {
    for (int n = 0;; ++n) {
      const std::string candidate = destination_file + ".pavisk-" + std::to_string(n) + ".tmp";
      if (rtl::FileExists(candidate)) continue;
      try {
        file_ = rtl::CreateFileExclusive(candidate);
        path_ = candidate;
        return;
      } catch (const rtl::EFileError& e) {
        if (n < 100 && rtl::FileExists(candidate)) continue;
        throw e.AccessDenied() ? FolderRefused(e, shown_) : Renamed(e, shown_);
      }
    }
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() {
    if (path_.empty()) return;
    file_.reset();
    try {
      rtl::RemoveFile(path_);
    } catch (const rtl::Exception&) {
      // The failure that brought us here is the one to report.
    }
  }

  void Write(const void* data, size_t size) {
    try {
      file_->Write(data, size);
    } catch (const rtl::EFileError& e) {
      throw Renamed(e, shown_);
    }
  }

  // Writes head, then all of in (shown as source in a failure). The first
  // write fills one page with head and the start of in, so that the writes
  // after it begin on page boundaries, which file systems take much faster
  // than writes shifted by the head's length.
  void WriteThenCopy(std::string_view head, rtl::File& in, const std::string& source) {
    constexpr size_t kPage = 4096, kCopyBlock = 1024 * 1024;
    const std::unique_ptr<char[]> buffer(new char[std::max(kCopyBlock, head.size())]);
    auto read = [&](char* to, size_t size) {
      try {
        return in.Read(to, size);
      } catch (const rtl::EFileError& e) {
        throw Renamed(e, source);
      }
    };
    std::memcpy(buffer.get(), head.data(), head.size());
    size_t filled = head.size();
    while (filled < kPage) {
      const size_t n = read(buffer.get() + filled, kPage - filled);
      if (n == 0) break;
      filled += n;
    }
    Write(buffer.get(), filled);
    for (;;) {
      const size_t n = read(buffer.get(), kCopyBlock);
      if (n == 0) break;
      Write(buffer.get(), n);
    }
  }

  // Closes the new content and replaces the destination with it.
  void Commit(const std::string& destination_file) {
    try {
      file_->Close();
      file_.reset();
      rtl::ReplaceFileWith(path_, destination_file);
    } catch (const rtl::EFileError& e) {
      throw Renamed(e, shown_);
    }
    path_.clear();
  }

 private:
  std::string shown_;
  std::string path_;
  std::unique_ptr<rtl::File> file_;
};

}  // namespace

void ShowIntroduction(rtl::Console& console) {
  console.WriteLine("Pavisk v1.02 - Make Delphi 3 OLE2.dcu weakly packaged.  21/Jan/98");
  console.WriteLine("Writes a patched copy of the OLE2 unit; your original is never changed.");
  console.WriteLine("Free software; use it at your own risk.");
  console.WriteLine("");
  console.WriteLine(kExplanation);
  console.WriteLine("");
  console.WriteLine("This program takes the OLE2.PAS file from your Delphi 3 installation,");
  console.WriteLine("adds the {$WEAKPACKAGEUNIT} directive and puts the resulting OLE2.PAS");
  console.WriteLine("file in your \"Delphi 3\\Lib\\Delphi2\" directory.");
  console.WriteLine("");
  console.WriteLine("");
  console.WriteLine("Usage: Pavisk");
  console.WriteLine("");
  console.WriteLine("Press ENTER to continue, Ctrl+C to abort...");
  console.ReadLine();
}

Discovery DiscoverInstallation(rtl::Console& console, const rtl::RegistryFactory& new_registry,
                               const rtl::PathMapper& paths) {
  const std::unique_ptr<rtl::Registry> registry = new_registry();
  registry->SetRootKey(rtl::RegistryRoot::LocalMachine);
  if (!registry->OpenKey(kInstallationKey)) {
    console.WriteLine("Can't open registry:");
    console.WriteLine(std::string("  HKEY_LOCAL_MACHINE\\") + kInstallationKey);
    return Discovery::KeyMissing;
  }
  const std::string root = registry->ReadString("RootDir");
  const std::string version = registry->ReadString("Version");
  const std::string source_folder = root + "\\Source\\Rtl\\Win";
  const std::string library_folder = root + "\\Lib\\Delphi2";

  console.WriteLine("The " + version + " version of Delphi 3 was detected.");
  console.WriteLine("Be aware that you need the VCL source code for this patch to work.");
  console.WriteLine("The following paths were detected:");
  console.WriteLine(Quoted("  Root:   ", root));
  console.WriteLine(Quoted("  Source: ", source_folder));
  console.WriteLine(Quoted("  D2Lib:  ", library_folder));
  console.WriteLine("");
  console.WriteLine("If you do not wish to proceed press Ctrl+C now, otherwise press ENTER.");
  console.ReadLine();

  PatchUnitFile(source_folder + "\\ole2.pas", library_folder + "\\ole2.pas", console, paths);
  return Discovery::Patched;
}

void PatchUnitFile(const std::string& source, const std::string& destination, rtl::Console& console,
                   const rtl::PathMapper& paths) {
  console.WriteLine("Patching...");
  console.WriteLine(Quoted(" Source: ", source));
  console.WriteLine(Quoted("   Dest: ", destination));
  const std::string source_file = paths.ToFilePath(source);
  const std::string destination_file = paths.ToFilePath(destination);

  // Declared before the source so that, on every path, the source is
  // released first and then the destination.
  std::optional<PendingFile> out;
  std::unique_ptr<rtl::File> in;
  try {
    in = rtl::OpenFileRead(source_file, /*deny_write=*/true);
  } catch (const rtl::EFileError& e) {
    throw Renamed(e, source);
  }

  // Creating the destination. Writing goes to a new file beside it, so the
  // checks a direct create would make are made here: the destination must
  // not be the source (emptying it would empty the source) and must not be
  // read-only (a rename would ignore that).
  if (rtl::SameFile(source_file, destination_file)) {
    throw rtl::EFileError(rtl::FileOp::Create, destination, "it is the source file itself");
  }
  if (rtl::IsReadOnlyFile(destination_file)) {
    throw rtl::EFileError(rtl::FileOp::Create, destination, "the file is read-only");
  }
  out.emplace(destination_file, destination);

  out->WriteThenCopy(kDirective, *in, source);
  in.reset();
  out->Commit(destination_file);

  console.WriteLine("Patch complete");
}

int Run(rtl::Console& console, const rtl::RegistryFactory& new_registry, const rtl::PathMapper& paths) {
  int status = 1;
  try {
    try {
      ShowIntroduction(console);
      if (DiscoverInstallation(console, new_registry, paths) == Discovery::Patched) status = 0;
    } catch (const std::exception& e) {
      console.WriteLine(std::string("Exception - ") + e.what());
    }
    console.WriteLine("Press ENTER to exit.");
    console.ReadLine();
  } catch (const std::exception&) {
    // The console failed while reporting: nothing more can be shown.
    return 1;
  }
  return status;
}

}  // namespace pavisk

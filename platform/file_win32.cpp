// Windows files over Win32 handles. The standard streams are used as raw
// handles, so nothing is translated: "\r\n" stays two bytes.
#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <string>

#include "platform/file.h"

namespace rtl {

namespace {

// The system's text for an error code, without its trailing line end.
std::string Reason(DWORD err) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err,
      0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason;
  if (n != 0 && text != nullptr) reason.assign(text, n);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
    reason.pop_back();
  if (reason.empty()) reason = "system error " + std::to_string(err);
  return reason;
}

std::string LastReason() { return Reason(GetLastError()); }

// The failure of op on path with the system's error code err.
EFileError Failed(FileOp op, const std::string& path, DWORD err) {
  return EFileError(op, path, Reason(err), err == ERROR_ACCESS_DENIED);
}

// A read-only view of a whole file. Release asks nothing of the system: the
// working set is the system's to trim.
class Win32Mapping : public MappedFile {
 public:
  Win32Mapping(const char* bytes, size_t size) : bytes_(bytes), size_(size) {}
  ~Win32Mapping() override { UnmapViewOfFile(bytes_); }
  std::string_view Bytes() const override { return std::string_view(bytes_, size_); }
  void Release(size_t) override {}

 private:
  const char* bytes_;
  size_t size_;
};

class Win32File : public File {
 public:
  Win32File(HANDLE handle, std::string name, bool owned)
      : handle_(handle), name_(std::move(name)), owned_(owned) {}
  ~Win32File() override {
    if (owned_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  size_t Read(void* buffer, size_t size) override {
    // No standard input at all: a failed read, as on a closed descriptor.
    if (handle_ == INVALID_HANDLE_VALUE || handle_ == nullptr)
      throw EFileError(FileOp::Read, name_, Reason(ERROR_INVALID_HANDLE));
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(handle_, buffer, chunk, &got, nullptr)) {
      const DWORD err = GetLastError();
      // The writer of a pipe has gone: that is the end of the input.
      if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return 0;
      throw EFileError(FileOp::Read, name_, Reason(err));
    }
    return got;
  }

  void Write(const void* data, size_t size) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      DWORD done = 0;
      if (handle_ == INVALID_HANDLE_VALUE || handle_ == nullptr)
        throw EFileError(FileOp::Write, name_, Reason(ERROR_INVALID_HANDLE));
      if (!WriteFile(handle_, p, chunk, &done, nullptr)) throw EFileError(FileOp::Write, name_, LastReason());
      if (done == 0) throw EFileError(FileOp::Write, name_, Reason(ERROR_WRITE_FAULT));
      p += done;
      size -= done;
    }
  }

  void Close() override {
    if (!owned_ || handle_ == INVALID_HANDLE_VALUE) return;
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) throw EFileError(FileOp::Close, name_, LastReason());
  }

  const std::string& Name() const override { return name_; }

  std::shared_ptr<MappedFile> Map(MapUse use) override {
    // Read once, the file is read in blocks: its view would hold every page
    // read until the end, and reads do not cost more than the view's faults.
    if (use == MapUse::kReadOnce) return nullptr;
    if (handle_ == INVALID_HANDLE_VALUE || handle_ == nullptr || GetFileType(handle_) != FILE_TYPE_DISK) return nullptr;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size) || size.QuadPart <= 0) return nullptr;
    // A view takes address space: a file of more than a quarter of it is read.
    if (static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX / 4) return nullptr;
    const HANDLE mapping = CreateFileMappingA(handle_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) return nullptr;
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);  // the view keeps the mapping
    if (view == nullptr) return nullptr;
    return std::make_shared<Win32Mapping>(static_cast<const char*>(view), static_cast<size_t>(size.QuadPart));
  }

 private:
  HANDLE handle_;
  std::string name_;
  bool owned_;
};

std::unique_ptr<File> Create(const std::string& path, DWORD disposition) {
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw Failed(FileOp::Create, path, GetLastError());
  return std::make_unique<Win32File>(h, path, true);
}

}  // namespace

std::unique_ptr<File> OpenFileRead(const std::string& path, bool deny_write) {
  const DWORD share = deny_write ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened: it fails
  // with "access denied", as a folder must.
  const HANDLE h =
      CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw Failed(FileOp::Open, path, GetLastError());
  return std::make_unique<Win32File>(h, path, true);
}

std::unique_ptr<File> CreateFileWrite(const std::string& path) { return Create(path, CREATE_ALWAYS); }

bool PrepareFileWrite(const std::string& path) {
  bool created = true;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE && (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)) {
    created = false;
    h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
  }
  if (h == INVALID_HANDLE_VALUE) throw Failed(FileOp::Create, path, GetLastError());
  CloseHandle(h);
  return created;
}

std::unique_ptr<File> CreateFileExclusive(const std::string& path) { return Create(path, CREATE_NEW); }

std::unique_ptr<File> StdInFile() {
  return std::make_unique<Win32File>(GetStdHandle(STD_INPUT_HANDLE), "standard input", false);
}

std::unique_ptr<File> StdOutFile() {
  return std::make_unique<Win32File>(GetStdHandle(STD_OUTPUT_HANDLE), "standard output", false);
}

std::unique_ptr<File> StdErrFile() {
  return std::make_unique<Win32File>(GetStdHandle(STD_ERROR_HANDLE), "standard error", false);
}

namespace {

// Opens path to be identified. FILE_FLAG_BACKUP_SEMANTICS lets a folder be
// identified too; no access is asked for, so a file held open by others is
// identified as well.
HANDLE OpenToIdentify(const std::string& path) {
  return CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The file's index on its volume. The system answers it from the file
// alone, where the volume's serial number (GetFileInformationByHandle) may
// take a request to the volume's driver. NtQueryInformationFile is looked
// up in ntdll, which every process has loaded, so that the executable
// imports nothing more.
bool FileIndex(HANDLE h, unsigned long long& index) {
  using Query = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
  static const Query query = [] {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll == nullptr
               ? nullptr
               : reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationFile")));
  }();
  if (query == nullptr) return false;
  IO_STATUS_BLOCK io;
  LARGE_INTEGER internal;
  if (query(h, &io, &internal, sizeof internal, FileInternalInformation) < 0) return false;
  index = static_cast<unsigned long long>(internal.QuadPart);
  return true;
}

bool SameVolumeAndIndex(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!GetFileInformationByHandle(a, &ia) || !GetFileInformationByHandle(b, &ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  const HANDLE ha = OpenToIdentify(a);
  if (ha == INVALID_HANDLE_VALUE) return false;
  const HANDLE hb = OpenToIdentify(b);
  if (hb == INVALID_HANDLE_VALUE) {
    CloseHandle(ha);
    return false;
  }
  // Two indices that differ are two files; the volume is asked only when
  // they are the same.
  unsigned long long index_a = 0, index_b = 0;
  const bool same = FileIndex(ha, index_a) && FileIndex(hb, index_b) && index_a != index_b
                        ? false
                        : SameVolumeAndIndex(ha, hb);
  CloseHandle(hb);
  CloseHandle(ha);
  return same;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

unsigned long long FileSizeHint(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
  return static_cast<unsigned long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

bool IsReadOnlyFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

namespace {

// A file name of the ANSI code page in UTF-16, as the "A" functions take it.
std::wstring WideName(const std::string& path) {
  const int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), n) != n) return std::wstring();
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}

}  // namespace

void ReplaceFileWith(const std::string& from, const std::string& to) {
  const std::wstring wide_from = WideName(from), wide_to = WideName(to);
  if (wide_from.empty() || wide_to.empty()) throw Failed(FileOp::Replace, to, ERROR_INVALID_NAME);
  if (!MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING))
    throw Failed(FileOp::Replace, to, GetLastError());
}

void RemoveFile(const std::string& path) {
  if (!DeleteFileA(path.c_str())) throw Failed(FileOp::Remove, path, GetLastError());
}

}  // namespace rtl

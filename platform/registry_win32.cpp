// Windows: the registry API, read access only, in the 32-bit view.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/registry.h"

namespace rtl {

namespace {

// Reads text values from the Windows registry through at most one open key at a time. A caller
// picks a root, opens a key below it and then reads values by name; choosing a root or opening a
// key first closes the key held before. A failed open just returns false, while a failed read
// throws with the system's message, unless the value is merely missing.
std::string ErrorText(LONG code) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = n > 0 && text != nullptr ? std::string(text, n) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!result.empty() && (result.back() == '\r' || result.back() == '\n' || result.back() == '.')) {
    result.pop_back();
  }
  return result;
}

HKEY RootHandle(RegistryRoot root) {
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<uint32_t>(root)));
}

class Win32Registry : public Registry {
 public:
  ~Win32Registry() override { CloseKey(); }

  void SetRootKey(RegistryRoot root) override {
    CloseKey();
    root_ = root;
  }

  bool OpenKey(const std::string& key) override {
    // Closed before the attempt, so after a failed open ReadString looks in the root itself, not
    // in the previous key.
    CloseKey();
    HKEY opened = nullptr;
    const LONG rc = RegOpenKeyExA(RootHandle(root_), key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &opened);
    if (rc != ERROR_SUCCESS) return false;
    key_ = opened;
    return true;
  }

  std::string ReadString(const std::string& name) override {
    HKEY key = key_ != nullptr ? key_ : RootHandle(root_);
    std::vector<char> data(256);
    for (;;) {
      DWORD type = 0;
      DWORD size = static_cast<DWORD>(data.size());
      const LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
      if (rc == ERROR_FILE_NOT_FOUND) return std::string();
      if (rc == ERROR_MORE_DATA) {
        // size now holds the bytes needed: a 300-byte value fails at 256, then fits in 301. The
        // loop asks again because the value may grow between calls.
        data.resize(static_cast<size_t>(size) + 1);
        continue;
      }
      if (rc != ERROR_SUCCESS) {
        throw Exception("Cannot read registry value \"" + name + "\": " + ErrorText(rc));
      }
      // REG_EXPAND_SZ text is returned with its %NAME% references unexpanded.
      if (type != REG_SZ && type != REG_EXPAND_SZ) {
        throw Exception("Registry value \"" + name + "\" does not hold text");
      }
      std::string text(data.data(), size);
      // Stored data may or may not include a terminating NUL: "abc\0" (size 4) and "abc" (size 3)
      // both give "abc".
      return text.substr(0, text.find('\0'));
    }
  }

 private:
  void CloseKey() {
    if (key_ != nullptr) RegCloseKey(key_);
    // Null marks that no key is open, which prevents a second close.
    key_ = nullptr;
  }

  RegistryRoot root_ = RegistryRoot::LocalMachine;
  HKEY key_ = nullptr;
};

}  // namespace

std::unique_ptr<Registry> CreateRegistry() { return std::make_unique<Win32Registry>(); }

}  // namespace rtl

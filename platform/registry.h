// Read-only access to the registry: open an existing key under a root and
// read text values of it. Nothing here ever creates or writes a key.
//
// Windows: the registry API, read access, the 32-bit view (where 32-bit
// installers write on 64-bit Windows). POSIX: the HKEY_LOCAL_MACHINE of a
// Wine prefix, read from its system.reg, in the 32-bit view as Wine gives it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace rtl {

enum class RegistryRoot : uint32_t { LocalMachine = 0x80000002 };  // HKEY_LOCAL_MACHINE

// One registry object: at most one current key, closed when the object goes.
class Registry {
 public:
  virtual ~Registry() = default;
  // Keys opened later are looked up under root.
  virtual void SetRootKey(RegistryRoot root) = 0;
  // Opens an existing key (path below the root, "\" between its names) as the
  // current key. False when it does not exist or cannot be opened; a missing
  // key is never created.
  virtual bool OpenKey(const std::string& key) = 0;
  // The text of value name of the current key, as bytes of the ANSI code
  // page, up to its first NUL. A missing value gives the empty text; a value
  // that holds no text, or a failed read, throws Exception.
  virtual std::string ReadString(const std::string& name) = 0;
};

// The system's registry. The root starts as HKEY_LOCAL_MACHINE.
std::unique_ptr<Registry> CreateRegistry();

#ifndef _WIN32
// The registry of the Wine prefix in folder prefix (see windows_path.h for
// the prefix of the environment); an empty prefix has no keys.
std::unique_ptr<Registry> CreateWineRegistry(const std::string& prefix);
#endif

using RegistryFactory = std::function<std::unique_ptr<Registry>()>;

// In-memory double for unit tests: registries created by Factory() share one
// store and count their lives.
struct MemoryRegistryStore {
  struct Value {
    std::string text;
    bool is_text = true;  // false: a value of another type (reading it fails)
  };
  // Key path -> value name -> value; both compared ignoring ASCII case.
  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::map<std::string, std::map<std::string, Value, NoCase>, NoCase> keys;

  int created = 0;
  int released = 0;
  int open_keys = 0;  // keys open right now, over all registries of the store

  RegistryFactory Factory();
};

}  // namespace rtl

// The in-memory registry double.
#include "platform/registry.h"

#include <algorithm>

#include "platform/exceptions.h"

namespace rtl {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Every instance counts itself in the shared store, which it holds by reference, so the store must
// outlive the registries made from it.
class MemoryRegistry : public Registry {
 public:
  explicit MemoryRegistry(MemoryRegistryStore& store) : store_(store) { ++store_.created; }
  ~MemoryRegistry() override {
    CloseKey();
    ++store_.released;
  }

  void SetRootKey(RegistryRoot root) override { root_ = root; }

  bool OpenKey(const std::string& key) override {
    // Closing first means a failed open leaves no key current, and ReadString then gives the empty
    // text.
    CloseKey();
    if (root_ != RegistryRoot::LocalMachine) return false;
    const auto it = store_.keys.find(key);
    if (it == store_.keys.end()) return false;
    // Points into the store's map: adding other keys leaves it valid, erasing this key does not.
    current_ = &it->second;
    ++store_.open_keys;
    return true;
  }

  std::string ReadString(const std::string& name) override {
    if (current_ == nullptr) return std::string();
    const auto it = current_->find(name);
    if (it == current_->end()) return std::string();
    if (!it->second.is_text) throw Exception("Registry value \"" + name + "\" does not hold text");
    const std::string& text = it->second.text;
    // Without a NUL, find gives npos and substr takes the whole text; "x\0y" is cut to "x".
    return text.substr(0, text.find('\0'));
  }

 private:
  void CloseKey() {
    if (current_ != nullptr) --store_.open_keys;
    current_ = nullptr;
  }

  MemoryRegistryStore& store_;
  RegistryRoot root_ = RegistryRoot::LocalMachine;
  std::map<std::string, MemoryRegistryStore::Value, MemoryRegistryStore::NoCase>* current_ = nullptr;
};

}  // namespace

bool MemoryRegistryStore::NoCase::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
}

RegistryFactory MemoryRegistryStore::Factory() {
  // The factory captures the store's address, not a copy, so the store must stay in place while it
  // is used.
  return [this]() -> std::unique_ptr<Registry> { return std::make_unique<MemoryRegistry>(*this); };
}

}  // namespace rtl

// The registry of functions looked up by name (see device/library_lookup.h).
#include "device/library_lookup.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "device/core/backend.h"

namespace {

// Only A to Z are folded, so other letters compare exactly. A null name gives an empty string.
std::u16string Normalized(LPCWSTR name) {
  std::u16string out;
  for (const char16_t* p = name; p != nullptr && *p != 0; ++p) {
    char16_t c = *p;
    out += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  }
  return out;
}

std::u16string LibraryKey(LPCWSTR name) {
  std::u16string key = Normalized(name);
  // "Foo.DLL" and "foo" both become "foo". The size test leaves a name that is just ".dll" as it
  // is.
  if (key.size() > 4 && key.compare(key.size() - 4, 4, u".dll") == 0) key.resize(key.size() - 4);
  return key;
}

struct Registry {
  // Entries are appended and not removed, even by DeviceClearFunctions, because a removal would
  // shift the index behind handles already given out.
  std::vector<std::u16string> libraries;  // index + 1 is the module handle
  std::map<std::u16string, std::map<std::u16string, FARPROC>> functions;
};

Registry& Reg() {
  // Not deleted, so lookups still work while static objects are destroyed at exit.
  static Registry* r = new Registry();
  return *r;
}

}  // namespace

void DeviceRegisterFunction(LPCWSTR libraryName, LPCWSTR functionName, FARPROC function) {
  if (libraryName == nullptr || functionName == nullptr || function == nullptr) return;
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Reg().functions[LibraryKey(libraryName)][Normalized(functionName)] = function;
}

void DeviceRemoveFunction(LPCWSTR libraryName, LPCWSTR functionName) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  auto it = Reg().functions.find(LibraryKey(libraryName));
  if (it == Reg().functions.end()) return;
  it->second.erase(Normalized(functionName));
  // LoadLibraryW takes the presence of a key as proof that the library exists, so an empty entry
  // must go.
  if (it->second.empty()) Reg().functions.erase(it);
}

void DeviceClearFunctions() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Reg().functions.clear();
}

HMODULE LoadLibraryW(LPCWSTR libraryName) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  std::u16string key = LibraryKey(libraryName);
  if (Reg().functions.find(key) == Reg().functions.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto& libs = Reg().libraries;
  size_t i = 0;
  while (i < libs.size() && libs[i] != key) ++i;
  // Loading the same library again finds its old entry and returns the same handle.
  if (i == libs.size()) libs.push_back(key);
  // The first library gets 0x5010 and the second 0x5020, so no library gets a null handle.
  return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5000 + 0x10 * (i + 1)));
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR functionName) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  uintptr_t v = reinterpret_cast<uintptr_t>(module);
  // Reverses the sum in LoadLibraryW: 0x5020 gives index 1. Any other form gives SIZE_MAX, which
  // the size check below turns into an invalid handle.
  size_t index = (v >= 0x5010 && (v - 0x5000) % 0x10 == 0) ? (v - 0x5000) / 0x10 - 1 : SIZE_MAX;
  if (index >= Reg().libraries.size()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The functions are looked up by name again on each call, so a handle outlives the removal and
  // renewed registration of its functions.
  auto lib = Reg().functions.find(Reg().libraries[index]);
  if (lib != Reg().functions.end()) {
    auto f = lib->second.find(Normalized(functionName));
    if (f != lib->second.end()) return f->second;
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  uintptr_t v = reinterpret_cast<uintptr_t>(module);
  // Tests only the form of the handle. The library stays listed and its handle keeps working.
  return (v >= 0x5010 && (v - 0x5000) % 0x10 == 0) ? TRUE : FALSE;
}

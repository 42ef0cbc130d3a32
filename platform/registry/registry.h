// The registry store: the system's settings, kept in a file of our own
// ($XDG_CONFIG_HOME/corvane/registry.txt, or $HOME/.config/corvane/ without XDG) in
// place of the Windows registry. Keys are paths of names separated by "\" under one of
// the root keys; key and value names compare ignoring case, as the registry does.
// Every change reads the file, changes it and writes it again through a temporary file
// and a rename, under a lock, so that a crash never leaves half a file and two
// processes never lose each other's changes. Reads are served from the store last read
// while the file is the same one, unchanged and older than two seconds.
//
// File format (UTF-8 free; every byte outside printable ASCII, and "%" "\"" "[" "]", is
// written as %HH so the system-charset bytes come back unchanged):
//   [HKEY_CURRENT_USER\Software\Corvane\Corvane\Common]
//   @class="Corvane Initialization Data"
//   "MaxFiles"=dword:000001fb
//   "Name"=sz:"text"
//   "Path"=expand_sz:"text"
//   "Bits"=binary:01020304
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cv {

// Root keys, with the values the registry gives them.
using RegRoot = std::uintptr_t;
constexpr RegRoot kHkeyClassesRoot = 0x80000000u;
constexpr RegRoot kHkeyCurrentUser = 0x80000001u;
constexpr RegRoot kHkeyLocalMachine = 0x80000002u;
constexpr RegRoot kHkeyUsers = 0x80000003u;

// Value types, with the registry's numbers.
enum RegType : std::uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
};

// Result codes: the registry's error numbers.
enum RegResult : int {
  kRegOk = 0,
  kRegNotFound = 2,
  kRegAccessDenied = 5,
  kRegInvalidParameter = 87,
  kRegMoreData = 234,
  kRegWriteFault = 29,
};

struct RegValueData {
  RegType type = kRegNone;
  std::vector<std::uint8_t> data;
};

// The store's file: `path` replaces the default (tests); null returns to the default.
void RegStoreSetPath(const char *path);
std::string RegStorePath();
// Tests: the clock (seconds since 1970) that says whether the file has settled enough
// for the copy read to be kept; null returns to the system's clock.
void RegStoreSetClock(std::int64_t (*now)());
// Between these, the settings are read from the file once: later reads are answered from
// the store as it was then read (a write by this process forgets it). Nested pairs are
// one memo.
void RegStoreBeginReadMemo();
void RegStoreEndReadMemo();
// The name of a root key ("HKEY_CURRENT_USER"), null for an unknown root.
const char *RegRootName(RegRoot root);

bool RegStoreKeyExists(RegRoot root, const char *keyPath);
// Creates the key and its parents with the class text; `created` says whether it is new.
int RegStoreCreateKey(RegRoot root, const char *keyPath, const char *className,
                      bool *created);
int RegStoreQueryValue(RegRoot root, const char *keyPath, const char *valueName,
                       RegValueData *out);
// The key must exist (RegStoreCreateKey first); kRegNotFound otherwise.
int RegStoreSetValue(RegRoot root, const char *keyPath, const char *valueName,
                     RegType type, const void *data, std::uint32_t size);
int RegStoreDeleteValue(RegRoot root, const char *keyPath, const char *valueName);
// Deletes a key that has no subkeys (kRegAccessDenied when it has some).
int RegStoreDeleteKey(RegRoot root, const char *keyPath);
int RegStoreEnumSubkeys(RegRoot root, const char *keyPath, std::vector<std::string> *names);
int RegStoreEnumValues(RegRoot root, const char *keyPath, std::vector<std::string> *names);
// Writes the store out (the store writes every change at once; this only checks).
int RegStoreFlush(RegRoot root, const char *keyPath);

}  // namespace cv

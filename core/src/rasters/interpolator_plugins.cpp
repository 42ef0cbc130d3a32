// Finding the interpolator plug-ins: the libraries "*.cvi" of the program's folder (the
// engine libraries' folder), each loaded by its full path and asked for its name. The
// library of a plug-in handed out stays loaded for the rest of the process; the others are
// freed at once. The interface version each library declares is kept with the objects
// handed out: the run calls a step the program can stop only of a plug-in that has it.
#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <cstdio>
#include <string>
#include <vector>

#include "rasters/grid_interpolation.h"
#include "foundation/mbstring.h"
#include "rasters/raster_engine.h"

namespace cv {
namespace {

struct NameList {
  bool made = false;
  std::string text;
};
NameList &Names() {
  static NameList names;
  return names;
}

// The plug-in files of the folder, in name order so every run finds the same one first.
std::vector<std::string> PluginFiles(const std::string &folder) {
  std::vector<std::string> files;
  DIR *dir = opendir(folder.c_str());
  if (!dir) return files;
  const std::string ext = CV_INTERPOLATOR_EXTENSION;
  while (dirent *entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() <= ext.size() || name[0] == '.') continue;
    if (!StringsEqualNoCase(name.substr(name.size() - ext.size()).c_str(), ext.c_str())) continue;
    files.push_back(name);
  }
  closedir(dir);
  std::sort(files.begin(), files.end());
  return files;
}

std::map<const CvInterpolator *, int> &Versions() {
  static std::map<const CvInterpolator *, int> versions;
  return versions;
}

// The version the library declares: the first one without the declaration.
int LibraryVersion(void *module) {
  auto declared = reinterpret_cast<InterpolatorInterfaceVersion_Fn>(dlsym(module, CV_INTERPOLATOR_VERSION_FUNCTION));
  const int version = declared ? declared() : 1;
  return version < 1 ? 1 : version;
}

// Calls fn(object, module) for each plug-in object made, until it returns true (it then owns
// the object and the module); the others are released and their libraries freed.
template <typename Fn>
void ForEachPlugin(Fn fn) {
  const std::string folder = EngineLibraryFolder();
  if (folder.empty() || folder[0] != '/') return;   // never a search by a bare name
  for (const std::string &file : PluginFiles(folder)) {
    const std::string path = folder + file;
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) continue;
    auto factory = reinterpret_cast<CreateInterpolator_Fn>(dlsym(module, CV_INTERPOLATOR_FACTORY));
    CvInterpolator *object = factory ? factory() : nullptr;
    if (object && fn(object, module)) return;
    if (object) object->ops->release(object);
    dlclose(module);
  }
}

}  // namespace

CvInterpolator *FindInterpolatorPlugin(const char *name) {
  if (!name) return nullptr;
  CvInterpolator *found = nullptr;
  ForEachPlugin([&](CvInterpolator *object, void *module) {
    char own[65] = "";
    object->ops->getName(object, own, sizeof own);
    own[sizeof own - 1] = 0;
    if (!StringsEqualNoCase(own, name)) return false;
    found = object;   // its library stays loaded
    SetInterpolatorVersion(found, LibraryVersion(module));
    return true;
  });
  return found;
}

const char *GetInterpolatorPluginNames() {
  NameList &names = Names();
  if (!names.made) {
    names.made = true;
    names.text.clear();
    ForEachPlugin([&](CvInterpolator *object, void *) {
      char own[64] = "";
      object->ops->getName(object, own, sizeof own);
      own[sizeof own - 1] = 0;
      if (names.text.size() + std::char_traits<char>::length(own) + 1 < 4096) names.text += own, names.text += ';';
      return false;
    });
  }
  return names.text.empty() ? nullptr : names.text.c_str();
}

void ForgetInterpolatorPluginNames() { Names() = NameList{}; }

void SetInterpolatorVersion(const CvInterpolator *object, int version) {
  if (!object) return;
  if (version > 1) Versions()[object] = version;
  else Versions().erase(object);
}

int GetInterpolatorVersion(const CvInterpolator *object) {
  const auto found = Versions().find(object);
  return found == Versions().end() ? 1 : found->second;
}

void ReleaseInterpolator(CvInterpolator **object) {
  if (!object || !*object) return;
  Versions().erase(*object);
  (*object)->ops->release(*object);
  *object = nullptr;
}

}  // namespace cv

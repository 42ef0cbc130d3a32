// Finding the interpolator plug-ins: the libraries "*.cvi" of the program's folder (the
// engine libraries' folder), each loaded by its full path and asked for its name. The
// library of a plug-in handed out stays loaded for the rest of the process; the others are
// freed at once.
#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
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
  ForEachPlugin([&](CvInterpolator *object, void *) {
    char own[65] = "";
    object->ops->getName(object, own, sizeof own);
    own[sizeof own - 1] = 0;
    if (!StringsEqualNoCase(own, name)) return false;
    found = object;   // its library stays loaded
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

void ReleaseInterpolator(CvInterpolator **object) {
  if (!object || !*object) return;
  (*object)->ops->release(*object);
  *object = nullptr;
}

}  // namespace cv

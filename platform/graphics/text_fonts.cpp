// Installed faces through fontconfig and FreeType: the family list, which installed family
// draws a requested face (a metric-equal family fontconfig binds to it counts as the face
// itself), PANOSE serif styles and outline tests.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/graphics/text.h"
#include "platform/graphics/text_internal.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __lsan_disable();
extern "C" void __lsan_enable();
#endif

namespace cv {

namespace {

// Bringing fontconfig up (its first substitution or list of fonts) loads its caches, which
// it keeps to the end of the process reachable only through offsets inside its mapped cache
// files: what this thread allocates meanwhile is no leak of ours, and the sanitizer build's
// leak checker is told to pass over it as it is made, rather than by a suppression matched
// at the exit (matching one reads the debugging information of every loaded library, some
// 0.1 CPU seconds of each sanitized run).
struct FontCacheLeakScope {
#if defined(__SANITIZE_ADDRESS__)
  FontCacheLeakScope() { __lsan_disable(); }
  ~FontCacheLeakScope() { __lsan_enable(); }
  FontCacheLeakScope(const FontCacheLeakScope &) = delete;
  FontCacheLeakScope &operator=(const FontCacheLeakScope &) = delete;
#endif
};

void CopyOut(const std::string &s, char *out, int outSize) {
  if (!out || outSize <= 0) return;
  std::snprintf(out, static_cast<std::size_t>(outSize), "%s", s.c_str());
}

// The substituted pattern of a face name: its family list in order, with the binding of each.
struct Candidate {
  std::string family;
  bool weak;
};

std::vector<Candidate> FamilyCandidates(FcPattern *pattern) {
  std::vector<Candidate> out;
  FcPatternIter iter;
  Fontconfig().FcPatternIterStart(pattern, &iter);
  do {
    if (!Fontconfig().FcPatternIterIsValid(pattern, &iter)) break;
    const char *object = Fontconfig().FcPatternIterGetObject(pattern, &iter);
    if (!object || std::strcmp(object, FC_FAMILY) != 0) continue;
    int n = Fontconfig().FcPatternIterValueCount(pattern, &iter);
    for (int i = 0; i < n; ++i) {
      FcValue v;
      FcValueBinding binding;
      if (Fontconfig().FcPatternIterGetValue(pattern, &iter, i, &v, &binding) == FcResultMatch &&
          v.type == FcTypeString)
        out.push_back({reinterpret_cast<const char *>(v.u.s), binding == FcValueBindingWeak});
    }
  } while (Fontconfig().FcPatternIterNext(pattern, &iter));
  return out;
}

struct Resolved {
  std::string family;   // the installed family that draws it
  bool realised;        // the face itself or a family bound to it as an equal
  bool outline;
  std::string file;
  int index;
};

Resolved Resolve(const char *requested) {
  static std::map<std::string, Resolved> cache;
  std::string key = requested ? requested : "";
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Resolved r{"", false, true, "", 0};
  RegisterTextShutdown();
  FcPattern *pattern = Fontconfig().FcPatternCreate();
  if (!key.empty())
    Fontconfig().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(key.c_str()));
  {
    [[maybe_unused]] const FontCacheLeakScope scope;
    Fontconfig().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  }
  Fontconfig().FcDefaultSubstitute(pattern);
  std::vector<Candidate> candidates = FamilyCandidates(pattern);
  FcResult result;
  FcPattern *match = Fontconfig().FcFontMatch(nullptr, pattern, &result);
  if (match) {
    FcChar8 *family = nullptr;
    if (Fontconfig().FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
      r.family = reinterpret_cast<const char *>(family);
    FcBool outline = FcTrue;
    if (Fontconfig().FcPatternGetBool(match, FC_OUTLINE, 0, &outline) == FcResultMatch) r.outline = outline;
    FcChar8 *file = nullptr;
    if (Fontconfig().FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
      r.file = reinterpret_cast<const char *>(file);
    int index = 0;
    if (Fontconfig().FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) r.index = index;
    // Any family name of the matched font (fonts carry several, localised).
    std::vector<std::string> names;
    for (int i = 0; Fontconfig().FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
      names.push_back(reinterpret_cast<const char *>(family));
    for (const Candidate &c : candidates) {
      if (c.weak) break;   // generic fallbacks from here on
      bool hit = false;
      for (const std::string &n : names)
        if (strcasecmp(n.c_str(), c.family.c_str()) == 0) hit = true;
      if (hit) {
        r.realised = true;
        break;
      }
    }
    Fontconfig().FcPatternDestroy(match);
  }
  Fontconfig().FcPatternDestroy(pattern);
  if (key.empty()) r.realised = false;
  cache[key] = r;
  return r;
}

}  // namespace

int RealizeFaceName(const char *requested, char *out, int outSize) {
  Resolved r = Resolve(requested);
  CopyOut(r.realised ? std::string(requested) : r.family, out, outSize);
  return r.realised ? 1 : 0;
}

int ResolveFaceFamily(const char *requested, char *out, int outSize) {
  Resolved r = Resolve(requested);
  CopyOut(r.family, out, outSize);
  return r.family.empty() ? 0 : 1;
}

int FaceHasChar(const char *face, std::uint32_t codepoint) {
  Resolved r = Resolve(face);
  if (r.file.empty()) return 0;
  FcPattern *p = Fontconfig().FcPatternCreate();
  Fontconfig().FcPatternAddString(p, FC_FILE, reinterpret_cast<const FcChar8 *>(r.file.c_str()));
  Fontconfig().FcPatternAddInteger(p, FC_INDEX, r.index);
  FcObjectSet *os = Fontconfig().FcObjectSetBuild(FC_CHARSET, nullptr);
  FcFontSet *set = Fontconfig().FcFontList(nullptr, p, os);
  int has = 0;
  FcCharSet *cs = nullptr;
  if (set && set->nfont > 0 && Fontconfig().FcPatternGetCharSet(set->fonts[0], FC_CHARSET, 0, &cs) == FcResultMatch)
    has = Fontconfig().FcCharSetHasChar(cs, codepoint) ? 1 : 0;
  if (set) Fontconfig().FcFontSetDestroy(set);
  Fontconfig().FcObjectSetDestroy(os);
  Fontconfig().FcPatternDestroy(p);
  return has;
}

int IsOutlineFace(const char *face) { return Resolve(face).outline ? 1 : 0; }

int GetFacePanoseSerif(const char *face) {
  static std::map<std::string, int> cache;
  std::string key = face ? face : "";
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  int serif = 0;
  Resolved r = Resolve(face);
  FT_Library lib = nullptr;
  if (!r.file.empty() && FreeType().FT_Init_FreeType(&lib) == 0) {
    FT_Face ft = nullptr;
    if (FreeType().FT_New_Face(lib, r.file.c_str(), r.index, &ft) == 0) {
      auto *os2 = static_cast<TT_OS2 *>(FreeType().FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
      if (os2 && os2->version != 0xFFFF) serif = os2->panose[1];
      FreeType().FT_Done_Face(ft);
    }
    FreeType().FT_Done_FreeType(lib);
  }
  cache[key] = serif;
  return serif;
}

int EnumWinFonts(FwFaceCallback callback, void *context) {
  if (!callback) return 0;
  RegisterTextShutdown();
  FcPattern *pattern = Fontconfig().FcPatternCreate();
  FcObjectSet *objects = Fontconfig().FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_OUTLINE, FC_SCALABLE,
                                          FC_CHARSET, nullptr);
  FcFontSet *set = nullptr;
  {
    [[maybe_unused]] const FontCacheLeakScope scope;
    set = Fontconfig().FcFontList(nullptr, pattern, objects);
  }
  std::map<std::string, FwFaceInfo> faces;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern *p = set->fonts[i];
    FcChar8 *family = nullptr;
    if (Fontconfig().FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch) continue;
    std::string name = reinterpret_cast<const char *>(family);
    if (name.size() >= 32) continue;   // face names are 31 characters at most
    FwFaceInfo info{};
    std::snprintf(info.faceName, sizeof info.faceName, "%s", name.c_str());
    FcBool outline = FcFalse, scalable = FcFalse;
    Fontconfig().FcPatternGetBool(p, FC_OUTLINE, 0, &outline);
    Fontconfig().FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
    FcChar8 *format = nullptr;
    bool trueType = Fontconfig().FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                    (std::strcmp(reinterpret_cast<const char *>(format), "TrueType") == 0 ||
                     std::strcmp(reinterpret_cast<const char *>(format), "CFF") == 0);
    info.fontType = outline ? (trueType ? kFwTrueTypeFont : kFwDeviceFont) : kFwRasterFont;
    info.scalable = scalable ? 1 : 0;
    FcCharSet *cs = nullptr;
    info.symbolCharset = Fontconfig().FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) == FcResultMatch && cs &&
                                 !Fontconfig().FcCharSetHasChar(cs, 'A')
                             ? 1
                             : 0;
    auto it = faces.find(name);
    if (it == faces.end()) {
      faces[name] = info;
    } else {
      it->second.fontType |= info.fontType;
      it->second.symbolCharset &= info.symbolCharset;
      it->second.scalable |= info.scalable;
    }
  }
  if (set) Fontconfig().FcFontSetDestroy(set);
  Fontconfig().FcObjectSetDestroy(objects);
  Fontconfig().FcPatternDestroy(pattern);
  int n = 0;
  for (auto &kv : faces) {
    ++n;
    if (!callback(&kv.second, context)) break;
  }
  return n;
}

}  // namespace cv

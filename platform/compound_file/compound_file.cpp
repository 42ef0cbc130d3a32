// The compound-file writer over libgsf, whose functions are resolved the first time a
// compound file is written.
#include "platform/compound_file/compound_file.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>

#include "platform/deferred_libraries/deferred_library.h"

namespace cv {
namespace {

#define CV_GSF_FUNCTIONS(X)          \
  X(gsf_output_memory_new)           \
  X(gsf_output_memory_get_bytes)     \
  X(gsf_outfile_msole_new)           \
  X(gsf_outfile_msole_set_class_id)  \
  X(gsf_outfile_new_child)           \
  X(gsf_output_write)                \
  X(gsf_output_close)                \
  X(gsf_output_size)                 \
  X(gsf_output_is_closed)            \
  X(g_object_unref)
CV_DEFERRED_FUNCTIONS(GsfFunctions, CV_GSF_FUNCTIONS);

constinit DeferredTable<GsfFunctions> gsfLibrary(CV_GSF_SONAME);

}  // namespace

bool WriteCompoundFile(const unsigned char classId[16], const std::vector<CompoundStream> &streams,
                       std::string *out, std::string *failure) {
  if (out) out->clear();
  if (!out) return false;
  if (!gsfLibrary.Ready()) {
    if (failure) *failure = gsfLibrary.library().failure();
    return false;
  }
  const GsfFunctions &g = gsfLibrary.Get();
  GsfOutput *memory = g.gsf_output_memory_new();
  GsfOutfile *file = memory ? g.gsf_outfile_msole_new(memory) : nullptr;
  bool ok = file != nullptr;
  if (ok && classId) ok = g.gsf_outfile_msole_set_class_id(reinterpret_cast<GsfOutfileMSOle *>(file), classId);
  for (const CompoundStream &s : streams) {
    if (!ok) break;
    GsfOutput *child = g.gsf_outfile_new_child(file, s.name.c_str(), FALSE);
    ok = child != nullptr;
    if (ok && !s.bytes.empty())
      ok = g.gsf_output_write(child, s.bytes.size(), reinterpret_cast<const guint8 *>(s.bytes.data()));
    if (child) {
      ok = g.gsf_output_close(child) && ok;
      g.g_object_unref(child);
    }
  }
  if (file) {
    ok = g.gsf_output_close(reinterpret_cast<GsfOutput *>(file)) && ok;
    g.g_object_unref(file);
  }
  if (memory) {
    if (!g.gsf_output_is_closed(memory)) ok = g.gsf_output_close(memory) && ok;
    const guint8 *bytes = ok ? g.gsf_output_memory_get_bytes(reinterpret_cast<GsfOutputMemory *>(memory)) : nullptr;
    const gsf_off_t size = g.gsf_output_size(memory);
    if (bytes && size > 0) out->assign(reinterpret_cast<const char *>(bytes), static_cast<std::size_t>(size));
    else ok = false;
    g.g_object_unref(memory);
  }
  if (!ok) {
    out->clear();
    if (failure && failure->empty()) *failure = "the compound file could not be written";
  }
  return ok;
}

}  // namespace cv

// Oracle annotation text values in their text form, as the driver hands an
// ST_ANNOTATION_TEXT column on: the first element read (text, location, leader,
// attributes); an element that reads writes back to a text that reads again to the same
// element; nothing may be read past, crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/error_stack.h"
#include "harness_support.h"
#include "servers/oracle/annotation_text_object.h"
#include "servers/oracle/oracle_annotation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  const std::string text(reinterpret_cast<const char *>(data), size);
  cv::AnnotationElement e;
  if (cv::ParseAnnotationText(text, &e)) {
    cv::AnnotationElement again;
    if (!cv::ParseAnnotationText(cv::FormatAnnotationText(e), &again) || again.text != e.text ||
        again.attributes != e.attributes || again.hasLeader != e.hasLeader) {
      std::fprintf(stderr, "an element written from one that read does not read the same\n");
      std::abort();
    }
    cv::TextAttributes attributes;
    cv::ParseTextAttributes(e.attributes, &attributes);
  }
  cv::ClearErrors();
  cvfuzz::EndInput();
  return 0;
}

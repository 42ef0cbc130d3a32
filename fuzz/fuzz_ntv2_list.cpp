// The NTv2 grid list file: the input is written as "NTv2.xml" and read into a grid list.
// Whatever the document holds, the list is built or left empty, every entry's datums are
// matched without reading outside the list, and everything is freed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "harness_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (1u << 20)) return 0;
  const std::string path = cvfuzz::WriteInputFile("NTv2.xml", data, size);
  cv::NTv2GridList list{};
  cv::ReadNTv2GridList(path.c_str(), &list);
  cv::DatumBlock from{}, to{};
  cv::GetDatumParams(62, &from);
  cv::GetDatumParams(74, &to);
  cv::NTv2ListHasEntry(&list, &from, &to);
  for (int i = 0; i < list.count; ++i) cv::NTv2ListHasEntry(&list, &list.entries[i].source, &list.entries[i].target);
  cv::DestroyNTv2GridList(&list);
  cv::ClearErrors();
  cvfuzz::EndInput();
  return 0;
}

// Window copies on the clipboard: the input is the whole "Corvane Window Workspace" block
// another program may have put there (version, statement text, end byte), pasted as the
// Paste command pastes it. Whatever windows and tables it made are closed after each input.
#include <cstddef>
#include <cstdint>

#include "coordsys/coordsys.h"
#include "harness_support.h"
#include "windows/map/map_window.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_window_services.h"
#include "language/statements/statement_files.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  cv::EmptyFwClipboard();
  cv::SetClipboardFormatData(cv::kFwClipboardNamed, cv::kClipFormatWindowWorkspace, data, size);
  cv::PasteWindowWorkspace();
  cv::EmptyFwClipboard();
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  cv::FreeStatementVariables();
  cv::FreeSessionCoordSysTable();
  cvfuzz::EndInput();
  return 0;
}

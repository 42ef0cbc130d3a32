// What a Linux desktop needs to start the program, written by -RegServer under the user's data
// folder (the file classes and open commands of the product's document types):
//   applications/org.corvane.Corvane.desktop        the desktop entry, opening files with %F
//   icons/hicolor/<n>x<n>/apps/org.corvane.Corvane.png  its icon, scaled from the resource
//                                                    file's logo, in the usual sizes, the
//                                                    logo's ground clear
//   mime/packages/org.corvane.Corvane.xml           the types of .TAB, .WOR and .LXX files
// then the desktop's databases are brought up to date by update-mime-database and
// update-desktop-database when they are installed (run as argument vectors, no shell).
// Every file is made beside its place and renamed over it once all are made, so a run that
// fails leaves the files as they were. -UnregServer removes these files, no others.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "automation/automation_layer.h"
#include "menus/button_images.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/image_files/image_files.h"
#include "platform/module_files/module_files.h"
#include "platform/resources/resources.h"
#include "foundation/res_string.h"
#include "settings/shell_integration.h"
#include "foundation/xml_text.h"

namespace cv {

namespace {

constexpr const char *kDesktopId = "org.corvane.Corvane";
constexpr const char *kProductName = "Corvane";
constexpr unsigned kLogoPicture = 9053;  // the About box's logo in full colour
constexpr int kIconSizes[] = {16, 24, 32, 48, 64};

struct FileType {
  const char *type;
  const char *glob;
  unsigned comment;
  bool text;  // read as text by other programs too
};
constexpr FileType kFileTypes[] = {
    {"application/x-corvane-table", "*.tab", kMsgDesktopTableType, true},
    {"application/x-corvane-workspace", "*.wor", kMsgDesktopWorkspaceType, true},
    {"application/x-corvane-program", "*.lxx", kMsgDesktopProgramType, false},
};

std::string EntryPath() { return AutomationDataHome() + "/applications/" + kDesktopId + ".desktop"; }
std::string TypesPath() { return AutomationDataHome() + "/mime/packages/" + kDesktopId + ".xml"; }
std::string IconPath(int size) {
  const std::string side = std::to_string(size);
  return AutomationDataHome() + "/icons/hicolor/" + side + "x" + side + "/apps/" + kDesktopId + ".png";
}

std::string Text(unsigned id) { return SystemToUtf8(LoadResString(id)); }

// The program's path as the first word of Exec: quoted, its quote, backquote, dollar and
// backslash escaped inside the quotes, then a string value's backslashes doubled and its
// percent signs doubled. A path with a control character cannot be written at all.
bool ExecWord(const std::string &path, std::string *word) {
  std::string quoted = "\"";
  for (char c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  word->clear();
  for (char c : quoted) {
    if (c == '\\') *word += '\\';
    if (c == '%') *word += '%';
    *word += c;
  }
  return true;
}

std::string EntryText(const std::string &exec) {
  std::string types;
  for (const FileType &t : kFileTypes) types += std::string(t.type) + ";";
  return std::string("[Desktop Entry]\n") + "Type=Application\n" + "Name=" + kProductName + "\n" +
         "Comment=" + Text(kMsgDesktopComment) + "\n" + "Exec=" + exec + " --desktop %F\n" + "Icon=" + kDesktopId +
         "\n" + "Terminal=false\n" + "StartupNotify=false\n" + "Categories=Science;Geography;\n" +
         "MimeType=" + types + "\n";
}

std::string TypesText() {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const FileType &t : kFileTypes) {
    text += std::string("  <mime-type type=\"") + t.type + "\">\n";
    text += "    <comment>" + XmlEscaped(Text(t.comment)) + "</comment>\n";
    if (t.text) text += "    <sub-class-of type=\"text/plain\"/>\n";
    text += std::string("    <icon name=\"") + kDesktopId + "\"/>\n";
    text += std::string("    <glob pattern=\"") + t.glob + "\"/>\n";
    text += "  </mime-type>\n";
  }
  return text + "</mime-info>\n";
}

// The logo's ground, which the icons leave clear: the pixels of its top left corner's colour
// that reach its edge through pixels of that colour (the same colour inside the drawing
// stays).
std::vector<bool> LogoGround(const IconPixels &logo) {
  const std::size_t w = static_cast<std::size_t>(logo.width), h = static_cast<std::size_t>(logo.height);
  std::vector<bool> ground(w * h, false);
  const std::uint32_t colour = logo.At(0, 0);
  std::vector<std::size_t> next;
  auto reach = [&](std::size_t x, std::size_t y) {
    const std::size_t at = y * w + x;
    if (ground[at] || logo.pixels[at] != colour) return;
    ground[at] = true;
    next.push_back(at);
  };
  for (std::size_t x = 0; x < w; ++x) reach(x, 0), reach(x, h - 1);
  for (std::size_t y = 0; y < h; ++y) reach(0, y), reach(w - 1, y);
  while (!next.empty()) {
    const std::size_t at = next.back(), x = at % w, y = at / w;
    next.pop_back();
    if (x > 0) reach(x - 1, y);
    if (x + 1 < w) reach(x + 1, y);
    if (y > 0) reach(x, y - 1);
    if (y + 1 < h) reach(x, y + 1);
  }
  return ground;
}

// The logo scaled to a square of the size with its opacity (0xAARRGGBB): each pixel's colour
// the mean of the drawing's pixels it covers, its opacity the share of them among all.
std::vector<std::uint32_t> ScaledLogo(const IconPixels &logo, int size) {
  const std::vector<bool> ground = LogoGround(logo);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    const int y0 = y * logo.height / size, y1 = std::max(y0 + 1, (y + 1) * logo.height / size);
    for (int x = 0; x < size; ++x) {
      const int x0 = x * logo.width / size, x1 = std::max(x0 + 1, (x + 1) * logo.width / size);
      unsigned long r = 0, g = 0, b = 0, n = 0, all = 0;
      for (int v = y0; v < y1; ++v)
        for (int u = x0; u < x1; ++u, ++all) {
          if (ground[static_cast<std::size_t>(v) * static_cast<std::size_t>(logo.width) + static_cast<std::size_t>(u)])
            continue;
          const std::uint32_t c = logo.At(u, v);
          r += (c >> 16) & 0xFF;
          g += (c >> 8) & 0xFF;
          b += c & 0xFF;
          ++n;
        }
      const unsigned long alpha = (n * 255 + all / 2) / all;
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)] =
          n ? static_cast<std::uint32_t>((alpha << 24) | ((r / n) << 16) | ((g / n) << 8) | (b / n)) : 0u;
    }
  }
  return out;
}

std::string Temporary(const std::string &path) { return path + "." + std::to_string(getpid()) + ".new"; }

bool WriteText(const std::string &path, const std::string &text, std::string *why) {
  FILE *f = std::fopen(path.c_str(), "w");
  if (!f) {
    *why = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const int writeError = errno;
  if (std::fclose(f) != 0 || !written) {
    *why = std::strerror(written ? errno : writeError);
    std::remove(path.c_str());
    return false;
  }
  return true;
}

void Refresh(const char *tool, const std::string &folder) {
  const int status = RunArgumentVector({tool, folder});
  // A desktop without the tool reads the files themselves.
  if (status == 0 || status == 127) return;
  PostError(kSeverityWarning, kMsgDesktopToolFailed, tool, std::to_string(status).c_str());
}

void RefreshDatabases() {
  Refresh("update-mime-database", AutomationDataHome() + "/mime");
  Refresh("update-desktop-database", AutomationDataHome() + "/applications");
}

}  // namespace

std::vector<std::string> DesktopRegistrationFiles() {
  std::vector<std::string> files{EntryPath(), TypesPath()};
  for (int size : kIconSizes) files.push_back(IconPath(size));
  return files;
}

int RegisterDesktopFiles() {
  std::string exec;
  if (!ExecWord(ProgramFile(), &exec)) {
    PostError(4, kMsgDesktopProgramPath, ProgramFile().c_str(), nullptr);
    return 0;
  }
  IconPixels logo;
  const ResourceModule *module = CurrentResourceModule();
  const std::vector<std::string> *rows = module ? FindResourceBlock(module, "bitmap", kLogoPicture) : nullptr;
  if (!rows || !DecodeIconRows(*rows, &logo) || logo.width <= 0 || logo.height <= 0) {
    PostError(4, kMsgDesktopFileNotWritten, IconPath(kIconSizes[0]).c_str(),
              ExpandResText(kMsgDesktopNoLogo, {std::to_string(kLogoPicture)}).c_str());
    return 0;
  }
  // Everything is made beside its place first; only then does anything move in.
  std::vector<std::string> made;
  auto takeBack = [&] {
    for (const std::string &t : made) std::remove(t.c_str());
  };
  auto fail = [&](const std::string &file, const std::string &why) {
    takeBack();
    PostError(4, kMsgDesktopFileNotWritten, file.c_str(), why.c_str());
    return 0;
  };
  const std::vector<std::string> files = DesktopRegistrationFiles();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string &file = files[i];
    if (!MakeDataFolders(file.substr(0, file.rfind('/')))) return fail(file, std::strerror(errno));
    const std::string temporary = Temporary(file);
    std::string why;
    if (i < 2) {
      if (!WriteText(temporary, i == 0 ? EntryText(exec) : TypesText(), &why)) return fail(file, why);
    } else {
      const int size = kIconSizes[i - 2];
      const std::vector<std::uint32_t> pixels = ScaledLogo(logo, size);
      ImagePixels image;
      image.width = image.height = image.strideWords = size;
      image.pixels = pixels.data();
      image.alpha = true;
      int libraryError = 0;
      if (!WriteImageFile(temporary.c_str(), kImagePng, image, nullptr, &libraryError))
        return fail(file, libraryError == kImageLibraryMissing ? std::string(ImageLibraryFailure())
                                                               : std::string(LoadResString(kMsgDesktopIconNotWritten)));
    }
    made.push_back(temporary);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (std::rename(made[i].c_str(), files[i].c_str()) != 0) {
      const std::string why = std::strerror(errno);
      made.erase(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(i));
      return fail(files[i], why);
    }
  }
  RefreshDatabases();
  std::printf("%s\n", SystemToUtf8(ExpandResText(kMsgDesktopRegistered, {EntryPath()}).c_str()).c_str());
  return 1;
}

int UnregisterDesktopFiles(bool *removed) {
  *removed = false;
  int ok = 1;
  for (const std::string &file : DesktopRegistrationFiles()) {
    if (std::remove(file.c_str()) == 0) {
      *removed = true;
    } else if (errno != ENOENT) {
      PostError(4, kMsgDesktopFileNotRemoved, file.c_str(), std::strerror(errno));
      ok = 0;
    }
  }
  if (*removed) {
    RefreshDatabases();
    std::printf("%s\n", SystemToUtf8(LoadResString(kMsgDesktopUnregistered)).c_str());
  }
  return ok;
}

}  // namespace cv

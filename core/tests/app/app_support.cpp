#include "app_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "app/close_prompts.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"

namespace apptest {

bool CopyMadeOnce(const std::string &key, const std::function<void(const std::string &)> &make,
                  const std::vector<std::string> &folders) {
  static std::map<std::string, std::string> made;
  auto found = made.find(key);
  if (found == made.end()) {
    const std::string folder = cvtest::FreshFolder(key);
    make(folder);
    if (::testing::Test::HasFatalFailure()) return false;
    found = made.emplace(key, folder).first;
  }
  for (const std::string &to : folders) {
    std::filesystem::create_directories(to);
    for (const auto &e : std::filesystem::directory_iterator(found->second))
      if (e.is_regular_file())
        std::filesystem::copy_file(e.path(), std::filesystem::path(to) / e.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
  }
  return true;
}

namespace {
std::vector<std::string> g_steps;
void (*g_extra)(int, const char *) = nullptr;

void Record(int phase, const char *step) {
  g_steps.push_back(std::string(phase == 0 ? "start:" : "exit:") + step);
  if (g_extra) g_extra(phase, step);
}

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
}  // namespace

int RunApp(const std::string &commandLine, const std::string &input) {
  g_steps.clear();
  int fds[2];
  if (::pipe(fds) != 0) return -99;
  if (!input.empty()) {
    ssize_t w = ::write(fds[1], input.data(), input.size());
    (void)w;
  }
  ::close(fds[1]);
  cv::SetTerminalInput(fds[0], 0);
  cv::SetAppStepObserver(&Record);
  int rc = cv::VelMain(nullptr, nullptr, commandLine.c_str(), 1);
  // A run that ended early may keep the texts of a resource file a test named: the
  // tests that follow get the default file's again.
  cv::FreeResourceDll();
  cv::SetExitGuard(0);  // an exit that stopped half-way leaves no walk of the tables behind
  cv::SetAppStepObserver(nullptr);
  cv::SetTerminalInput(0, -1);
  ::close(fds[0]);
  return rc;
}

std::string ShellOutput(const std::string &command) {
  std::string out;
  if (FILE *p = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

int LockTestDisplay(const std::string &display) {
  std::string name = display;
  for (char &c : name)
    if (c == ':' || c == '/' || c == '.') c = '_';
  const int fd = ::open(("/tmp/cv-test-display" + name + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
  if (fd >= 0) ::flock(fd, LOCK_EX);
  // The display keeps its keyboard's state from one client to the next: a key that an
  // earlier test pressed and never let go (it stopped half way) is let go here, or every
  // key this test types would come with it.
  ShellOutput("DISPLAY='" + display +
              "' xdotool keyup Control_L Control_R Shift_L Shift_R Alt_L Alt_R Super_L Super_R Return Escape "
              "Tab space > /dev/null 2>&1");
  return fd;
}

const std::vector<std::string> &Steps() { return g_steps; }
void SetExtraObserver(void (*observer)(int, const char *)) { g_extra = observer; }

int StepIndex(const std::string &name) {
  for (std::size_t i = 0; i < g_steps.size(); ++i)
    if (g_steps[i] == name) return static_cast<int>(i);
  return -1;
}

ProcessResult RunLauncher(const std::string &args, const std::string &input,
                          const std::string &env, const std::string &folder) {
  return RunProgram(std::string(CV_BINARY_DIR) + "/bin/zodavozi", args, input, env, folder);
}

ProcessResult RunProgram(const std::string &program, const std::string &args, const std::string &input,
                         const std::string &env, const std::string &folder,
                         const std::string &outputPath) {
  static int serial = 0;
  std::string base = cvtest::TempDir() + "/launch" + std::to_string(::getpid()) + "_" +
                     std::to_string(++serial);
  {
    std::ofstream in(base + ".in", std::ios::binary);
    in << input;
  }
  std::string cd = folder.empty() ? cvtest::TempDir() : folder;
  const std::string out = outputPath.empty() ? base + ".out" : outputPath;
  std::string command = "cd '" + cd + "' && env " + env + " '" + program + "' " + args + " < '" + base +
                        ".in' > '" + out + "' 2> '" + base + ".err'";
  ProcessResult r;
  int status = std::system(command.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (outputPath.empty()) r.out = ReadFile(base + ".out");
  r.err = ReadFile(base + ".err");
  return r;
}

std::string StepKillerEnvironment(const std::string &folder, int at, const std::string &log, int signal) {
  // The sanitizers' runtime, when the launcher has it, lets a library come before it.
  const char *asan = std::getenv("ASAN_OPTIONS");
  const std::string options = std::string(asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
  std::string env = "LD_PRELOAD='" + std::string(CV_BINARY_DIR) + "/lib/libcv_step_killer.so' CV_STEP_KILL_DIR='" +
                    folder + "' CV_STEP_KILL_AT=" + std::to_string(at) + " ASAN_OPTIONS='" + options + "'";
  if (!log.empty()) env += " CV_STEP_KILL_LOG='" + log + "'";
  if (signal) env += " CV_STEP_KILL_SIGNAL=" + std::to_string(signal);
  return env;
}

std::string StepSnapshotEnvironment(const std::string &folder, const std::string &log, const std::string &snapshots) {
  return StepKillerEnvironment(folder, 0, log) + " CV_STEP_KILL_SNAPSHOTS='" + snapshots + "'";
}

void PutBackStepSnapshot(const std::string &folder, const std::string &snapshots, int step) {
  namespace fs = std::filesystem;
  for (const auto &e : fs::directory_iterator(folder)) {
    // A folder made read-only is made writable again to be emptied.
    if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(e.path());
  }
  fs::copy(snapshots + "/" + std::to_string(step), folder, fs::copy_options::recursive);
}

int StepKillerSteps(const std::string &log) {
  std::ifstream in(log);
  std::string line;
  int last = 0;
  while (std::getline(in, line)) last = std::max(last, std::atoi(line.c_str()));
  return last;
}

FolderFiles TakeFolderFiles(const std::string &folder) {
  FolderFiles files;
  for (const auto &e : std::filesystem::directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().filename().string()] = ReadFile(e.path().string());
  return files;
}

std::string FolderFileNames(const FolderFiles &files) {
  std::string out;
  for (const auto &[name, bytes] : files) out += name + "(" + std::to_string(bytes.size()) + ") ";
  return out;
}

std::string OwnUserFolders(const std::string &folder, const std::string &home) {
  return "XDG_CONFIG_HOME='" + folder + "/config' XDG_DATA_HOME='" + folder + "/data' XDG_CACHE_HOME='" + folder +
         "/cache' HOME='" + home + "'";
}

namespace {
// Each line of the launcher's standard error but the "The statement: " echoes, without its
// "(standard input:N) " tag, with the input line it names (or the last one named before).
template <typename Visit>
void ForEachMessageLine(const std::string &err, Visit visit) {
  const std::string tag = "(standard input:";
  int current = 0;
  std::size_t at = 0;
  while (at < err.size()) {
    std::size_t end = err.find('\n', at);
    std::string line = err.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    at = end == std::string::npos ? err.size() : end + 1;
    if (line.rfind("The statement: ", 0) == 0) continue;
    std::size_t open = line.find(tag);
    if (open != std::string::npos) {
      std::size_t close = line.find(") ", open);
      if (close != std::string::npos) {
        current = std::atoi(line.c_str() + open + tag.size());
        line.erase(open, close + 2 - open);
      }
    }
    visit(current, line);
  }
}
}  // namespace

std::string MessageTexts(const std::string &err) {
  std::string out;
  ForEachMessageLine(err, [&](int, const std::string &line) { out += line; });
  return out;
}

std::map<int, std::string> MessageTextsByLine(const std::string &err) {
  std::map<int, std::string> out;
  ForEachMessageLine(err, [&](int line, const std::string &text) { out[line] += text; });
  return out;
}

std::string ErrorBlockOfLine(const std::string &err, int line, std::string *statement) {
  const std::string head = "Error: (standard input:" + std::to_string(line) + ") ";
  const std::size_t at = err.find(head);
  if (at == std::string::npos) return {};
  const std::string lead = "\nThe statement: ";
  const std::size_t end = err.find(lead, at);
  if (end == std::string::npos) return {};
  if (statement) {
    const std::size_t stop = err.find('\n', end + lead.size());
    *statement = err.substr(end + lead.size(), stop == std::string::npos ? std::string::npos : stop - end - lead.size());
  }
  return err.substr(at, end - at);
}

bool SamePngPixels(const std::string &a, const std::string &b) {
  cv::FwObject x = cv::LoadPngDrawTarget(a.c_str()), y = cv::LoadPngDrawTarget(b.c_str());
  bool same = x && y;
  int w = 0, h = 0, w2 = 0, h2 = 0;
  if (same) {
    cv::GetDrawTargetSize(x, &w, &h);
    cv::GetDrawTargetSize(y, &w2, &h2);
    same = w == w2 && h == h2;
  }
  for (int j = 0; same && j < h; ++j)
    for (int i = 0; same && i < w; ++i) same = cv::GetDrawPixel(x, i, j) == cv::GetDrawPixel(y, i, j);
  if (x) cv::DestroyDrawTarget(x);
  if (y) cv::DestroyDrawTarget(y);
  return same;
}

}  // namespace apptest

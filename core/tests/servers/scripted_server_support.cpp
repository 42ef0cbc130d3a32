/*
 * Each ScriptedServer writes its script and log under numbered names in one folder shared by the
 * process, then connects with both paths in the connection string. The folder is filled with
 * drivers on first use and kept; the program is pointed at it when ORAINET is not loaded. The
 * destructor unloads the drivers, so the next server has to point the program there again.
 */
#include "scripted_server_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "test_support.h"

namespace cvtest {

namespace {
namespace scripted_server_support {

std::string g_folder;
int g_scripts = 0;

}  // namespace scripted_server_support
}  // namespace

using namespace scripted_server_support;

void UseScriptedDrivers() {
  namespace fs = std::filesystem;
  if (g_folder.empty()) {
    g_folder = FreshFolder("drivers");
    const fs::path bin = fs::path(CV_BINARY_DIR) / "bin";
    // A copy, not a link: the Oracle client's name must load as a library of its own.
    fs::copy_file(bin / "cvscripted.so", fs::path(g_folder) / "cvorainet.so");
    fs::create_symlink(bin / "cvscripted.so", fs::path(g_folder) / "cvscripted.so");
    if (fs::exists(bin / "cvodbc.so")) fs::create_symlink(bin / "cvodbc.so", fs::path(g_folder) / "cvodbc.so");
  }
  if (!cv::IsServerDriverLoaded("ORAINET")) {
    // Drivers already loaded from another folder are dropped first, so that the next connect looks
    // in this one.
    cv::UnloadServerDrivers();
    cv::SetServerDriverFolder(g_folder);
  }
}

ScriptedServer::ScriptedServer(const std::string &toolkit, const std::string &script) {
  UseScriptedDrivers();
  const std::string base = g_folder + "/script-" + std::to_string(++g_scripts);
  WriteWhole(base + ".txt", script);
  log_ = base + ".log";
  cv::ClearErrors();
  c_ = cv::ConnectServer(toolkit.c_str(), ("SCRIPT=" + base + ".txt;LOG=" + log_).c_str());
  EXPECT_TRUE(c_) << "the scripted connection failed";
  if (c_) Forget();
}

ScriptedServer::~ScriptedServer() {
  // A test may have disconnected by itself, so the handle is checked before it is used.
  if (c_ && cv::CheckConnectionHandle(cv::GetDbmsLayer(), c_)) cv::DisconnectServer(c_, false);
  // The program's own drivers again, for the tests that follow: no ORAINET among them.
  cv::UnloadServerDrivers();
  cv::SetServerDriverFolder("");
  cv::ClearErrors();
}

// Gives 0 when the connect failed.
int ScriptedServer::number() const { return c_ ? c_->number : 0; }

std::vector<std::string> ScriptedServer::Sent() const {
  std::vector<std::string> lines;
  std::ifstream in(log_);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void ScriptedServer::Forget() { std::ofstream(log_, std::ios::trunc); }

}  // namespace cvtest

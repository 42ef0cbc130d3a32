/*
 * Starts two pieces of work together: the forked child blocks on a pipe until the parent writes
 * one byte, then both run.
 */
#include "racing_processes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cvtest {

bool RaceAChild(const std::function<int()> &inChild, const std::function<int()> &here, int *hereCount,
                int *childCount) {
  int go[2];
  if (pipe(go) != 0) {
    ADD_FAILURE() << "no pipe";
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "no child";
    close(go[0]);
    close(go[1]);
    return false;
  }
  if (child == 0) {
    char c;
    // Left open, this copy would keep the read from ever seeing end of file when no byte comes.
    close(go[1]);
    // _exit skips the exit handlers and stdio flushing inherited from the parent.
    _exit(read(go[0], &c, 1) == 1 ? inChild() : 255);
  }
  close(go[0]);
  const bool released = write(go[1], "!", 1) == 1;
  close(go[1]);
  *hereCount = released ? here() : 0;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    ADD_FAILURE() << "the child did not end normally";
    return false;
  }
  *childCount = WEXITSTATUS(status);
  return released;
}

}  // namespace cvtest

// Two processes doing their work at one moment, for the tests of writers that race.
#pragma once

#include <functional>

namespace cvtest {

// Runs `inChild` in a forked child and `here` in this process, the child released only
// when this process is ready to start too, and waits for the child. The child's count
// comes back as its exit status, so it must stay within 0..254. False (a test failure
// recorded) when the child could not be made or did not end normally.
bool RaceAChild(const std::function<int()> &inChild, const std::function<int()> &here, int *hereCount,
                int *childCount);

}  // namespace cvtest

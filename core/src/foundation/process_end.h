// Whether the process ends when the application's session does: the launcher says so
// before the session starts, in the builds where it ends at once after the shutdown
// (outside the sanitizer builds, whose leak check needs every block given back). The
// shutdown then leaves to the system what the system takes back anyway at the process's
// end: the large mappings (the resource file's, the file cache's blocks), whose unmapping
// one by one was some 1-3% of a short run. A program or test that runs sessions in a
// process that goes on never says so, and everything is given back as before.
#pragma once

namespace cv {

void SetProcessEndsWithSession(bool ends);
bool ProcessEndsWithSession();

}  // namespace cv

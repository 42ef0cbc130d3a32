// The messages of WFS tables (texts in the resource file, 99_wfs.txt).
#pragma once

namespace cv {

}  // namespace cv

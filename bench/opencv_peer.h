// OpenCV's image processing, the peer of several benchmarks, when the build found it.
#pragma once

#ifdef RANOVEH_HAVE_OPENCV
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-enum-enum-conversion"
#include <opencv2/imgproc.hpp>
#pragma GCC diagnostic pop
#endif

#pragma once

// Images, their formats, readers and writers, and the video driver.
#include "kel/video/EColorFormat.h"
#include "kel/video/IImage.h"
#include "kel/video/IImageLoader.h"
#include "kel/video/IImageWriter.h"

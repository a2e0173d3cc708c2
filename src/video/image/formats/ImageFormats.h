#pragma once

#include "kel/video/IImageLoader.h"
#include "kel/video/IImageWriter.h"

namespace kel::video
{

// The built-in readers and writers; each call returns a new object with one reference.

IImageLoader* createImageLoaderBMP();
IImageLoader* createImageLoaderJPG();
IImageLoader* createImageLoaderPNG();
IImageLoader* createImageLoaderTGA();
IImageLoader* createImageLoaderPCX();
IImageLoader* createImageLoaderPSD();
IImageLoader* createImageLoaderRGB();
IImageLoader* createImageLoaderPPM();
IImageLoader* createImageLoaderLMP();
IImageLoader* createImageLoaderWAL();
IImageLoader* createImageLoaderWAL2();

IImageWriter* createImageWriterBMP();
IImageWriter* createImageWriterJPG();
IImageWriter* createImageWriterPCX();
IImageWriter* createImageWriterPNG();
IImageWriter* createImageWriterPPM();
IImageWriter* createImageWriterPSD();
IImageWriter* createImageWriterTGA();

} // namespace kel::video

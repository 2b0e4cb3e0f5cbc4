// The picture conversions on the image-file library: PNG, GIF, scaling, animated GIF.
#pragma once
// The picture conversions of the program on its image-file library: a BMP snapshot into a
// PNG or GIF file with a transparent colour, a picture file scaled in place, and an animated
// GIF assembled from frame files. A failure of the library is shown to the user ("Error - "
// and the library's text) and the procedure goes on to its clean-up; they return whether the
// file was written.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pictures/gif_codec.h"

namespace exports {

bool convertToPNG(const std::string& sourceFile, const std::string& pngFile,
                  int32_t transparentColour);
bool convertToGIF(const std::string& sourceFile, const std::string& gifFile,
                  int32_t transparentColour);
bool resizeImageFile(const std::string& file, int16_t width, int16_t height);
// resizeImageFile and then convertToGIF, with the source file left as it is.
bool resizeAndConvertToGIF(const std::string& sourceFile, int16_t width, int16_t height,
                           const std::string& gifFile, int32_t transparentColour);

// Frames frames[1] .. frames[last] (element 0 is not read), each shown for delay milliseconds.
// Announces the assembly, writes gifFile (a failure leaves no file behind), offers to show the
// result and then deletes the frame files, also after a failure.
bool makeAnimatedGIF(const std::vector<std::string>& frames, const std::string& gifFile,
                     int16_t delay);

// A frame of an animated GIF made in memory from a picture file (a snapshot): scaled to width x
// height (width 0: as it is) and reduced to its colours with the transparent colour. No frame
// file is written. Empty when made, else the library's reason; it shows nothing, so it may
// run on a worker thread.
std::string gifFrameOf(const std::string& sourceFile, int16_t width, int16_t height,
                       int32_t transparentColour, platform::gif::IndexedImage& frame);
// makeAnimatedGIF of frames made in memory, with the same announcement, question and messages.
bool makeAnimatedGIF(const std::vector<platform::gif::IndexedImage>& frames,
                     const std::string& gifFile, int16_t delay);

}  // namespace exports

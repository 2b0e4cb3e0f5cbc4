// The VRML 2.0 world of the current solid (writer functions).
#pragma once
// The VRML 2.0 world of the current solid: one indexed face set per present face.
#include <cstdint>
#include <functional>
#include <string>

namespace exports {

// Writes the world to path over the background colour (32-bit RGB or a system colour), the
// whole file or nothing (HabError, the old file kept and no viewer started), then opens it
// with its associated viewer. A viewer that cannot be started is reported to viewerFailed,
// or told in a box when it is empty.
void writeVRML(const std::string& path, int32_t background,
               std::function<void(const std::string& why)> viewerFailed = {});

// The same over the scene's background colour (sceneColors entry 1).
void writeVRML(const std::string& path,
               std::function<void(const std::string& why)> viewerFailed = {});

// The world as text, lines ending in CR LF.
std::string vrmlWorldText(int32_t background);

// Lets the engine's solid build write "BFDH.wrl" through writeVRML; background is asked for
// at every write. Without it the scene's background colour is used. A failed write, and a
// viewer that cannot show the world, are shown on the status line.
void installBFDHWorldWriter(std::function<int32_t()> background = nullptr);

}  // namespace exports

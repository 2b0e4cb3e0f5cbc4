// The HTML page that embeds the crystal-viewer applet (writer functions).
#pragma once
// The HTML page that embeds the crystal-viewer applet and hands it the solid as PARAM rows:
// the distinct corners, one row per face (corner numbers, colour, normal, label) and the
// display options of the applet panel.
#include <string>

#include "exports/applet_options.h"

namespace exports {

// The value of a PARAM row as the applet reads it: decimal commas become points (in value
// too), then each character of the source table is swapped for its partner.
std::string scrambleParam(std::string& value);

// The page for the current face list. A width of 0 in options becomes 450 x 350 (kept there).
// Raises HabError when the corner table overflows.
std::string appletPageText(bool withTitle, AppletOptions& options, const std::string& title);

// Writes the page to file, replacing it whole. A failure while the solid is gathered or the
// page is written is shown in a message box and gives false; the old page then stays as it was.
bool writeAppletPage(const std::string& file, bool withTitle, AppletOptions& options,
                     const std::string& title);

}  // namespace exports

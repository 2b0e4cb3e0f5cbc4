// Text put into written pages: link targets and escaped titles (functions).
#pragma once
// Text put into the pages the program writes: file names become link targets that a browser
// reads back as the same name, and titles and notes show as typed, whatever they contain.
#include <string>

namespace exports {

// Every byte outside the letters, digits and "-._~" as %XX (UTF-8 bytes one by one), so a
// name such as "x#y.htm" or one with a blank or a quote links to that very file.
std::string percentEncode(const std::string& name);

// "&", "<", ">", '"' and "'" as character references: safe in text and in quoted attributes.
std::string htmlEscape(const std::string& text);

}  // namespace exports

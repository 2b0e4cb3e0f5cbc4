// ProgramVersion: the running program's version.
#pragma once
// The running program's version, as the about window shows it and the update check compares.
#include <cstdint>
#include <string>

namespace shell {

struct ProgramVersion {
    int16_t major, minor, revision;
};
inline constexpr ProgramVersion kProgramVersion{1, 4, 0};

// "1.4.0"
inline std::string versionText(const ProgramVersion& v = kProgramVersion) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
           std::to_string(v.revision);
}

}  // namespace shell

// RegistryState: our stand-in for the per-user registry.
#pragma once
// Our stand-in for the per-user registry: text values under key paths, kept in one INI file
// ($XDG_CONFIG_HOME/Habitor/registry.ini, default ~/.config/...). A failed write leaves the
// values as they were and is kept for lastWriteFailure; a missing key or value reads as "".
#include <string>
#include <utility>
#include <vector>

namespace shell::reg {

// The program's settings key.
inline constexpr const char* kSettingsKey = "Software\\QuarvelSoft\\HBR";

// The file the values live in.
std::string registryFile();

// Creates the key when missing.
void createKey(const std::string& key);
// Writes a text value; an empty name writes the key's default value.
void saveSettingHKCU(const std::string& key, const std::string& name, const std::string& text);
// Writes several values of one key at once (one rewrite of the file).
void saveSettingsHKCU(const std::string& key,
                      const std::vector<std::pair<std::string, std::string>>& values);
// Why the last write of a value failed ("" when it was written): the values are then as
// they were before it.
const std::string& lastWriteFailure();

// The registry's state, one for the program; a test starts from a fresh run with
// registryState() = {}.
struct RegistryState {
    std::string writeFailure;  // lastWriteFailure()
};
RegistryState& registryState();

// Reads a text value; "" for a missing key or value.
std::string queryValueHKCU(const std::string& key, const std::string& name);
// Every value of a key in one read, in the file's order; none for a missing key.
std::vector<std::pair<std::string, std::string>> queryValuesHKCU(const std::string& key);

}  // namespace shell::reg

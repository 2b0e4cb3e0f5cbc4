#pragma once
// Whole-file reading with a size limit and replacement of a file through a temporary file in
// the same folder, so that a failed write never loses the file that was there.
#include <cstdint>
#include <string>
#include <vector>

namespace mQV4IMPORT {

// The bytes of the file; HabError FileNotFound / PathFileAccess when it cannot be read, and
// when it is longer than maxBytes.
std::vector<uint8_t> readWholeFile(const std::string& path, size_t maxBytes = 64u << 20);

// A new file beside target ("<name>.XXXXXX", mode 0600) holding bytes, flushed to disk.
// Returns its path; HabError when it cannot be made.
std::string writeTempBeside(const std::string& target, const std::vector<uint8_t>& bytes);

// Renames tmp over target (same folder, atomic); the temporary file is removed on failure.
// A new file gets the permissions a plain create would give (0666 less the umask); an
// existing file keeps its own.
void replaceWith(const std::string& tmp, const std::string& target);

// writeTempBeside + replaceWith.
void writeFileReplacing(const std::string& target, const std::vector<uint8_t>& bytes);

// Removes a file, ignoring every failure.
void removeQuietly(const std::string& path);

}  // namespace mQV4IMPORT

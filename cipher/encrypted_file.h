// encryptFile, decryptFile: the encrypted file format of the cipher control.
#pragma once
// The encrypted file format of the control: a 32-byte key check block (the key buffer,
// SHA-1 of the pass phrase followed by twelve 0xFF bytes, encrypted with Blowfish-CBC under
// itself) followed by the content encrypted with Blowfish-CBC, the chain starting again from
// the starting vector. Files are rewritten in place through a temporary file beside them.
#include <functional>
#include <string>
#include <string_view>

#include "cipher/primitive_bases.h"

namespace cipher {

// Answers of the two operations; anything else is raised as HabError.
inline constexpr char kSuccess[] = "success";
inline constexpr char kUnableToOpen[] = "Unable to open file.";
inline constexpr char kUnableToRead[] = "Unable to read file";
inline constexpr char kBadKey[] = "Bad Key";

// The 32-byte key check block of a pass phrase under `cipher`, left ready to chain the body
// from its starting vector.
void prepareCipher(TDCP_blockcipher& cipher, std::string_view passPhrase, uint8_t checkBlock[32]);

// `fileName` and `passPhrase` are single-byte Windows-1252 texts. `complete` runs once the
// new content is written and before it replaces the file.
std::string encryptFile(TDCP_blockcipher& cipher, std::string_view fileName,
                        std::string_view passPhrase, const std::function<void()>& complete);
std::string decryptFile(TDCP_blockcipher& cipher, std::string_view fileName,
                        std::string_view passPhrase, const std::function<void()>& complete);

}  // namespace cipher

// SHA-256 of a byte buffer, as lowercase hexadecimal (for the parameter file's manifest).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xq {
std::string sha256Hex(const std::vector<uint8_t>& data);
}

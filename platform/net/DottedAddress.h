#pragma once
// An IPv4 address as the operator types it: four decimal fields of 0 to 255 joined by dots,
// leading zeros allowed and read as decimal ("010" is ten, never octal).

#include <cstdint>
#include <string_view>

// ip in host byte order; false for anything that is not such an address.
bool ParseDottedDecimal(std::string_view text, std::uint32_t& ip);

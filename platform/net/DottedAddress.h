#pragma once
// An IPv4 address as the operator types it: four decimal fields of 0 to 255 joined by dots,
// leading zeros allowed and read as decimal ("010" is ten, never octal).

#include <cstdint>
#include <string_view>

// ip in host byte order; false for anything that is not such an address.
bool ParseDottedDecimal(std::string_view text, std::uint32_t& ip);

// True when both texts are addresses and name the same one, however their fields are padded
// ("192.000.002.010" is 192.0.2.10).
bool SameDottedAddress(std::string_view a, std::string_view b);

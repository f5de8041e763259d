#pragma once
// A set of the values of a small enumeration, kept as bits (bit = 1 shifted left by the
// value's ordinal), with the few operations the components' set properties need.

#include <cstdint>
#include <initializer_list>

template <typename E>
class EnumSet {
public:
    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<E> items) {
        for (E e : items) bits_ |= Bit(e);
    }

    static constexpr std::uint32_t Bit(E e) { return std::uint32_t(1) << static_cast<unsigned>(e); }
    static constexpr EnumSet FromBits(std::uint32_t bits) {
        EnumSet s;
        s.bits_ = bits;
        return s;
    }

    constexpr std::uint32_t Bits() const { return bits_; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
    constexpr EnumSet& Include(E e) {
        bits_ |= Bit(e);
        return *this;
    }
    constexpr EnumSet& Exclude(E e) {
        bits_ &= ~Bit(e);
        return *this;
    }

    friend constexpr EnumSet operator+(EnumSet a, EnumSet b) { return FromBits(a.bits_ | b.bits_); }
    friend constexpr EnumSet operator*(EnumSet a, EnumSet b) { return FromBits(a.bits_ & b.bits_); }
    friend constexpr EnumSet operator-(EnumSet a, EnumSet b) { return FromBits(a.bits_ & ~b.bits_); }
    friend constexpr bool operator==(EnumSet a, EnumSet b) { return a.bits_ == b.bits_; }
    friend constexpr bool operator!=(EnumSet a, EnumSet b) { return a.bits_ != b.bits_; }

private:
    std::uint32_t bits_ = 0;
};

#pragma once
// The fuzzer's bytes as a stream of choices. Once the bytes run out every choice is 0, which
// each reader takes as the well-formed, unhurried behaviour: an exhausted input lets the
// install run to its normal end.

#include <cstddef>
#include <cstdint>

namespace fuzzinstall {

class ByteSource {
public:
    ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // 0 .. n-1.
    unsigned Pick(unsigned n) { return n == 0 ? 0 : Byte() % n; }
    bool Exhausted() const { return pos_ >= size_; }
    std::size_t Used() const { return pos_; }
    std::size_t Size() const { return size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace fuzzinstall

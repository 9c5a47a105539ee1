// Bounds-checked reads of little- and big-endian integers from a file's bytes. A read
// outside the bytes throws MalformedObject, which the reader's entry functions turn
// into a problem text: nothing is ever read past the end.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace object_file {

class MalformedObject : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void malformed(const std::string &reason) {
    throw MalformedObject(reason);
}

class ByteView {
  public:
    ByteView(std::string_view data, bool bigEndian) : data_(data), bigEndian_(bigEndian) {}

    std::uint64_t size() const { return data_.size(); }
    bool bigEndian() const { return bigEndian_; }
    // Whether [offset, offset + length) lies inside, without overflowing.
    bool contains(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size() && length <= size() - offset;
    }

    std::uint8_t u8(std::uint64_t offset) const {
        require(offset, 1);
        return static_cast<std::uint8_t>(data_[offset]);
    }
    std::uint16_t u16(std::uint64_t offset) const {
        return static_cast<std::uint16_t>(read(offset, 2));
    }
    std::uint32_t u32(std::uint64_t offset) const {
        return static_cast<std::uint32_t>(read(offset, 4));
    }
    std::uint64_t u64(std::uint64_t offset) const { return read(offset, 8); }

    // The bytes [offset, offset + length), as a view of the same byte order.
    ByteView sub(std::uint64_t offset, std::uint64_t length, const char *what) const {
        if (!contains(offset, length))
            malformed("the file is too short for " + std::string(what));
        return ByteView(data_.substr(offset, length), bigEndian_);
    }
    ByteView withByteOrder(bool bigEndian) const { return ByteView(data_, bigEndian); }

    // The NUL-terminated text at `offset`; a text without its NUL is malformed.
    std::string_view text(std::uint64_t offset, const char *what) const {
        if (offset >= size())
            malformed("the file is too short for " + std::string(what));
        const std::size_t end = data_.find('\0', offset);
        if (end == std::string_view::npos)
            malformed(std::string(what) + " has no end");
        return data_.substr(offset, end - offset);
    }

    // Whether the NUL-terminated text at `offset` is `wanted`. Only the bytes of
    // `wanted` and the one after them are looked at, so a search through many names
    // that all run on into one long text costs no more than the names it compares.
    bool textIs(std::uint64_t offset, std::string_view wanted, const char *what) const {
        if (offset >= size())
            malformed("the file is too short for " + std::string(what));
        return contains(offset, wanted.size() + 1) &&
               data_.substr(offset, wanted.size()) == wanted &&
               data_[offset + wanted.size()] == '\0';
    }

    // An unsigned LEB128 number at `offset`, which is moved past it.
    std::uint64_t uleb128(std::uint64_t &offset) const {
        std::uint64_t value = 0;
        for (unsigned shift = 0;; shift += 7) {
            const std::uint8_t byte = u8(offset++);
            const std::uint64_t bits = byte & 0x7fu;
            if (shift >= 64 || (shift > 0 && (bits >> (64 - shift)) != 0))
                malformed("a number in the export trie is too large");
            value |= bits << shift;
            if ((byte & 0x80u) == 0)
                return value;
        }
    }

  private:
    void require(std::uint64_t offset, std::uint64_t length) const {
        if (!contains(offset, length))
            malformed("the file ends too early");
    }
    std::uint64_t read(std::uint64_t offset, unsigned length) const {
        require(offset, length);
        std::uint64_t value = 0;
        for (unsigned i = 0; i < length; ++i) {
            const unsigned index = bigEndian_ ? i : length - 1 - i;
            value = (value << 8) | static_cast<std::uint8_t>(data_[offset + index]);
        }
        return value;
    }

    std::string_view data_;
    bool bigEndian_;
};

} // namespace object_file

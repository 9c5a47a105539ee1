#include "formats/class_data_archive.hpp"

namespace formats {

namespace {

// The magic numbers' little-endian bytes, as the files hold them.
constexpr std::string_view kStaticMagic = "\xa2\xab\x0b\xf0";
constexpr std::string_view kDynamicMagic = "\xa8\xab\x0b\xf0";

} // namespace

ClassDataArchiveKind classDataArchiveKind(std::string_view head) {
    if (head.starts_with(kStaticMagic))
        return ClassDataArchiveKind::Static;
    if (head.starts_with(kDynamicMagic))
        return ClassDataArchiveKind::Dynamic;
    return ClassDataArchiveKind::Other;
}

} // namespace formats

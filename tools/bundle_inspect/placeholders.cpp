#include "tools/bundle_inspect/placeholders.hpp"

#include "core/text.hpp"

namespace inspect {

std::size_t countIntegerPlaceholders(const std::string &format) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            i += 2;
        } else if (std::size_t length =
                       format[i] == '%' ? core::parseIntegerConversion(format, i).length : 0) {
            ++count;
            i += length;
        } else {
            ++i;
        }
    }
    return count;
}

} // namespace inspect

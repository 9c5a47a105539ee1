#include "formats/cache_inputs_list.hpp"

#include <sstream>
#include <utility>

namespace formats {

std::vector<CacheInput> parseCacheInputsList(std::string_view text) {
    std::vector<CacheInput> inputs;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        CacheInput input;
        if (fields >> input.fingerprint >> input.size &&
            std::getline(fields >> std::ws, input.path))
            inputs.push_back(std::move(input));
    }
    return inputs;
}

std::string writeCacheInputsList(const std::vector<CacheInput> &inputs) {
    std::ostringstream text;
    for (const CacheInput &input : inputs)
        text << input.fingerprint << ' ' << input.size << ' ' << input.path << '\n';
    return text.str();
}

} // namespace formats

// The new bundle is made in a hidden folder beside its final place and moved there in
// one rename once it is complete, so that no half-made bundle is ever seen under its
// name. A folder that is not moved into place is removed with all it holds.
#pragma once

#include <filesystem>

namespace bundle_make {

class StagingFolder {
  public:
    // Makes <parent of output>/.<output name>.bundle-make-XXXXXX.
    explicit StagingFolder(const std::filesystem::path &output);
    ~StagingFolder();
    StagingFolder(const StagingFolder &) = delete;
    StagingFolder &operator=(const StagingFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }

    // Renames the folder to `output`. With `replace`, an existing bundle there is
    // exchanged with the new one in one step and then removed; without it, anything at
    // `output` (even one that appeared meanwhile) makes the move fail.
    void moveInto(const std::filesystem::path &output, bool replace);

  private:
    std::filesystem::path path_;
    bool moved_ = false;
};

} // namespace bundle_make

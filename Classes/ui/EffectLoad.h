#pragma once
// The pictures a battle's timed effects will show, collected before the battle so that the
// loading screen can put them into the texture cache one by one.
#include <string>
#include <vector>

class EffectLoad {
public:
    // Appends the full paths of every picture the overlay effect's sub-effects open, by the
    // effect player's naming rules; an unknown overlay adds nothing.
    void AddEffectPhoto(int overlayId);
    void AddPhoto(const char* path) { vecPhotoPath.emplace_back(path ? path : ""); }
    int GetFileCount() const { return int(vecPhotoPath.size()); }
    // Empty outside 0..count-1, which the reader takes as the end of work.
    std::string GetFilePath(int index) const;

    std::vector<std::string> vecPhotoPath;  // in the order added, duplicates included
};

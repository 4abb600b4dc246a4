#pragma once
// What an entry of the manifest draws or sounds like: a kind name and its arguments, as written
// in the manifest's "kind=NAME,ARG,..." field. Drawers and synthesisers read their arguments here.
#include <string>
#include <vector>

namespace artgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

struct Kind {
    std::string name;               // empty: the plain panel
    std::vector<std::string> args;  // words and numbers, in the manifest's order

    bool has(const std::string& word) const {
        for (const std::string& a : args)
            if (a == word) return true;
        return false;
    }
    // The first argument that is a whole number (a frame index, a sound id), or `otherwise`.
    int number(int otherwise = -1) const {
        for (const std::string& a : args)
            if (!a.empty() && a.size() < 9 && a.find_first_not_of("0123456789") == std::string::npos)
                return std::stoi(a);
        return otherwise;
    }
    // The facing word among the arguments: left, right, up or down ("" when none).
    std::string facing() const {
        for (const char* f : {"left", "right", "up", "down"})
            if (has(f)) return f;
        return {};
    }
    // The first argument, or `otherwise` (a glyph's name).
    std::string first(const std::string& otherwise = {}) const { return args.empty() ? otherwise : args[0]; }
    // The first argument that is neither a number nor a facing, or `otherwise`.
    std::string word(const std::string& otherwise = {}) const {
        for (const std::string& a : args) {
            if (a.find_first_not_of("0123456789") == std::string::npos) continue;
            if (a == "left" || a == "right" || a == "up" || a == "down") continue;
            return a;
        }
        return otherwise;
    }
};

// "NAME,ARG,..." -> Kind; false when the name is empty or an argument is empty.
bool parseKind(const std::string& text, Kind& out);

}  // namespace artgen

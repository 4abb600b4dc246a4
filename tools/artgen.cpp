// artgen MANIFEST ROOT: writes the placeholder pictures, atlases and silent sounds listed in the
// manifest into the packaged root. The manifest's header describes its format. An entry whose
// line is unchanged since the last run (and whose files are still there) is skipped; files of
// entries that left the manifest are removed, so a picture not listed does not exist.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Read back by readState as pairs of lines, a path and then the manifest line that made it. main
// writes it last, so a run that stops early leaves the older record in place.
constexpr const char* kState = ".artgen-state";

// w and h describe the upright picture even when rotated is set. The region a turned frame takes
// in the atlas has them swapped: a 30 by 10 frame covers 10 across and 30 down.
struct Frame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    bool rotated = false;
};

// One manifest line after parsing. The line text is kept because main compares it with the
// recorded one to decide whether the entry must be made again.
struct Entry {
    int lineNo = 0;
    std::string line, path;
    bool sound = false;
    double seconds = 0.1;
    int w = 0, h = 0;
    SDL_Color colour{0, 0, 0, 255};
    std::string label;
    std::vector<Frame> frames;
    bool atlas() const { return path.size() > 6 && path.compare(path.size() - 6, 6, ".plist") == 0; }
    // Meaningful only when atlas() holds, because it cuts six characters off the path without
    // looking at them: ui/hud.plist gives ui/hud.png.
    std::string atlasPicture() const { return path.substr(0, path.size() - 6) + ".png"; }
    std::vector<std::string> outputs() const {
        if (atlas()) return {path, atlasPicture()};
        return {path};
    }
};

// Thrown for a bad manifest line and for a failed write. main puts the manifest name and line
// number in front of the first kind, and counts it instead of stopping there.
struct Error {
    std::string what;
};

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Outputs stay inside the packaged root.
bool safeRelative(const std::string& p) {
    if (p.empty() || p.front() == '/') return false;
    // Compares whole path components, so a name such as a..b passes while a/../b is refused.
    for (const auto& part : fs::path(p))
        if (part == "..") return false;
    return true;
}

// Appends to out without clearing it, which lets parseEntry collect width and height with two
// calls. Items must be plain digits, so a minus sign fails, and the six-digit limit keeps
// std::stoi and later sums such as x + w within int.
bool parseInts(const std::string& s, char sep, std::vector<int>& out) {
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, sep)) {
        if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos || item.size() > 6) return false;
        out.push_back(std::stoi(item));
    }
    return true;
}

// Splits on spaces; "double quoted" runs stay one token (quotes kept so labels are recognised).
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        size_t start = i;
        // A quote counts only where a token starts. The token ends right after the closing quote,
        // even if no space follows.
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) throw Error{"unclosed quote"};
            i = close + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        }
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Turns one trimmed line into an Entry or throws Error with the reason. The second token decides
// the branch: the word sound ends parsing early, anything else must be a size followed by a
// colour, then an optional label and, for an atlas, its frames.
Entry parseEntry(const std::string& line, int lineNo) {
    Entry e;
    e.lineNo = lineNo;
    e.line = line;
    std::vector<std::string> t = tokens(line);
    if (t.size() < 2) throw Error{"expected: path size colour ... or: path sound [seconds]"};
    e.path = t[0];
    if (!safeRelative(e.path)) throw Error{"path must be relative to the packaged root: " + e.path};
    if (t[1] == "sound") {
        e.sound = true;
        if (t.size() > 3) throw Error{"a sound takes at most a length in seconds"};
        if (t.size() == 3) {
            try {
                e.seconds = std::stod(t[2]);
            } catch (...) {
                throw Error{"bad length: " + t[2]};
            }
            // Written as a negated range so that a NaN, which std::stod can return, is refused as
            // well.
            if (!(e.seconds > 0 && e.seconds <= 10)) throw Error{"length must be in (0, 10] seconds"};
        }
        return e;
    }
    if (!endsWith(e.path, ".png") && !e.atlas()) throw Error{"a picture ends in .png, an atlas in .plist"};
    std::vector<int> size;
    size_t x = t[1].find('x');
    if (x == std::string::npos || !parseInts(t[1].substr(0, x), ',', size) ||
        !parseInts(t[1].substr(x + 1), ',', size) || size.size() != 2 || size[0] <= 0 || size[1] <= 0 ||
        size[0] > 4096 || size[1] > 4096)
        throw Error{"bad size (WxH, 1..4096): " + t[1]};
    e.w = size[0];
    e.h = size[1];
    if (t.size() < 3 || t[2].size() != 7 || t[2][0] != '#' ||
        t[2].find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        throw Error{"bad colour (#RRGGBB)"};
    unsigned long rgb = std::stoul(t[2].substr(1), nullptr, 16);
    // The Uint8 casts keep the low eight bits of each shift. For #ff8000 the shifts give 0xff,
    // 0xff80 and 0xff8000, which become 255, 128 and 0.
    e.colour = SDL_Color{Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255};
    for (size_t i = 3; i < t.size(); ++i) {
        if (t[i].front() == '"') {
            if (!e.label.empty()) throw Error{"more than one label"};
            e.label = t[i].substr(1, t[i].size() - 2);
            continue;
        }
        // The last colon separates the name from the numbers, so a frame name may itself contain
        // colons.
        size_t colon = t[i].rfind(':');
        if (!e.atlas() || colon == std::string::npos || colon == 0) throw Error{"unexpected field: " + t[i]};
        Frame f;
        f.name = t[i].substr(0, colon);
        std::string nums = t[i].substr(colon + 1);
        // The turn marker is cut off before the numbers are read: 4,8,30,10,r becomes 4,8,30,10
        // with rotated set.
        if (endsWith(nums, ",r")) {
            f.rotated = true;
            nums.resize(nums.size() - 2);
        }
        std::vector<int> v;
        if (!parseInts(nums, ',', v) || v.size() != 4 || v[2] <= 0 || v[3] <= 0)
            throw Error{"bad frame (name:x,y,w,h[,r]): " + t[i]};
        f.x = v[0];
        f.y = v[1];
        f.w = v[2];
        f.h = v[3];
        // The bounds check uses the stored region, so the sides swap for a turned frame. A 30 by
        // 10 frame at x 90 fits a 100 wide atlas when turned (90 + 10) but not upright (90 + 30).
        int rw = f.rotated ? f.h : f.w, rh = f.rotated ? f.w : f.h;
        if (f.x + rw > e.w || f.y + rh > e.h) throw Error{"frame outside the atlas: " + t[i]};
        e.frames.push_back(f);
    }
    if (e.atlas() && e.frames.empty()) throw Error{"an atlas needs at least one frame"};
    return e;
}

// ---- writing ----

void writeAtomically(const fs::path& target, const std::string& bytes) {
    fs::path tmp = target.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) throw Error{"cannot write " + tmp.string()};
    }
    fs::rename(tmp, target);
}

// Returns a new surface the caller must free, or null when it cannot be created. Both surfaces are
// walked as 32-bit pixels, so the input must have that depth; panel converts the rendered text
// first for this reason.
SDL_Surface* turnClockwise(SDL_Surface* s) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, s->h, s->w, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // Source pixel (x, y) lands in column h - 1 - y of row x. In a picture 3 wide and 2
            // high, the top left pixel moves to the top right of a 2 by 3 result. The pitch is in
            // bytes, hence the division by four.
            auto* src = static_cast<Uint32*>(s->pixels) + y * (s->pitch / 4) + x;
            auto* dst = static_cast<Uint32*>(out->pixels) + x * (out->pitch / 4) + (s->h - 1 - y);
            *dst = *src;
        }
    return out;
}

// Holds the label font for the whole run. If the font cannot be opened, font_ stays null and panel
// draws the rectangles without text, so a missing font does not fail the run.
class Painter {
public:
    Painter() {
        if (TTF_Init() == 0) font_ = TTF_OpenFont(kFont, 14);
        if (!font_) std::cerr << "artgen: no font at " << kFont << ", pictures get no labels\n";
    }
    ~Painter() {
        if (font_) TTF_CloseFont(font_);
        TTF_Quit();
    }

    // A solid rectangle with a darker one-pixel border and the text centred (turned with the
    // frame when it is stored turned).
    void panel(SDL_Surface* dst, const SDL_Rect& r, SDL_Color c, const std::string& text, bool turned) {
        SDL_FillRect(dst, &r, SDL_MapRGBA(dst->format, c.r / 2, c.g / 2, c.b / 2, 255));
        SDL_Rect inner{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
        // A panel one or two pixels across has no inside, and then the border colour fills all of
        // it.
        if (inner.w > 0 && inner.h > 0) SDL_FillRect(dst, &inner, SDL_MapRGBA(dst->format, c.r, c.g, c.b, 255));
        if (!font_ || text.empty()) return;
        // The weights add up to 1000, so the limit is a brightness of 128 out of 255. Pure red
        // gives 255 * 299 = 76245 and gets white text.
        bool dark = c.r * 299 + c.g * 587 + c.b * 114 < 128000;
        SDL_Color ink = dark ? SDL_Color{255, 255, 255, 255} : SDL_Color{0, 0, 0, 255};
        SDL_Surface* raw = TTF_RenderUTF8_Blended(font_, text.c_str(), ink);
        if (!raw) return;
        SDL_Surface* glyphs = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        if (glyphs && turned) {
            SDL_Surface* t = turnClockwise(glyphs);
            SDL_FreeSurface(glyphs);
            glyphs = t;
        }
        if (!glyphs) return;
        SDL_Rect at{r.x + (r.w - glyphs->w) / 2, r.y + (r.h - glyphs->h) / 2, glyphs->w, glyphs->h};
        // Text larger than the panel gets a negative offset from the centring; the clip keeps it
        // from running into neighbouring atlas frames. It is lifted again after the blit because
        // the surface is shared by later panels.
        SDL_SetClipRect(dst, &r);
        SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(glyphs, nullptr, dst, &at);
        SDL_SetClipRect(dst, nullptr);
        SDL_FreeSurface(glyphs);
    }

private:
    TTF_Font* font_ = nullptr;
};

void savePng(SDL_Surface* s, const fs::path& target) {
    fs::path tmp = target.string() + ".tmp";
    if (IMG_SavePNG(s, tmp.c_str()) != 0) throw Error{"cannot write " + tmp.string() + ": " + IMG_GetError()};
    fs::rename(tmp, target);
}

// Moves a channel 3, 4 or 5 eighths of the way to white, by the frame's index modulo three, so
// neighbouring frames differ. A channel of 0 becomes 95, 127 and 159, then 95 again.
SDL_Color lighter(SDL_Color c, int i) {
    auto up = [&](Uint8 v) { return Uint8(v + (255 - v) * (3 + (i % 3)) / 8); };
    return SDL_Color{up(c.r), up(c.g), up(c.b), 255};
}

// Quotes are left alone because the results are placed only between tags, not inside attributes.
std::string xmlText(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// Frame sizes are written upright even for turned frames, with the rotated key telling the reader
// to swap them. Offset zero and a source size equal to the frame say that nothing was trimmed.
std::string plistFor(const Entry& e) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    for (const Frame& f : e.frames) {
        o << "    <key>" << xmlText(f.name) << "</key>\n    <dict>\n"
          << "      <key>frame</key><string>{{" << f.x << "," << f.y << "},{" << f.w << "," << f.h << "}}</string>\n"
          << "      <key>offset</key><string>{0,0}</string>\n"
          << "      <key>rotated</key>" << (f.rotated ? "<true/>" : "<false/>") << "\n"
          << "      <key>sourceColorRect</key><string>{{0,0},{" << f.w << "," << f.h << "}}</string>\n"
          << "      <key>sourceSize</key><string>{" << f.w << "," << f.h << "}</string>\n    </dict>\n";
    }
    o << "  </dict>\n  <key>metadata</key>\n  <dict>\n    <key>format</key><integer>2</integer>\n"
      << "    <key>size</key><string>{" << e.w << "," << e.h << "}</string>\n"
      << "    <key>textureFileName</key><string>" << xmlText(fs::path(e.atlasPicture()).filename().string())
      << "</string>\n"
      << "  </dict>\n</dict>\n</plist>\n";
    return o.str();
}

// Builds a whole 16-bit mono file in memory. Half a second gives 11025 samples and 22050 data
// bytes. The numbers are pushed lowest byte first by shifting, so the result does not depend on
// the host's byte order.
std::string silentWav(double seconds) {
    const uint32_t rate = 22050, samples = uint32_t(seconds * rate), bytes = samples * 2;
    std::string w;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](uint16_t v) { w.push_back(char(v & 0xff)); w.push_back(char(v >> 8)); };
    w += "RIFF";
    // The RIFF size leaves out its own eight-byte header: 4 for WAVE, 24 for the format chunk and
    // 8 for the data header make 36, plus the samples.
    u32(36 + bytes);
    w += "WAVEfmt ";
    u32(16);
    u16(1);         // PCM
    u16(1);         // mono
    u32(rate);
    u32(rate * 2);  // bytes per second
    u16(2);         // block align
    u16(16);        // bits
    w += "data";
    u32(bytes);
    w.append(bytes, '\0');
    return w;
}

// Makes every output of one entry, creating its directories first. Throws Error or a filesystem
// error on failure, which main treats as the end of the run.
void generate(const Entry& e, const fs::path& root, Painter& painter) {
    fs::path target = root / e.path;
    fs::create_directories(target.parent_path());
    if (e.sound) {
        writeAtomically(target, silentWav(e.seconds));
        return;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, e.w, e.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) throw Error{std::string("no surface: ") + SDL_GetError()};
    // The whole picture gets a panel first, which in an atlas is the backdrop behind the frames.
    // An atlas label is not drawn, since each frame carries its own name.
    painter.panel(s, SDL_Rect{0, 0, e.w, e.h}, e.colour, e.atlas() ? "" : e.label, false);
    for (size_t i = 0; i < e.frames.size(); ++i) {
        const Frame& f = e.frames[i];
        SDL_Rect r{f.x, f.y, f.rotated ? f.h : f.w, f.rotated ? f.w : f.h};
        painter.panel(s, r, lighter(e.colour, int(i)), f.name, f.rotated);
    }
    // savePng reports failure by throwing, so the surface is freed on that path before the error
    // travels on.
    try {
        savePng(s, e.atlas() ? root / e.atlasPicture() : target);
    } catch (...) {
        SDL_FreeSurface(s);
        throw;
    }
    SDL_FreeSurface(s);
    // The description follows the picture it refers to, so a failed picture leaves no new .plist
    // behind.
    if (e.atlas()) writeAtomically(target, plistFor(e));
}

// A missing file gives an empty map, and then every entry is made. A last path without its line is
// ignored.
std::map<std::string, std::string> readState(const fs::path& file) {
    std::map<std::string, std::string> state;  // path -> manifest line that made it
    std::ifstream in(file);
    std::string path, line;
    while (std::getline(in, path) && std::getline(in, line)) state[path] = line;
    return state;
}

}  // namespace

// Parses the whole manifest before touching the root, makes the entries that changed, removes the
// files of those that left, and writes the state last. Returns 2 for wrong usage, 1 for any
// reported failure and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: artgen MANIFEST PACKAGED_ROOT\n";
        return 2;
    }
    const fs::path manifest = argv[1], root = argv[2];
    std::ifstream in(manifest);
    if (!in) {
        std::cerr << "artgen: cannot read " << manifest << "\n";
        return 1;
    }
    std::vector<Entry> entries;
    std::set<std::string> outputs;
    std::string line;
    int lineNo = 0, errors = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Dropping the carriage return means that a change of line endings alone does not make
        // entries look changed.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        try {
            Entry e = parseEntry(line.substr(first), lineNo);
            // Clashes are found by output, not by path: ui/hud.plist also claims ui/hud.png, so a
            // separate entry for that picture is refused.
            for (const std::string& o : e.outputs())
                if (!outputs.insert(o).second) throw Error{"listed twice: " + o};
            entries.push_back(std::move(e));
        } catch (const Error& err) {
            std::cerr << manifest.string() << ":" << lineNo << ": " << err.what << "\n";
            ++errors;
        }
    }
    // All bad lines have been reported by now, and a manifest with even one of them changes
    // nothing on disk.
    if (errors) return 1;

    if (SDL_Init(0) != 0) {
        std::cerr << "artgen: " << SDL_GetError() << "\n";
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    int made = 0, kept = 0;
    try {
        fs::create_directories(root);
        std::map<std::string, std::string> before = readState(root / kState);
        std::map<std::string, std::string> after;
        // Lives inside the try block, so its destructor closes the font before the handlers or the
        // normal end shut SDL down.
        Painter painter;
        for (const Entry& e : entries) {
            bool present = true;
            // An atlas counts as present only when both of its files exist; losing either one
            // makes both again.
            for (const std::string& o : e.outputs()) present = present && fs::exists(root / o);
            auto it = before.find(e.path);
            if (present && it != before.end() && it->second == e.line) {
                ++kept;
            } else {
                generate(e, root, painter);
                ++made;
            }
            after[e.path] = e.line;
        }
        // Entries that left the manifest take their files with them.
        for (const auto& [path, oldLine] : before) {
            // A path read back from the state file is checked again before it is used for
            // deletion, and one that leads out of the root is passed over.
            if (after.count(path) || !safeRelative(path)) continue;
            std::vector<std::string> gone{path};
            if (endsWith(path, ".plist")) gone.push_back(path.substr(0, path.size() - 6) + ".png");
            // A file that another entry now produces is kept. If a.plist left the manifest but
            // a.png is now listed by itself, only a.plist is removed.
            for (const std::string& g : gone)
                if (!outputs.count(g)) fs::remove(root / g);
        }
        std::string state;
        for (const auto& [path, l] : after) state += path + "\n" + l + "\n";
        writeAtomically(root / kState, state);
    } catch (const Error& err) {
        std::cerr << "artgen: " << err.what << "\n";
        IMG_Quit();
        SDL_Quit();
        return 1;
    } catch (const fs::filesystem_error& err) {
        std::cerr << "artgen: " << err.what() << "\n";
        IMG_Quit();
        SDL_Quit();
        return 1;
    }
    IMG_Quit();
    SDL_Quit();
    std::cout << "artgen: " << made << " written, " << kept << " unchanged\n";
    return 0;
}

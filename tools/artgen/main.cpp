// artgen MANIFEST ROOT: draws the pictures and atlases and synthesises the sounds listed in the
// manifest into the packaged root, each by its kind. The manifest's header describes its format.
// An entry whose line is unchanged since the last run (and whose files are still there) is
// skipped; files of entries that left the manifest are removed, so a picture not listed does not
// exist. Entries are made on several threads: each writes only its own files.
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Pictures.h"
#include "Sounds.h"

namespace fs = std::filesystem;

namespace {

using artgen::Kind;
using artgen::Rgb;

// Kept in the packaged root as pairs of lines, a path and then the manifest line that made it. It
// is what lets a run tell unchanged entries and find files to remove.
constexpr const char* kState = ".artgen-state";

// One picture inside an atlas. x and y are where it is stored, but w and h are its upright size: a
// rotated frame covers h by w pixels of the sheet. An empty kind name means the entry's kind is
// used.
struct Frame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    bool rotated = false;
    Kind kind;
};

// One manifest line after parsing. The text in line is kept because main compares it with the
// state to decide whether the entry must be made again, so even a change of spacing between fields
// counts.
struct Entry {
    int lineNo = 0;
    std::string line, path;
    bool sound = false;
    double seconds = 0.1;
    int w = 0, h = 0;
    Rgb colour;
    std::string label;
    Kind kind;
    std::vector<Frame> frames;
    bool atlas() const { return path.size() > 6 && path.compare(path.size() - 6, 6, ".plist") == 0; }
    std::string atlasPicture() const { return path.substr(0, path.size() - 6) + ".png"; }
    // Both files of an atlas are claimed, so main refuses a manifest that lists ui/a.plist and
    // also ui/a.png, and makes the atlas again when either file is gone.
    std::vector<std::string> outputs() const {
        if (atlas()) return {path, atlasPicture()};
        return {path};
    }
};

struct Error {
    std::string what;
};

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Outputs stay inside the packaged root.
bool safeRelative(const std::string& p) {
    // Whole path components are compared, so a..b.png passes and a/../b.png does not. main applies
    // the same test to paths read back from the state before it removes anything.
    if (p.empty() || p.front() == '/') return false;
    for (const auto& part : fs::path(p))
        if (part == "..") return false;
    return true;
}

// Appends to out, so parseEntry can collect width and height with two calls. Only digits pass,
// which rules out signs, and the limit of six digits keeps std::stoi from overflowing. An empty
// string succeeds and adds nothing, so callers must check the count.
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
        // A quote opens a run only at the start of a token. The closing quote ends the token even
        // when no space follows, and there is no escape for a quote inside a label.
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

Kind kindField(const std::string& text, bool sound) {
    Kind k;
    if (!artgen::parseKind(text, k)) throw Error{"bad kind (kind=NAME[,ARG]...): " + text};
    // Sounds and pictures have separate sets of names, so a sound kind on a picture is refused
    // while parsing, before any file is written.
    if (sound ? !artgen::knownSoundKind(k.name) : !artgen::knownKind(k.name)) throw Error{"unknown kind: " + k.name};
    return k;
}

bool isKindField(const std::string& t) { return t.compare(0, 5, "kind=") == 0; }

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
        // The kind of a sound must be the last field. It is taken off first, so that what remains
        // is the path, the word sound and at most a length.
        if (t.size() > 2 && isKindField(t.back())) {
            e.kind = kindField(t.back().substr(5), true);
            t.pop_back();
        }
        if (t.size() > 3) throw Error{"a sound takes at most a length in seconds and a kind"};
        if (t.size() == 3) {
            try {
                e.seconds = std::stod(t[2]);
            } catch (...) {
                throw Error{"bad length: " + t[2]};
            }
            // Written as a negated range because std::stod accepts "nan": both comparisons are
            // then false and the length is refused.
            if (!(e.seconds > 0 && e.seconds <= 10)) throw Error{"length must be in (0, 10] seconds"};
        }
        return e;
    }
    if (!endsWith(e.path, ".png") && !e.atlas()) throw Error{"a picture ends in .png, an atlas in .plist"};
    std::vector<int> size;
    size_t x = t[1].find('x');
    // The count catches what parseInts lets through: "64x" yields one number and "1,2x3" yields
    // three. Both are refused before size[0] and size[1] are read.
    if (x == std::string::npos || !parseInts(t[1].substr(0, x), ',', size) ||
        !parseInts(t[1].substr(x + 1), ',', size) || size.size() != 2 || size[0] <= 0 || size[1] <= 0 ||
        size[0] > 4096 || size[1] > 4096)
        throw Error{"bad size (WxH, 1..4096): " + t[1]};
    e.w = size[0];
    e.h = size[1];
    if (t.size() < 3 || t[2].size() != 7 || t[2][0] != '#' ||
        t[2].find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        throw Error{"bad colour (#RRGGBB)"};
    // The check above leaves exactly six hex digits, so std::stoul cannot throw. For #ff8000 the
    // parts are 255, 128 and 0, stored as 1, about 0.502 and 0.
    unsigned long rgb = std::stoul(t[2].substr(1), nullptr, 16);
    e.colour = Rgb{double((rgb >> 16) & 0xff) / 255, double((rgb >> 8) & 0xff) / 255, double(rgb & 0xff) / 255};
    for (size_t i = 3; i < t.size(); ++i) {
        if (isKindField(t[i])) {
            if (!e.kind.name.empty()) throw Error{"more than one kind"};
            e.kind = kindField(t[i].substr(5), false);
            continue;
        }
        if (t[i].front() == '"') {
            if (!e.label.empty()) throw Error{"more than one label"};
            // A token that starts with a quote also ends with one, so its size is at least 2 and
            // the subtraction cannot wrap.
            e.label = t[i].substr(1, t[i].size() - 2);
            continue;
        }
        // The last colon separates the name from the numbers, so a frame name may contain colons:
        // hero:run:0,0,32,48 is the frame hero:run.
        size_t colon = t[i].rfind(':');
        if (!e.atlas() || colon == std::string::npos || colon == 0) throw Error{"unexpected field: " + t[i]};
        Frame f;
        f.name = t[i].substr(0, colon);
        std::string nums = t[i].substr(colon + 1);
        // The field is peeled from its end: first =KIND, then ,r, and the four numbers remain.
        // Looking for ,r before the kind is cut off would miss it.
        size_t eq = nums.find('=');
        if (eq != std::string::npos) {
            f.kind = kindField(nums.substr(eq + 1), false);
            nums.resize(eq);
        }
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
        // The bounds test needs the area covered on the sheet. A 32 by 48 frame stored turned
        // takes 48 by 32, so in a sheet 40 wide it fails even at x = 0.
        int rw = f.rotated ? f.h : f.w, rh = f.rotated ? f.w : f.h;
        if (f.x + rw > e.w || f.y + rh > e.h) throw Error{"frame outside the atlas: " + t[i]};
        e.frames.push_back(f);
    }
    if (e.atlas() && e.frames.empty()) throw Error{"an atlas needs at least one frame"};
    return e;
}

// ---- writing ----

void writeAtomically(const fs::path& target, const std::string& bytes) {
    // The temporary file lies beside the target, so the rename stays within one directory and
    // replaces the old file in one step. The inner block closes the stream first, which flushes
    // its buffer before the rename.
    fs::path tmp = target.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) throw Error{"cannot write " + tmp.string()};
    }
    fs::rename(tmp, target);
}

// Draws one region of the surface: a picture or a frame, turned when the frame is stored turned.
void drawRegion(cairo_t* cr, double x, double y, double w, double h, bool turned, const Rgb& colour,
                const Kind& kind, const std::string& label) {
    // Save and restore confine the clip and the transform to this region. Without them the next
    // frame would be placed relative to this one and cut to its area.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, turned ? h : w, turned ? w : h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    if (turned) {  // stored 90 degrees clockwise: the frame's top-left lands at the region's top-right
        // Together with the rotation this sends the frame's point (a, b) to (x + h - b, y + a).
        // For a 32 by 48 frame at 0,0 the top-left goes to (48, 0) and the bottom-left to (0, 0).
        // The canvas still gets the upright w and h, so drawing code need not know about the turn.
        cairo_translate(cr, h, 0);
        cairo_rotate(cr, M_PI / 2);
    }
    artgen::Canvas canvas{cr, w, h, colour, kind, label};
    artgen::drawPicture(canvas);
    cairo_restore(cr);
}

// Does not release the surface, which stays with the caller whether this returns or throws.
void savePng(cairo_surface_t* s, const fs::path& target) {
    fs::path tmp = target.string() + ".tmp";
    if (cairo_surface_write_to_png(s, tmp.c_str()) != CAIRO_STATUS_SUCCESS) throw Error{"cannot write " + tmp.string()};
    fs::rename(tmp, target);
}

// Escapes text that goes between tags. Quotes are left alone, so the result is not meant for
// attribute values.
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

// Frames are written with their upright size even when rotated: a turned 32 by 48 frame at 10,20
// becomes {{10,20},{32,48}} with rotated set. The offset is zero and the source size equals the
// frame size, since frames are not trimmed.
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

void generate(const Entry& e, const fs::path& root) {
    fs::path target = root / e.path;
    fs::create_directories(target.parent_path());
    if (e.sound) {
        writeAtomically(target, artgen::synthesise(e.kind, e.seconds));
        return;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, e.w, e.h);
    cairo_t* cr = cairo_create(s);
    if (e.atlas()) {
        // The sheet between frames stays clear; each frame is drawn by its own kind.
        for (const Frame& f : e.frames) {
            // A frame without a kind of its own takes the entry's. Frames share the entry's colour
            // and get no label.
            drawRegion(cr, f.x, f.y, f.w, f.h, f.rotated, e.colour, f.kind.name.empty() ? e.kind : f.kind, "");
        }
    } else {
        drawRegion(cr, 0, 0, e.w, e.h, false, e.colour, e.kind, e.label);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    // The surface must be destroyed on failure too, because generateAll catches the error and the
    // worker goes on with further entries.
    try {
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) throw Error{"cannot draw " + e.path};
        savePng(s, e.atlas() ? root / e.atlasPicture() : target);
    } catch (...) {
        cairo_surface_destroy(s);
        throw;
    }
    cairo_surface_destroy(s);
    // The list is written after its picture, so a failed picture does not leave behind a new list
    // that refers to it.
    if (e.atlas()) writeAtomically(target, plistFor(e));
}

// Makes the entries on a few threads; the first failure is reported after all have stopped.
void generateAll(const std::vector<const Entry*>& todo, const fs::path& root) {
    std::atomic<size_t> next{0};
    std::mutex failed;
    std::string failure;
    auto work = [&] {
        // The counter hands each index to one worker, so no entry is made twice. A failed entry
        // does not stop the loop. Errors are caught inside it because an exception that leaves a
        // thread's function ends the program.
        for (size_t i = next++; i < todo.size(); i = next++) {
            try {
                generate(*todo[i], root);
            } catch (const Error& err) {
                std::lock_guard<std::mutex> lock(failed);
                if (failure.empty()) failure = err.what;
            } catch (const fs::filesystem_error& err) {
                std::lock_guard<std::mutex> lock(failed);
                if (failure.empty()) failure = err.what();
            }
        }
    };
    // hardware_concurrency may return 0, hence the lower bound. The calling thread works too, so
    // the loop starts at 1: with 3 entries and 8 cores, two threads are started.
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < n && i < todo.size(); ++i) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    // After the joins no worker is running, so failure can be read without the lock.
    if (!failure.empty()) throw Error{failure};
}

// The state's entry for the generator itself (not a path: it starts with a space).
constexpr const char* kBuildKey = " generator";

// This executable's size and time of writing: they change whenever it is rebuilt.
std::string generatorBuild() {
    // Relies on the Linux link to the running executable. If it cannot be read the result is
    // empty, which equals the value of a state without a build, so the files then do not count as
    // outdated.
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    auto size = fs::file_size(self, ec);
    auto when = fs::last_write_time(self, ec);
    if (ec) return {};
    return std::to_string(size) + "@" + std::to_string(when.time_since_epoch().count());
}

// A missing file gives an empty map, so everything is made. Paths and manifest lines come from
// std::getline and hold no line break, which is what makes the two-line format work.
std::map<std::string, std::string> readState(const fs::path& file) {
    std::map<std::string, std::string> state;  // path -> manifest line that made it
    std::ifstream in(file);
    std::string path, line;
    while (std::getline(in, path) && std::getline(in, line)) state[path] = line;
    return state;
}

}  // namespace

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
    // Holds the outputs of all accepted entries. It finds duplicates here and later shields files
    // still in use from removal.
    std::set<std::string> outputs;
    std::string line;
    int lineNo = 0, errors = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        try {
            Entry e = parseEntry(line.substr(first), lineNo);
            for (const std::string& o : e.outputs())
                if (!outputs.insert(o).second) throw Error{"listed twice: " + o};
            entries.push_back(std::move(e));
        } catch (const Error& err) {
            std::cerr << manifest.string() << ":" << lineNo << ": " << err.what << "\n";
            ++errors;
        }
    }
    // Bad lines are all reported first, and one of them is enough to stop before the packaged root
    // is touched.
    if (errors) return 1;

    int made = 0, kept = 0;
    try {
        fs::create_directories(root);
        std::map<std::string, std::string> before = readState(root / kState);
        // A rebuilt generator draws anew: the state remembers which build made the files.
        const std::string build = generatorBuild();
        const bool rebuilt = before[kBuildKey] != build;
        std::map<std::string, std::string> after;
        // Points into entries, which must not grow or be reordered from here until generateAll
        // returns.
        std::vector<const Entry*> todo;
        for (const Entry& e : entries) {
            bool present = true;
            for (const std::string& o : e.outputs()) present = present && fs::exists(root / o);
            auto it = before.find(e.path);
            if (!rebuilt && present && it != before.end() && it->second == e.line) {
                ++kept;
            } else {
                todo.push_back(&e);
                ++made;
            }
            // Kept entries are recorded as well, since one missing from the new state would be
            // made again on the next run.
            after[e.path] = e.line;
        }
        after[kBuildKey] = build;
        generateAll(todo, root);
        // Entries that left the manifest take their files with them.
        for (const auto& [path, oldLine] : before) {
            if (after.count(path) || path == kBuildKey || !safeRelative(path)) continue;
            // An atlas that left the manifest also gives up its picture, unless another entry now
            // claims that file: if ui/a.plist is gone but ui/a.png is listed by itself, only the
            // list is removed.
            std::vector<std::string> gone{path};
            if (endsWith(path, ".plist")) gone.push_back(path.substr(0, path.size() - 6) + ".png");
            for (const std::string& g : gone)
                if (!outputs.count(g)) fs::remove(root / g);
        }
        std::string state;
        for (const auto& [path, l] : after) state += path + "\n" + l + "\n";
        // Written last, after drawing and removal have succeeded. A run that fails keeps the old
        // state, so with the same manifest the next run repeats the changed entries and the
        // removals.
        writeAtomically(root / kState, state);
    } catch (const Error& err) {
        std::cerr << "artgen: " << err.what << "\n";
        return 1;
    } catch (const fs::filesystem_error& err) {
        std::cerr << "artgen: " << err.what() << "\n";
        return 1;
    }
    std::cout << "artgen: " << made << " written, " << kept << " unchanged\n";
    return 0;
}

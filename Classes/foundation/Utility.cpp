/*
 * Text, number, address, bit, charset, encoding, date, file, random and byte-buffer helpers for
 * the rest of the program. No function here keeps state between calls: results go into the return
 * value or into storage the caller passes in. Larger helpers build on smaller ones: date parsing
 * takes fields with GetNextSection and Str2Int, WriteToFile opens through OpenPrivateFile, and
 * buffer appends reserve room through growBy. Failure is reported in several ways, such as an
 * empty string, -1, false or null, so check each function before relying on its result. A
 * buffer_data must be set up with buffer_init or buffer_init1 before anything is appended, and
 * released by the matching free function.
 */
#include "foundation/Utility.h"

#include <fcntl.h>
#include <iconv.h>
#include <nettle/md5.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Protocol/Packing.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"

// ---------------------------------------------------------------- text fields

std::string GetNextSection(std::string& rest, char sep) {
    // Consumes the field it returns: "a,b" gives "a" and leaves "b" in rest. Without a separator
    // the whole text is handed over and rest becomes empty, so further calls return "", which
    // looks the same as an empty field.
    size_t p = rest.find(sep);
    if (p == std::string::npos) {
        std::string all;
        all.swap(rest);
        return all;
    }
    std::string head = rest.substr(0, p);
    rest.erase(0, p + 1);
    return head;
}

// Fields count from 1, and n below 1 also gives the first. For "a;b;c" and n = 2 the loop moves
// start to 2, end is found at 3 and the result is "b". def is returned only when there are too few
// fields; a field that exists but is empty comes back empty.
std::string GetSubSection(int n, char sep, const std::string& text, const std::string& def) {
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        size_t p = text.find(sep, start);
        if (p == std::string::npos) return def;
        start = p + 1;
    }
    size_t end = text.find(sep, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Each character of seps separates on its own. Neighbouring separators yield empty parts, so the
// text always adds one part more than it has separators, and empty text adds one empty part. Parts
// are appended to out, which isn't cleared first.
void SplitString(const std::string& text, const std::string& seps, std::vector<std::string>& out) {
    size_t start = 0;
    for (;;) {
        size_t p = text.find_first_of(seps, start);
        if (p == std::string::npos) {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, p - start));
        start = p + 1;
    }
}

// Copies up to the first a or b and returns how far the caller should advance: "ab,c" gives "ab"
// and 3, which steps over the comma, while "ab" gives 2. out needs limit + 1 bytes for the
// terminator. When limit characters have been copied the result is limit + 1, whatever character
// follows.
static int splitUntil(const char* text, char a, char b, char* out, int limit) {
    if (!text) {
        if (out) out[0] = 0;
        return 0;
    }
    int i = 0;
    while (i < limit && text[i] && text[i] != a && text[i] != b) {
        out[i] = text[i];
        ++i;
    }
    out[i] = 0;
    if (i == limit) return limit + 1;
    return text[i] ? i + 1 : i;
}

int str_split(const char* text, char sep, char* out, int limit) {
    return splitUntil(text, sep, sep, out, limit);
}

int str_split1(const char* text, char sep1, char sep2, char* out, int limit) {
    return splitUntil(text, sep1, sep2, out, limit);
}

// b is where the caller found begin. When not strict, a missing begin means from the start of the
// text and a missing end means up to its end; when strict, either one missing gives an empty
// result. In "a[b]c" with "[" and "]", from is 2 and e is 3, so "b" is returned.
static std::string between(const std::string& text, size_t b, const std::string& begin,
                           const std::string& end, bool strict) {
    size_t from = 0;
    if (b == std::string::npos) {
        if (strict) return {};
    } else {
        from = b + begin.size();
    }
    size_t e = text.find(end, from);
    if (e == std::string::npos) return strict ? std::string() : text.substr(from);
    return text.substr(from, e - from);
}

std::string GetSubString(const std::string& text, const std::string& begin, const std::string& end,
                         bool strict) {
    return between(text, text.find(begin), begin, end, strict);
}

std::string GetLastSubString(const std::string& text, const std::string& begin,
                             const std::string& end, bool strict) {
    // Steps forward one character at a time, so overlapping matches count: "aa" in "aaa" ends at
    // 1. The step limit bounds the work; beyond it the match reached so far is used.
    size_t b = text.find(begin);
    for (int i = 0; b != std::string::npos && i < 10000; ++i) {
        size_t n = text.find(begin, b + 1);
        if (n == std::string::npos) break;
        b = n;
    }
    return between(text, b, begin, end, strict);
}

std::string LeftString(const std::string& text, int count) {
    if (count <= 0) return {};
    return text.substr(0, static_cast<size_t>(count));
}

std::string RightString(const std::string& text, int count) {
    if (count <= 0) return {};
    // Must come before the subtraction below, which would wrap around for a count larger than the
    // text.
    if (static_cast<size_t>(count) >= text.size()) return text;
    return text.substr(text.size() - count);
}

// Returns what stands before the n-th separator: "a/b/c" with "/" and 2 gives "a/b". With fewer
// than n separators the text comes back whole.
std::string LeftString(const std::string& text, const std::string& sep, int n) {
    if (n <= 0 || sep.empty()) return {};
    size_t p = 0;
    for (int i = 0; i < n; ++i) {
        p = text.find(sep, i == 0 ? 0 : p + sep.size());
        if (p == std::string::npos) return text;
    }
    return text.substr(0, p);
}

// Strips spaces only; tabs and line ends stay. The string is changed in place and returned for
// chaining.
std::string& TrimString(std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) {
        s.clear();
        return s;
    }
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, b);
    return s;
}

void string_replace(std::string& s, const std::string& from, const std::string& to) {
    // An empty pattern matches at every position, so the loop would not end. Resuming the search
    // behind the inserted text also keeps a replacement that contains the pattern, such as "a" to
    // "aa", from being replaced again.
    if (from.empty()) return;
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
}

// Changes ASCII letters only, whatever the locale. Multi-byte UTF-8 characters survive, since
// their bytes are all 128 or above.
int MakeStringUpper(std::string& s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return 0;
}

int MakeStringLower(std::string& s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return 0;
}

// A backslash counts only when the path has no '/' at all: "a/b\c" splits at 1, not at 3.
static size_t lastSeparator(const std::string& path) {
    size_t p = path.rfind('/');
    return p != std::string::npos ? p : path.rfind('\\');
}

// A bare name without a separator gives an empty result, not the name. The name also ends at its
// first space, so "dir/my file.txt" gives "my".
std::string GetFileNameFromPath(const std::string& path) {
    size_t p = lastSeparator(path);
    if (p == std::string::npos) return {};
    std::string name = path.substr(p + 1);
    return name.substr(0, name.find(' '));
}

std::string GetPathFromFileName(const std::string& path) {
    size_t p = lastSeparator(path);
    return p == std::string::npos ? std::string() : path.substr(0, p);
}

// ---------------------------------------------------------------- numbers

std::string Int2Str(int v) { return std::to_string(v); }
std::string UInt2Str(unsigned v) { return std::to_string(v); }
// Printed as signed: a value with the top bit set comes out negative, and all bits set gives "-1".
std::string Int2Str64(unsigned long long v) { return std::to_string(static_cast<long long>(v)); }

int Str2Int(const std::string& s) {
    // strtoll stops at the first character that doesn't fit, so "12ab" gives 12 and an empty
    // string 0. It saturates on very long input, so the clamp to the int range below holds for
    // those as well.
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

long long Str2Int64(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 10); }

// Accepts only the plain decimal form of an int: no plus sign, blanks or leading zeros. The
// ten-digit limit keeps strtoll well inside its range, and the last check then refuses ten-digit
// values such as "2147483648".
bool IsNumber(const std::string& s) {
    size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    size_t digits = s.size() - i;
    if (digits == 0 || digits > 10) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    if (s[i] == '0' && (digits > 1 || i == 1)) return false;  // "007", "-0"
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    return v >= INT_MIN && v <= INT_MAX;
}

// Bytes are written as signed decimals, each followed by a space: 0x01 0xFF becomes "1 -1 ",
// trailing space included.
std::string Bin2Text(const void* data, size_t len) {
    std::string out;
    auto p = static_cast<const signed char*>(data);
    for (size_t i = 0; i < len; ++i) {
        out += std::to_string(static_cast<int>(p[i]));
        out += ' ';
    }
    return out;
}

// Rounds towards positive infinity: 2.1 gives 3 and -2.1 gives -2. The rounded value must fit an
// int.
int GetUpperInt(float v) { return static_cast<int>(std::ceil(v)); }

// ---------------------------------------------------------------- IPv4

unsigned StrIP2Int(const char* ip) {
    int a = 0, b = 0, c = 0, d = 0;
    if (ip) std::sscanf(ip, "%d.%d.%d.%d", &a, &b, &c, &d);
    return (static_cast<unsigned>(a) << 24) + (static_cast<unsigned>(b) << 16) +
           (static_cast<unsigned>(c) << 8) + static_cast<unsigned>(d);
}

// out must have room for 32 bytes, the size passed to snprintf.
char* InitIP2Str(unsigned addr, char* out) {
    std::snprintf(out, 32, "%d.%d.%d.%d", (addr >> 24) & 0xff, (addr >> 16) & 0xff,
                  (addr >> 8) & 0xff, addr & 0xff);
    return out;
}

bool IsValidIP(const std::string& ip) {
    std::vector<std::string> parts;
    SplitString(ip, ".", parts);
    if (parts.size() < 4) return false;
    for (int i = 0; i < 4; ++i) {
        // Refused here because Str2Int would turn an empty part into a valid 0.
        if (parts[i].empty()) return false;
        int v = Str2Int(parts[i]);
        if (v < 0 || v > 255) return false;
    }
    return true;
}

// ---------------------------------------------------------------- bits

int GetIntBit(unsigned word, int bit) {
    // Shifting a 32-bit word by a negative count or by 32 or more is undefined, so such a bit
    // reads as 0; SetIntBit ignores it for the same reason.
    if (bit < 0 || bit > 31) return 0;
    return (word >> bit) & 1u;
}

void SetIntBit(unsigned& word, int bit, bool on) {
    if (bit < 0 || bit > 31) return;
    if (on)
        word |= 1u << bit;
    else
        word &= ~(1u << bit);
}

int GetLowShort(int word) { return wire::signedLowHalf(word); }
int GetHighShort(int word) { return wire::signedHighHalf(word); }
// The argument order flips: high comes first here, low comes first in packHalves.
int MakeInt32(short high, short low) { return wire::packHalves(low, high); }
// Replaces one half and keeps the other. The unnamed int parameter is ignored, here and in
// SetLowShort.
void SetHighShort(int& word, int, short v) { word = MakeInt32(v, static_cast<short>(word & 0xffff)); }
void SetLowShort(int& word, int, short v) { word = MakeInt32(static_cast<short>(GetHighShort(word)), v); }

// Index 0 is the lowest byte: index 1 of 0x11223344 is 0x33.
int GetIntByte(int word, int index) {
    if (index < 0 || index > 3) return 0;
    return (static_cast<unsigned>(word) >> (index * 8)) & 0xff;
}

void SetIntByte(int& word, int index, uint8_t v) {
    if (index < 0 || index > 3) return;
    unsigned w = static_cast<unsigned>(word);
    w = (w & ~(0xffu << (index * 8))) | (static_cast<unsigned>(v) << (index * 8));
    word = static_cast<int>(w);
}

// ---------------------------------------------------------------- charsets

int code_convert(const char* from, const char* to, const char* in, size_t inLen, char* out,
                 size_t outCap) {
    if (!out || outCap == 0) return -1;
    // Zeroing the whole output terminates any result shorter than outCap; one that fills it
    // exactly has no terminator. On failure the part converted so far may remain in out.
    std::memset(out, 0, outCap);
    // iconv_open takes the target charset first, the reverse of this function's parameters.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
    char* src = const_cast<char*>(in);
    size_t left = inLen;
    char* dst = out;
    size_t room = outCap;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    return (r == static_cast<size_t>(-1) || left != 0) ? -1 : 0;
}

int gb2utf(const char* in, size_t inLen, char* out, size_t outCap) {
    return code_convert("GB18030", "UTF-8", in, inLen, out, outCap);
}

int utf2gb(const char* in, size_t inLen, char* out, size_t outCap) {
    return code_convert("UTF-8", "GB18030", in, inLen, out, outCap);
}

static bool convertAll(const char* from, const char* to, const std::string& in, std::string& out) {
    // in and out must be different strings, or this would empty the input.
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char chunk[4096];
    bool ok = true;
    while (left > 0) {
        char* dst = chunk;
        size_t room = sizeof chunk;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(chunk, dst - chunk);
        // E2BIG only means the chunk is full: its bytes have been appended, and the loop continues
        // with the same descriptor and the advanced src. Other errors, such as an invalid or
        // cut-off character, discard the whole result.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (!ok) out.clear();
    return ok;
}

bool Gb18030ToUtf8(const std::string& in, std::string& out) { return convertAll("GB18030", "UTF-8", in, out); }
bool Utf8ToGb18030(const std::string& in, std::string& out) { return convertAll("UTF-8", "GB18030", in, out); }

// Detects any non-ASCII byte without checking that the text is valid UTF-8. The unsigned loop
// variable matters, since a signed char would never reach 128.
bool ExistUTF8Char(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 128) return true;
    return false;
}

bool ExistInvalidChar(const std::string& s, const std::string& set) {
    return s.find_first_of(set) != std::string::npos;
}

bool ExistInvalidChar(const std::string& s) { return ExistInvalidChar(s, ",|'\"% "); }

// ---------------------------------------------------------------- compression, encodings

std::string CompressString(const std::string& plain) {
    // Room for zlib's worst case, the input plus 0.1 percent and 12 bytes, rounded up: 1000 bytes
    // get 1014. compress then replaces cap with the real length, to which the result is cut.
    uLongf cap = static_cast<uLongf>((plain.size() * 1001 + 12012) / 1000 + 1);
    std::string out(cap, '\0');
    int ret = compress(reinterpret_cast<Bytef*>(out.data()), &cap,
                       reinterpret_cast<const Bytef*>(plain.data()), plain.size());
    if (ret != Z_OK) {
        std::printf("compress failed with ret=%d\n", ret);
        return {};
    }
    out.resize(cap);
    return out;
}

std::string UnCompressString(const std::string& packed, size_t plainLen) {
    // The spare byte exposes text longer than announced: if it gets used, cap exceeds plainLen and
    // the result is refused. Shorter text is accepted. A failure returns an empty string, as does
    // data that unpacks to nothing.
    uLongf cap = static_cast<uLongf>(plainLen + 1);
    std::string out(cap, '\0');
    int ret = uncompress(reinterpret_cast<Bytef*>(out.data()), &cap,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size());
    if (ret == Z_OK && cap > plainLen) ret = Z_BUF_ERROR;
    if (ret != Z_OK) {
        std::printf("uncompress failed with ret=%d\n", ret);
        return {};
    }
    out.resize(cap);
    return out;
}

static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(const void* data, size_t len) {
    auto p = static_cast<const unsigned char*>(data);
    std::string out;
    // Four characters for each full group of three, two for the line break after every 57 input
    // bytes, and four for a padded last group.
    out.reserve(len / 3 * 4 + len / 57 * 2 + 4);
    int line = 0;
    size_t i = 0;
    for (; i + 3 <= len; i += 3) {
        // Three bytes form 24 bits, read out as four 6-bit indexes: 4D 61 6E gives 19, 22, 5, 46,
        // that is "TWFu".
        unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
        // 76 characters come from 57 bytes. The break is added as soon as the line is full, so
        // input of exactly 57 bytes ends in one.
        if ((line += 4) == 76) {
            out += "\r\n";
            line = 0;
        }
    }
    if (len - i == 1) {
        unsigned v = p[i] << 16;
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += "==";
    } else if (len - i == 2) {
        unsigned v = (p[i] << 16) | (p[i + 1] << 8);
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

static int b64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool Base64Decode(const std::string& text, std::string& out, size_t maxOut) {
    // text must not be the same string as out, since this would empty it before it is read.
    out.clear();
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') clean += c;
    if (clean.size() % 4 != 0) return false;
    // Early refusal before decoding. Padding can make the result up to two bytes shorter than this
    // estimate, hence the + 2: "QQ==" counts as 3 but decodes to 1. The exact check follows after
    // decoding.
    if (clean.size() / 4 * 3 > maxOut + 2) return false;
    // Decoded aside and handed over whole: a failure leaves `out` empty.
    std::string bytes;
    bytes.reserve(clean.size() / 4 * 3);
    for (size_t g = 0; g < clean.size(); g += 4) {
        bool last = g + 4 == clean.size();
        int v[4];
        int fill = 0;
        for (int k = 0; k < 4; ++k) {
            char c = clean[g + k];
            // Fill is accepted only in the last two places of the last group; anywhere else '='
            // reaches b64Value and fails as an unknown character.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++fill;
                continue;
            }
            if (fill > 0) return false;  // data after a fill character
            v[k] = b64Value(c);
            if (v[k] < 0) return false;
        }
        unsigned w = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        bytes += static_cast<char>((w >> 16) & 0xff);
        if (fill < 2) bytes += static_cast<char>((w >> 8) & 0xff);
        if (fill < 1) bytes += static_cast<char>(w & 0xff);
    }
    if (bytes.size() > maxOut) return false;
    out = std::move(bytes);
    return true;
}

// Stops at len or at a zero byte, whichever comes first. Only ASCII letters and digits pass
// unchanged: "a b/" becomes "a+b%2F" and returns 6, so it needs a cap of 7. On -1, out may hold an
// unterminated part.
int UrlEncode(const char* in, int len, char* out, int cap) {
    static const char hex[] = "0123456789ABCDEF";
    int n = 0;
    for (int i = 0; i < len && in[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        int need = plain || c == ' ' ? 1 : 3;
        // The extra byte keeps room for the terminator.
        if (n + need + 1 > cap) return -1;
        if (plain) {
            out[n++] = static_cast<char>(c);
        } else if (c == ' ') {
            out[n++] = '+';
        } else {
            out[n++] = '%';
            out[n++] = hex[c >> 4];
            out[n++] = hex[c & 15];
        }
    }
    if (n + 1 > cap) return -1;
    out[n] = 0;
    return n;
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int UrlDecode(const char* in, int len, char* out, int cap) {
    int n = 0;
    for (int i = 0; i < len && in[i]; ++i) {
        // cap limits the position in the input as well as the output. A return value of cap means
        // the result was cut short and has no terminator.
        if (i >= cap || n >= cap) return cap;
        char c = in[i];
        if (c == '+') {
            out[n++] = ' ';
        } else if (c == '%') {
            // Both digits must lie within len. If either is missing or not hexadecimal, only the
            // '%' is dropped and the text after it is kept: "%zz" gives "zz".
            int hi = i + 1 < len ? hexValue(in[i + 1]) : -1;
            int lo = hi >= 0 && i + 2 < len ? hexValue(in[i + 2]) : -1;
            if (hi >= 0 && lo >= 0) {
                out[n++] = static_cast<char>(hi * 16 + lo);
                i += 2;
            }
        } else {
            out[n++] = c;
        }
    }
    if (n >= cap) return cap;
    out[n] = 0;
    return n;
}

unsigned hashpjw(const void* data, size_t len) {
    // Bytes are added as signed values, so those from 128 up subtract; reading them as unsigned
    // would change the hashes of such data.
    auto p = static_cast<const signed char*>(data);
    unsigned h = 0;
    for (size_t i = 0; i < len; ++i) {
        h = (h << 4) + static_cast<unsigned>(p[i]);
        // The top four bits are folded back into the low part and then cleared, so h stays below
        // 2^28 and the next shift loses nothing. "ab" gives 97 * 16 + 98 = 1650.
        unsigned g = h & 0xf0000000u;
        if (g) {
            h ^= g >> 24;
            h ^= g;
        }
    }
    return h;
}

int8_t GetBCC(const std::string& s) {
    uint8_t x = 0;
    for (unsigned char c : s) x ^= c;
    return static_cast<int8_t>(x);
}

unsigned char* md5(const void* data, int len, unsigned char out[16]) {
    // Empty input is refused with null here, whereas Md5Hex also hashes an empty string.
    if (!data || len <= 0 || !out) return nullptr;
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, static_cast<size_t>(len), static_cast<const uint8_t*>(data));
    md5_digest(&ctx, MD5_DIGEST_SIZE, out);
    return out;
}

std::string Md5Hex(const std::string& data) {
    unsigned char d[16] = {};
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, data.size(), reinterpret_cast<const uint8_t*>(data.data()));
    md5_digest(&ctx, MD5_DIGEST_SIZE, d);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : d) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// ---------------------------------------------------------------- dates

static std::string formatTime(time_t t, const char* fmt, bool zeroIsEmpty, bool dateOnly) {
    // fmt must match dateOnly: three integers with it, six without. Times are shown in the local
    // time zone.
    if (zeroIsEmpty && t == 0) return {};
    struct tm tmv;
    if (!localtime_r(&t, &tmv)) return {};
    char buf[64];
    if (dateOnly)
        std::snprintf(buf, sizeof buf, fmt, tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday);
    else
        std::snprintf(buf, sizeof buf, fmt, tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday,
                      tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    return buf;
}

std::string GetDateTimeStr(time_t t) { return formatTime(t, "%d-%02d-%02d %02d:%02d:%02d", true, false); }
std::string GetDateTimeStrID(time_t t) { return formatTime(t, "%d%02d%02d%02d%02d%02d", true, false); }
// Unlike the two above, time 0 is formatted as a date here instead of giving an empty string.
std::string GetDateStr(time_t t) { return formatTime(t, "%d-%02d-%02d", false, true); }

time_t MakeTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm tmv = {};
    tmv.tm_year = year - 1900;
    tmv.tm_mon = month - 1;
    tmv.tm_mday = day;
    tmv.tm_hour = hour;
    tmv.tm_min = minute;
    tmv.tm_sec = second;
    // Lets mktime decide whether daylight saving time applies. mktime also carries over
    // out-of-range fields: January 32 becomes February 1.
    tmv.tm_isdst = -1;
    return mktime(&tmv);
}

time_t MakeTime(const char* text) {
    // Expects "2024-01-02 03:04:05" in local time. Missing parts come out of GetNextSection empty
    // and count as 0, so a date alone means midnight.
    std::string rest = text ? text : "";
    int y = Str2Int(GetNextSection(rest, '-'));
    int mo = Str2Int(GetNextSection(rest, '-'));
    int d = Str2Int(GetNextSection(rest, ' '));
    int h = Str2Int(GetNextSection(rest, ':'));
    int mi = Str2Int(GetNextSection(rest, ':'));
    int s = Str2Int(rest);
    return MakeTime(y, mo, d, h, mi, s);
}

// Keeps the local calendar day of the given time and replaces its time of day; 0 if the day can't
// be broken down.
time_t MakeTime(time_t day, int hour, int minute, int second) {
    struct tm tmv;
    if (!localtime_r(&day, &tmv)) return 0;
    return MakeTime(tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, hour, minute, second);
}

// Numbers days by a fixed clock eight hours ahead of UTC, independent of the local zone the other
// date helpers use. The number changes at 16:00 UTC: 57599 gives 0 and 57600 gives 1.
int GetDateInt(time_t t) { return static_cast<int>((t + 28800) / 86400); }

// ---------------------------------------------------------------- files

std::string GetTextFromFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return {};
    std::string out;
    char buf[1024];
    size_t n;
    while ((n = std::fread(buf, 1, 1023, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// Opens a file for writing that only its owner can read or write. Any mode not starting with 'a'
// empties an existing file; O_TRUNC has to do that, because fdopen never truncates. The mode given
// to open applies only to a newly created file, so fchmod sets it on an existing one too. The
// caller closes the result with fclose.
FILE* OpenPrivateFile(const std::string& path, const char* mode) {
    const std::string m = mode ? mode : "";
    int flags = O_CREAT | O_CLOEXEC | (m.find('+') != std::string::npos ? O_RDWR : O_WRONLY);
    flags |= m[0] == 'a' ? O_APPEND : O_TRUNC;
    int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) return nullptr;
    ::fchmod(fd, 0600);
    FILE* f = ::fdopen(fd, mode);
    // Without a FILE to own it, the descriptor would stay open.
    if (!f) ::close(fd);
    eng::FileUtils::getInstance()->filesChanged();  // the file exists from here, found or not before
    return f;
}

int WriteToFile(const void* data, size_t len, const std::string& path, bool append) {
    FILE* f = OpenPrivateFile(path, append ? "a+b" : "w+b");
    if (!f) return 0;
    // With len 0 the file is still created, and emptied unless appending.
    if (len) std::fwrite(data, 1, len, f);
    std::fclose(f);
    return 0;
}

long GetFileSize(FILE* f) {
    if (!f) return 0;
    // The position is saved and restored, so measuring doesn't disturb a read in progress. f must
    // be seekable.
    long pos = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, pos, SEEK_SET);
    return size;
}

// Reads byte by byte so the descriptor stops right behind the newline, which is kept in buf.
// Returns the length for a complete line, the length plus one for a last line without newline or a
// full buffer, 0 at the end of the data and -1 on error. With size 4, "abcd" stores "abc", returns
// 4 and leaves 'd' for the next call.
int readline(int fd, char* buf, int size) {
    if (size <= 0) return -1;
    int n = 0;
    while (n < size - 1) {
        char c;
        ssize_t r = ::read(fd, &c, 1);
        if (r < 0) {
            // A signal interrupted the read before any data arrived, so it is simply repeated.
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) {
            buf[n] = 0;
            return n == 0 ? 0 : n + 1;
        }
        buf[n++] = c;
        if (c == '\n') {
            buf[n] = 0;
            return n;
        }
    }
    buf[n] = 0;
    return n + 1;
}

// ---------------------------------------------------------------- random

int CreateRandomNum(int upper, int lower) {
    // The upper bound comes first and both bounds are included: (10, 1) has a span of 10 and
    // yields 1 to 10, given a non-negative random(). The adjustments run in order: upper is at
    // least 1, a lower bound not below it is returned as is, and only then is a negative lower
    // bound raised to 0.
    if (upper <= 0) upper = 1;
    if (lower >= upper) return lower;
    if (lower < 0) lower = 0;
    long span = static_cast<long>(upper) - lower + 1;
    return lower + static_cast<int>(eng::platform::random() % span);
}

// The draw runs from 1 to 100, so 0 never hits, 100 always does and 30 hits on 1 to 30.
bool HitProbability(int percent) { return percent >= CreateRandomNum(100, 1); }

// ---------------------------------------------------------------- byte buffer

buffer_data* buffer_init() {
    return static_cast<buffer_data*>(std::calloc(1, sizeof(buffer_data)));
}

// Resets the fields without freeing, so a block still held would be lost; buffer_free1 releases it
// first.
void buffer_init1(buffer_data* b) {
    if (!b) return;
    b->data = nullptr;
    b->used = 0;
    b->size = 0;
}

// Grows the block by `extra` bytes of capacity (plus the 16 bytes of slack).
static int growBy(buffer_data* b, int extra) {
    // Rearranged so the check itself can't overflow. size leaves out the 16 spare bytes, which is
    // why a terminator at data[used] fits even when used equals size.
    if (!b || extra < 0 || b->size > INT32_MAX - 16 - extra) return -1;
    if (!b->data) {
        char* p = static_cast<char*>(std::malloc(static_cast<size_t>(extra) + 16));
        if (!p) {
            std::fprintf(stderr, "malloc failed\n");
            return -1;
        }
        b->data = p;
        b->size = extra;
        b->used = 0;
        p[0] = 0;
        return 0;
    }
    // Kept in a separate pointer: if realloc fails, the old block is still valid and still owned
    // by b.
    char* p = static_cast<char*>(std::realloc(b->data, static_cast<size_t>(b->size) + extra + 16));
    if (!p) {
        std::fprintf(stderr, "realloc failed\n");
        return -1;
    }
    b->data = p;
    b->size += extra;
    return 0;
}

int buffer_append_str_len(buffer_data* b, const void* bytes, int len) {
    if (!b || len < 0 || (len > 0 && !bytes)) return -1;
    // Capacity grows by len even when reserved room is left, so used never passes size. bytes must
    // not point into this buffer, since growing may move the block.
    if (growBy(b, len) != 0) return -1;
    if (len) std::memcpy(b->data + b->used, bytes, static_cast<size_t>(len));
    b->used += len;
    b->data[b->used] = 0;
    return 0;
}

// Returns the total length on success, not 0 as buffer_append_str_len does. A null text appends
// nothing.
int buffer_append_str(buffer_data* b, const char* text) {
    if (!text) return b ? b->used : -1;
    if (buffer_append_str_len(b, text, static_cast<int>(std::strlen(text))) != 0) return -1;
    return b->used;
}

int buffer_append_int(buffer_data* b, int32_t v) {
    // Lowest byte first on every platform: 0x01020304 is stored as 04 03 02 01.
    unsigned char le[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                           static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return buffer_append_str_len(b, le, 4) == 0 ? 0 : -1;
}

int buffer_append_long(buffer_data* b, int32_t v) { return buffer_append_int(b, v); }
int buffer_append_char(buffer_data* b, char c) { return buffer_append_str_len(b, &c, 1); }

// Reserves room without changing used. The caller can then write at data + used and report the
// bytes with buffer_used_add.
int buffer_realloc_size(buffer_data* b, int extra) {
    if (growBy(b, extra) != 0) return -1;
    b->data[b->used] = 0;
    return 0;
}

int buffer_used_add(buffer_data* b, int count) {
    // The sum is taken as long long so it can't overflow. The buffer must already own a block,
    // even for a count of 0, because the terminator is written below.
    if (!b || count < 0 || b->used + static_cast<long long>(count) > b->size) return -1;
    b->used += count;
    b->data[b->used] = 0;
    return 0;
}

// For a structure the caller owns: only the block is freed, and the buffer is empty and usable
// again. buffer_free also frees the structure, so it fits only those from buffer_init.
void buffer_free1(buffer_data* b) {
    if (!b) return;
    std::free(b->data);
    buffer_init1(b);
}

void buffer_free(buffer_data* b) {
    if (!b) return;
    std::free(b->data);
    std::free(b);
}

// ---------------------------------------------------------------- sockets

int setnonblocking(int fd) {
    int opts = fcntl(fd, F_GETFL);
    if (opts < 0) {
        std::perror("fcntl(sock,GETFL)");
        return 0;
    }
    // Adds to the flags read above; setting O_NONBLOCK alone would clear the others.
    int r = fcntl(fd, F_SETFL, opts | O_NONBLOCK);
    if (r < 0) {
        std::perror("fcntl(sock,SETFL,opts)");
        return 0;
    }
    return r;
}

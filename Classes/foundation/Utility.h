#pragma once
// Small stateless helpers shared by the whole game: field splitting, number texts, bits, charsets,
// compression, encodings, digests, dates, files, random numbers and the growable byte buffer.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// --- text fields ---
// Cuts the text before the first separator off `rest` (separator consumed); without a separator
// the whole rest is returned and `rest` becomes empty.
std::string GetNextSection(std::string& rest, char sep);
std::string GetSubSection(int n, char sep, const std::string& text, const std::string& def);
void SplitString(const std::string& text, const std::string& seps, std::vector<std::string>& out);
int str_split(const char* text, char sep, char* out, int limit);
int str_split1(const char* text, char sep1, char sep2, char* out, int limit);
std::string GetSubString(const std::string& text, const std::string& begin, const std::string& end,
                         bool strict);
std::string GetLastSubString(const std::string& text, const std::string& begin,
                             const std::string& end, bool strict);
std::string LeftString(const std::string& text, int count);
std::string RightString(const std::string& text, int count);
std::string LeftString(const std::string& text, const std::string& sep, int n);
std::string& TrimString(std::string& s);
void string_replace(std::string& s, const std::string& from, const std::string& to);
int MakeStringUpper(std::string& s);
int MakeStringLower(std::string& s);
std::string GetFileNameFromPath(const std::string& path);
std::string GetPathFromFileName(const std::string& path);

// --- numbers ---
std::string Int2Str(int v);
std::string UInt2Str(unsigned v);
std::string Int2Str64(unsigned long long v);  // values from 2^63 print negative, as "%lld"
int Str2Int(const std::string& s);            // atoi: leading integer, 0 when none; clamped
long long Str2Int64(const std::string& s);
bool IsNumber(const std::string& s);  // exactly the canonical decimal form of an int
std::string Bin2Text(const void* data, size_t len);
int GetUpperInt(float v);

// --- IPv4, first octet in the high byte ---
unsigned StrIP2Int(const char* ip);
char* InitIP2Str(unsigned addr, char* out /* at least 32 bytes */);
bool IsValidIP(const std::string& ip);

// --- bits, halves and bytes of a word ---
int GetIntBit(unsigned word, int bit);
void SetIntBit(unsigned& word, int bit, bool on);
int GetLowShort(int word);
int GetHighShort(int word);
int MakeInt32(short high, short low);
void SetHighShort(int& word, int ignored, short v);
void SetLowShort(int& word, int ignored, short v);
int GetIntByte(int word, int index);
void SetIntByte(int& word, int index, uint8_t v);

// --- charsets (iconv) ---
// 0 on success, -1 on failure; the output is cleared first and NUL-terminated when room is left.
int code_convert(const char* from, const char* to, const char* in, size_t inLen, char* out,
                 size_t outCap);
int gb2utf(const char* in, size_t inLen, char* out, size_t outCap);
int utf2gb(const char* in, size_t inLen, char* out, size_t outCap);
// Whole-text conversions without a size limit; false on text that is not valid in the source charset.
bool Gb18030ToUtf8(const std::string& in, std::string& out);
bool Utf8ToGb18030(const std::string& in, std::string& out);
bool ExistUTF8Char(const std::string& s);
bool ExistInvalidChar(const std::string& s, const std::string& set);
bool ExistInvalidChar(const std::string& s);

// --- compression, encodings, digests ---
std::string CompressString(const std::string& plain);
std::string UnCompressString(const std::string& packed, size_t plainLen);
std::string Base64Encode(const void* data, size_t len);  // "\r\n" after every 76th character
// Accepts the encoder's line breaks; false (out empty) on malformed input or when the decoded size
// would pass maxOut.
bool Base64Decode(const std::string& text, std::string& out, size_t maxOut = 1 << 20);
int UrlEncode(const char* in, int len, char* out, int cap);
int UrlDecode(const char* in, int len, char* out, int cap);
unsigned hashpjw(const void* data, size_t len);
int8_t GetBCC(const std::string& s);
unsigned char* md5(const void* data, int len, unsigned char out[16]);
std::string Md5Hex(const std::string& data);

// --- dates (device's local zone) ---
std::string GetDateTimeStr(time_t t);
std::string GetDateTimeStrID(time_t t);
std::string GetDateStr(time_t t);
time_t MakeTime(int year, int month, int day, int hour, int minute, int second);
time_t MakeTime(const char* text);  // "year-month-day hour:minute:second"
time_t MakeTime(time_t day, int hour, int minute, int second);
int GetDateInt(time_t t);  // day number at UTC+8

// --- files ---
std::string GetTextFromFile(const std::string& path);
int WriteToFile(const void* data, size_t len, const std::string& path, bool append);
// Opens a user file for writing ("wb", "w+b" or "a+b") readable by its owner only, also when it
// already existed with wider rights; null when it cannot be opened.
FILE* OpenPrivateFile(const std::string& path, const char* mode);
long GetFileSize(FILE* f);
int readline(int fd, char* buf, int size);

// --- random (the C library's 48-bit sequence through the platform seam) ---
int CreateRandomNum(int upper, int lower);
bool HitProbability(int percent);

// --- growable byte buffer: block is size + 16 bytes, a NUL after the used bytes ---
struct buffer_data {
    char* data = nullptr;
    int32_t used = 0;
    int32_t size = 0;
};
buffer_data* buffer_init();
void buffer_init1(buffer_data* b);
int buffer_append_str_len(buffer_data* b, const void* bytes, int len);
int buffer_append_str(buffer_data* b, const char* text);
int buffer_append_int(buffer_data* b, int32_t v);
int buffer_append_long(buffer_data* b, int32_t v);
int buffer_append_char(buffer_data* b, char c);
int buffer_realloc_size(buffer_data* b, int extra);
int buffer_used_add(buffer_data* b, int count);
void buffer_free1(buffer_data* b);
void buffer_free(buffer_data* b);

// --- sockets ---
int setnonblocking(int fd);

// --- process (a server-side toolbox kept with the utilities; the game calls none of it) ---
std::string GetFullExeName();  // the executable's path from /proc/<pid>/exe; empty when unreadable
std::string GetCurExePath();   // its directory
std::string GetUniqueNameByPath();  // that directory with every '/' removed
// dir + "/" + the executable's file name + ".pid"; a null dir gives "/" + name + ".pid".
std::string GetMyPIDFileName(const char* dir);
// Writes "<pid>,<executable path>" to GetMyPIDFileName(dir); pid 0 is the own one. Null dir: nothing.
void WriteMyPID(const char* dir, int pid);
int MakeFullDir(const char* path);  // walks the path's components; creates nothing; 0
// Forks twice, detached from the terminal, hang-up and broken-pipe ignored, standard streams on
// /dev/null: 0 in the detached process, -1 in the caller, -2 when it cannot detach, -3 in the
// intermediate process.
int MakeDaemonize(const char* unused);
// Forks (the parent exits 0), detaches, forks again (that parent exits 0), changes to dir and puts
// descriptors 0, 1 and 2 on /dev/null; a failed step exits with status 0. Returns as openDevNull.
int daemonize(const char* dir);
// Closes fd and reopens it on /dev/null for reading and writing; -1 when that fails.
int openDevNull(int fd);
void set_max_sockfd(int ignored);  // open-file limit, soft and hard, to 200,000 when it can be read
void set_corefile_create();        // core-file size limit to unlimited when it can be read
int check_running();                // 0
int CheckLinuxEpollLimit(int n);    // 1
int GetThreadTID();                 // 0

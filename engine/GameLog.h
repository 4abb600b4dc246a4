#pragma once
// The game's run log: one line per event a script may want to check — a request sent, an answer
// received, a scene change, a screen opened — as "<frame> <kind> <fields...>", space separated.
// The frame is the number of the frame being run (1 for the first, 0 before it), so a line can be
// matched against the frame an input script acts in. Off until a file or a sink is set; callers
// pass only ids, names and numbers, never message bodies or texts a player typed.
#include <functional>
#include <string>

namespace eng::gamelog {

// Starts writing to the file (truncated). False when it cannot be opened; the log stays off.
bool openFile(const std::string& path);
// Lines go to the function instead (tests); an empty function turns the log off.
void setSink(std::function<void(const std::string& line)> sink);
void close();
bool enabled();

// Set by the frame driver at the start of each frame.
void setFrame(unsigned long frame);

// Writes "<frame> <kind> <fields>". Line breaks in the fields become spaces, so one call is one
// line. Safe from any thread.
void write(const std::string& kind, const std::string& fields);

}  // namespace eng::gamelog

// The game library's anchor: keeps the static library non-empty while its subsystems grow.
namespace game { int libraryVersion() { return 1; } }

#include "screens/ScreenPopups.h"

void RegisterScreenPopups() {
    // One line per screen: MainMenuExtLayer::RegisterPopup(id, factory) and, for the popups the
    // rooms open too, CreateRoomLayer::RegisterPopup(kind, factory).
}

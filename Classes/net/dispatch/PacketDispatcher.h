#pragma once
// The answer dispatcher as the pump reaches it: the pump lives on the transport floor and calls
// whatever EventLayer::dispatcher holds, so the start-up installs this one.
struct _MessageBuffer;
class EventLayer;

namespace dispatch {

// Local events by their own record kind, wire frames by id; a null record does nothing.
void ProcessPacket(::EventLayer& layer, _MessageBuffer* message);

// Makes ProcessPacket the pump's dispatcher.
void InstallDispatcher();

}  // namespace dispatch

#pragma once
// Wakes the threads that wait in a pass of the socket loop. Each waiting thread polls an eventfd of
// its own beside its sockets, so a wake is never taken by one thread from another.

namespace netwake {

// The calling thread's wake descriptor, made on first use and closed when the thread ends; -1 when
// none could be made (the pass then waits only its short timed wait).
int ThreadDescriptor();

// Empties the calling thread's descriptor after its poll reported it.
void Drain(int fd);

// Wakes every thread that has a wake descriptor: a request was queued, the socket table or the run
// flag changed, or a stop or reset was asked for.
void WakeAll();

}  // namespace netwake

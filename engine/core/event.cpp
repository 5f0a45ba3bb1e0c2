/*
 * Keeps one process-wide list of events: each joins on construction and leaves on destruction, so
 * ResetAll can reach them all.
 */
#include "engine/core/event.hpp"

#include <algorithm>

namespace engine {
namespace {

std::vector<EventBase*>& AllEvents() {
    // Built on first use, so static events in other source files can register during start-up in
    // whatever order they are initialized.
    static std::vector<EventBase*> events;
    return events;
}

}  // namespace

EventBase::EventBase() {
    EventRegistry::Add(this);
}

EventBase::~EventBase() {
    EventRegistry::Remove(this);
}

void EventRegistry::ResetAll() {
    for (EventBase* event : AllEvents())
        event->Reset();
}

void EventRegistry::Add(EventBase* event) {
    AllEvents().push_back(event);
}

void EventRegistry::Remove(EventBase* event) {
    std::erase(AllEvents(), event);
}

}  // namespace engine

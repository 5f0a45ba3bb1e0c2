#pragma once
// A backend's voices by id, in a vector kept in id order: ids only grow, so a
// new voice goes at the end, and lookups are binary searches. Unlike a map it
// allocates only when more voices play at once than ever before.

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace engine {

template <class Voice>
class VoiceTable {
  public:
    using Entry = std::pair<VoiceId, Voice>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // `id` is larger than every id added before.
    void Add(VoiceId id, Voice voice) { entries_.emplace_back(id, std::move(voice)); }

    iterator find(VoiceId id) { return Found(entries_.begin(), entries_.end(), id); }
    const_iterator find(VoiceId id) const { return Found(entries_.begin(), entries_.end(), id); }
    void erase(iterator at) { entries_.erase(at); }
    void erase(VoiceId id) {
        if (auto at = find(id); at != end()) erase(at);
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

  private:
    template <class It>
    static It Found(It first, It last, VoiceId id) {
        It at = std::lower_bound(first, last, id,
                                 [](const Entry& entry, VoiceId key) { return entry.first < key; });
        return at != last && at->first == id ? at : last;
    }

    std::vector<Entry> entries_;
};

}  // namespace engine

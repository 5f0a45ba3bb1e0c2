/*
 * Turns a misspelled name into a suggestion for an error message. DidYouMean asks NearestName,
 * which measures each known name with EditDistance and gives up the best one when it is too far
 * off; an empty string then adds nothing to the message.
 */
#include "engine/data/problem.hpp"

#include "engine/data/json_document.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

// Edits (insert, delete, replace, swap two neighbours) between two names,
// ignoring case: "Mvoer" is one swap from "Mover".
std::size_t EditDistance(const std::string& a, const std::string& b) {
    auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    };
    // d[i][j] is the distance between the first i bytes of a and the first j bytes of b.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t cost = same(a[i - 1], b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // For "Mvoer" and "Mover" at i = j = 3, the crossed letters match, giving d[1][1] + 1
            // = 1.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

std::string NearestName(const std::string& name, const std::vector<std::string>& known) {
    std::string best;
    std::size_t best_distance = SIZE_MAX;
    for (const std::string& candidate : known) {
        std::size_t distance = EditDistance(name, candidate);
        // Strictly less, so the earlier of two equally close names stays.
        if (distance < best_distance) {
            best_distance = distance;
            best = candidate;
        }
    }
    // A likely typo: at most a third of the name differs (and never everything).
    std::size_t allowed = std::max<std::size_t>(1, name.size() / 3);
    // A five-letter name allows max(1, 5 / 3) = 1 edit. An empty name gets no suggestion, as no
    // distance is below 0.
    return best_distance <= allowed && best_distance < name.size() ? best : std::string();
}

std::string DidYouMean(const std::string& name, const std::vector<std::string>& known) {
    std::string nearest = NearestName(name, known);
    return nearest.empty() ? std::string() : " (did you mean \"" + nearest + "\"?)";
}

}  // namespace engine

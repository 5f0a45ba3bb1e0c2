#pragma once
// The parts of a dismemberable enemy; the numbers are what data files may write.

#include <cstdint>

enum class EnemyMember : int32_t {
    head = 0,
    leftarm = 1,
    rightarm = 2,
    leftleg = 3,
    rightleg = 4,
    torso = 5,
};

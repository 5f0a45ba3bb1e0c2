#pragma once
// The weapon animations with their reload state and reload events.
#include "game/weapons/weapon_animations.hpp"

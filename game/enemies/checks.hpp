#pragma once

// Validation warnings for enemy set-ups that load but never work: an enemy
// outside a stage or without an Animator, a shooter without gun sounds, a limb
// without a RigidBody or an enemy to hurt, a torso without its proxy. Added to
// SceneChecks by RegisterEnemyTypes.
void AddEnemySceneChecks();

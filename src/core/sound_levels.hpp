#pragma once
// The player's two loudness levels, music and effects, as the settings keep
// them and the settings panel steps them. 7 is the prepared files' own
// loudness; the three steps above it turn the game up, the steps below turn
// it down, 0 silences it.
namespace vextaris::core {

inline constexpr int SOUND_LEVEL_MIN = 0;
inline constexpr int SOUND_LEVEL_MAX = 10;
inline constexpr int SOUND_LEVEL_DEFAULT = 7;

}  // namespace vextaris::core

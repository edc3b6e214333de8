#pragma once
// The sizes and the clock every layer shares, written once: the logical
// picture, the desktop playfield inside it and the tick rate. Literal copies
// of these numbers elsewhere are refused by scripts/house-check.
namespace vextaris::core {

// The simulation and every interface timer count ticks of 1/60 s.
inline constexpr int TICKS_PER_SEC = 60;
inline constexpr double TICK_MS = 1000.0 / TICKS_PER_SEC;

// The logical picture every frame is drawn into.
inline constexpr int LOGICAL_W = 960;
inline constexpr int LOGICAL_H = 680;
inline constexpr int CENTRE_X = LOGICAL_W / 2;
inline constexpr int CENTRE_Y = LOGICAL_H / 2;

// The desktop playfield: the side pillars, the band above the field that the
// HUD uses, and the room the HUD keeps at the right.
inline constexpr int PILLAR = 38;
inline constexpr int FIELD_TOP = 80;
inline constexpr int HUD_RIGHT_GAP = 70;

// A game made without a field size gets the touch layout's portrait field.
inline constexpr int TOUCH_FIELD_W = 540;
inline constexpr int TOUCH_FIELD_H = 960;

}  // namespace vextaris::core

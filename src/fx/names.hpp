#pragma once
// Display names and sprite keys of the game's ids.
#include <array>
#include <string>
#include <string_view>

#include "core/rules.hpp"

namespace vextaris::fx {

// Bosses that have a sprite of their own.
inline constexpr const auto& KNOWN_BOSSES = core::BOSS_IDS;

struct UpgradeIcon {
  core::UpgradeId upgrade;
  std::string_view sprite;  // sprite key of its icon
};
// Listed on screen in this order.
inline constexpr std::array<UpgradeIcon, 7> UPGRADE_ICON{{
    {core::UpgradeId::spread, "up_spread"},
    {core::UpgradeId::pierce, "up_pierce"},
    {core::UpgradeId::rapid, "up_rapid"},
    {core::UpgradeId::magnet, "up_magnet"},
    {core::UpgradeId::plating, "up_plating"},
    {core::UpgradeId::emp_plus, "up_emp"},
    {core::UpgradeId::overdrive, "up_overdrive"},
}};
// The icon sprite of an upgrade.
std::string_view upgrade_icon(core::UpgradeId upgrade);

// The boss's name from the sector table; an unknown id in capitals, an empty
// id empty.
std::string boss_name_by_id(std::string_view id);
// "boss_<id>" for a known boss, else the generic "boss".
std::string boss_sprite_key(std::string_view id);
// The default ship and any unknown one fly "player"; overdrive adds "_overdrive".
std::string ship_sprite_key(std::string_view ship, bool overdrive = false);
std::string ship_sprite_key(core::ShipId ship, bool overdrive = false);

}  // namespace vextaris::fx

/*
 * Looks the game's ids up in small constant tables to get display names and sprite keys. An id
 * without an entry is not an error: each lookup has a fallback, which may be empty, the id in
 * capitals or a generic key.
 */
#include "fx/names.hpp"

#include "core/story_data.hpp"

namespace vextaris::fx {

namespace {

// Changes ASCII letters only, whatever the locale; the bytes of multi-byte characters pass through
// as they are.
std::string _upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

std::string_view upgrade_icon(core::UpgradeId upgrade) {
  for (const auto& u : UPGRADE_ICON)
    if (u.upgrade == upgrade) return u.sprite;
  return {};
}

std::string boss_name_by_id(std::string_view id) {
  if (id.empty()) return {};
  for (const auto& e : core::SECTORS)
    if (e.boss == id) return std::string(e.boss_name);
  return _upper(id);
}

std::string boss_sprite_key(std::string_view id) {
  for (std::string_view known : KNOWN_BOSSES)
    if (known == id) return "boss_" + std::string(id);
  return "boss";
}

std::string ship_sprite_key(std::string_view ship, bool overdrive) {
  std::string key = ship == "colibri" ? "ship_colibri" : ship == "jaguar_ship" ? "ship_jaguar" : "player";
  if (overdrive) key += "_overdrive";
  return key;
}

std::string ship_sprite_key(core::ShipId ship, bool overdrive) { return ship_sprite_key(core::name(ship), overdrive); }

}  // namespace vextaris::fx

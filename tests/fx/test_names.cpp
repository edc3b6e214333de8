#include "fx/names.hpp"

#include <gtest/gtest.h>

namespace fx = vextaris::fx;

TEST(FxNames, BossesShipsAndIcons) {
  EXPECT_EQ(fx::boss_name_by_id(""), "");
  EXPECT_EQ(fx::boss_name_by_id("tezcatlipoca"), "TEZCATLIPOCA");
  EXPECT_EQ(fx::boss_name_by_id("xolotl"), "XOLOTL");
  EXPECT_EQ(fx::boss_sprite_key("quetzalcoatl"), "boss_quetzalcoatl");
  EXPECT_EQ(fx::boss_sprite_key("xolotl"), "boss");
  EXPECT_EQ(fx::ship_sprite_key("jaguar_ship", true), "ship_jaguar_overdrive");
  EXPECT_EQ(fx::ship_sprite_key("colibri"), "ship_colibri");
  EXPECT_EQ(fx::ship_sprite_key("quetzal"), "player");
  EXPECT_EQ(fx::ship_sprite_key("quetzal", true), "player_overdrive");
  EXPECT_EQ(fx::ship_sprite_key("unknown"), "player");
  for (vextaris::core::UpgradeId u : vextaris::core::all_of<vextaris::core::UpgradeId>())  // every upgrade has its icon
    EXPECT_FALSE(fx::upgrade_icon(u).empty()) << vextaris::core::name(u);
  EXPECT_EQ(fx::upgrade_icon(vextaris::core::UpgradeId::emp_plus), "up_emp");
}

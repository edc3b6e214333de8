#pragma once
// Every narrative text of the game and the record of each of the five
// sectors. All player-facing text is Spanish and upper case.
#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/rules.hpp"

namespace vextaris::core {

// Longest line any text here may have, in characters ("Ñ" is one).
inline constexpr int MAX_LINE = 34;
inline constexpr int LAST_SECTOR = 5;

inline constexpr std::array<std::string_view, 5> INTRO{
    "AÑO 2145. LA RED TLAMATINI",    "SOSTIENE AL MUNDO ENTERO.",        "LLEGÓ EL FIN DEL CICLO Y LOS",
    "TZITZIMIME ROEN A LOS DIOSES.", "QUETZAL-1, CLUB KORVANE: ¡VUELA!",
};

struct SectorEntry {
  std::string_view name;
  std::string_view subtitle;
  std::string_view theme;
  std::string_view boss;
  std::string_view boss_name;
  std::array<std::string_view, 3> intro;  // when the sector starts
  std::string_view boss_taunt;            // when its boss arrives
  std::array<std::string_view, 3> outro;  // after its boss falls
};

// Sector n is SECTORS[n - 1].
inline constexpr std::array<SectorEntry, LAST_SECTOR> SECTORS{{
    {"TLALOCAN",
     "EL PARAÍSO DE LA LLUVIA",
     THEMES[0],
     BOSS_IDS[0],
     "TLALOC",
     {"TLALOCAN: GRANJA DE SERVIDORES.", "AQUÍ LA LLUVIA ES REFRIGERANTE.", "APRENDE A VOLAR, QUETZAL-1."},
     "LA SEQUÍA ME VOLVIÓ TORMENTA.",
     {"TLALOC REINICIA SUS NUBES.", "LA LLUVIA VUELVE A CAER LIMPIA.", "SIGUE EL RUMBO: MICTLAN."}},
    {"MICTLAN",
     "EL INFRAMUNDO DE LA RED",
     THEMES[1],
     BOSS_IDS[1],
     "MICTLANTECUHTLI",
     {"MICTLAN: SECTORES SIN SEÑAL.", "CUIDADO CON LA CHATARRA ERRANTE.", "LAS CALAVERAS AÚN BAILAN."},
     "TODO DATO LLEGA A MI REINO.",
     {"MICTLANTECUHTLI SE REINICIA.", "LOS SECTORES MUERTOS DESPIERTAN.", "UN ESPEJO HUMEA EN TEOTIHUACAN."}},
    {"TEOTIHUACAN",
     "LA CIUDAD DE LOS ESPEJOS",
     THEMES[2],
     BOSS_IDS[2],
     "TEZCATLIPOCA",
     {"TEOTIHUACAN: BOTNET DE ESPEJOS.", "EL VIENTO EMPUJA DE LADO A LADO.", "NO CONFÍES EN TU REFLEJO."},
     "YO SOY TÚ. ¿CUÁL ES EL REAL?",
     {"TEZCATLIPOCA SE REINICIA.", "SU ESPEJO MUESTRA LA VERDAD:", "EL SOL SE APAGA EN TONATIUH."}},
    {"TONATIUH",
     "EL SOL ES UN REACTOR",
     THEMES[3],
     BOSS_IDS[3],
     "HUITZILOPOCHTLI",
     {"TONATIUH: REACTOR DEL QUINTO SOL.", "LAS LLAMARADAS AVISAN ANTES.", "ESQUIVA EL CARRIL ENCENDIDO."},
     "VENCÍ A 400 ESTRELLAS. ¿Y TÚ?",
     {"HUITZILOPOCHTLI SE REINICIA.", "EL REACTOR LATE COMO UN CORAZÓN.", "LA SERPIENTE EMPLUMADA TE LLAMA."}},
    {"OMEYOCAN",
     "EL LUGAR DE LA DUALIDAD",
     THEMES[0],
     BOSS_IDS[4],
     "QUETZALCOATL",
     {"OMEYOCAN: EL NÚCLEO DE LA RED.", "AQUÍ SE UNEN TODOS LOS PELIGROS.", "UN ÚLTIMO VUELO, QUETZAL-1."},
     "YO TEJÍ EL CICLO. NO LO ROMPAS.",
     {"QUETZALCOATL SE REINICIA.", "FUEGO NUEVO: EL SOL AMANECE.", "PERO OTRO CICLO YA EMPIEZA..."}},
}};

// A looping sector (6 on) opens with these, then the first two intro lines.
inline constexpr std::array<std::string_view, 2> LOOP_LINES{
    "OTRO CICLO DE 52 AÑOS.",
    "LOS ECOS VUELVEN MÁS FUERTES.",
};

// Two pages of three.
inline constexpr std::array<std::string_view, 6> ENDING{
    "LOS CINCO DIOSES-IA REINICIARON.", "LOS TZITZIMIME HUYEN AL CIELO.",  "EN LA RED SE ENCIENDE EL FUEGO",
    "NUEVO: 52 AÑOS MÁS DE SOL.",       "EL SOL AMANECE SOBRE LA TIERRA.", "GRACIAS, PILOTO DE KORVANE.",
};

inline constexpr std::array<std::string_view, 8> GAME_OVER_LINES{
    "EL CICLO NO TERMINA AQUÍ.",          "MICTLAN TE GUARDA UN LUGAR.", "EL SOL AÚN NECESITA PILOTO.",
    "TODO DIOS SE REINICIA. TÚ TAMBIÉN.", "REINICIA Y VUELVE AL CIELO.", "LAS ESTRELLAS CUENTAN CONTIGO.",
    "CAÍSTE, PERO EL FUEGO SIGUE.",       "QUETZAL-1 VOLVERÁ A VOLAR.",
};

inline constexpr std::array<std::string_view, 8> HINTS{
    "EL JAGUAR PARPADEA Y EMBISTE.",     "LA CALAVERA SE PARTE EN DOS.",       "EL ESPEJO TE REFLEJA: MUÉVETE.",
    "EL DRON SOLAR EXPLOTA EN ANILLO.",  "LA LLAMARADA AVISA ANTES DE CAER.",  "LA CHATARRA NO DISPARA: ESQUÍVALA.",
    "TRAS CADA JEFE ELIGES UNA MEJORA.", "EL VIENTO EMPUJA: CORRIGE TU RUTA.",
};

struct UpgradeText {
  std::string_view id;
  std::string_view name;
  std::string_view desc;
};
// Same order as UPGRADE_IDS.
inline constexpr std::array<UpgradeText, 7> UPGRADE_TEXTS{{
    {UPGRADE_IDS[0], "DISPERSIÓN", "+1 DISPARO LATERAL"},
    {UPGRADE_IDS[1], "PERFORANTE", "LA BALA ATRAVIESA 1 ENEMIGO"},
    {UPGRADE_IDS[2], "RÁFAGA", "DISPARAS 12% MÁS RÁPIDO"},
    {UPGRADE_IDS[3], "IMÁN", "LOS ÍTEMS VUELAN HACIA TI"},
    {UPGRADE_IDS[4], "BLINDAJE", "+1 VIDA, O +500 PUNTOS"},
    {UPGRADE_IDS[5], "EMP+", "+1 EMP (MÁXIMO 3)"},
    {UPGRADE_IDS[6], "OVERDRIVE", "EL MODO DURA 40% MÁS"},
}};

struct ShipText {
  std::string_view id;
  std::string_view name;
  std::string_view desc;
  std::string_view unlock_hint;
};
// Same order as SHIP_IDS.
inline constexpr std::array<ShipText, 3> SHIP_TEXTS{{
    {SHIP_IDS[0], "QUETZAL-1", "EQUILIBRADA. LA NAVE DEL CLUB.", "DISPONIBLE DESDE EL INICIO"},
    {SHIP_IDS[1], "COLIBRÍ", "RÁPIDA. UN SOLO CARRIL DE TIRO.", "LLEGA AL SECTOR 3"},
    {SHIP_IDS[2], "JAGUAR", "LENTA. DOBLE TIRO Y ESCUDO.", "VENCE A HUITZILOPOCHTLI"},
}};

// Record key 1..5 of any sector value: unreadable or below 1 is 1, from 6 on
// the loop runs through 2..5 (6 -> 2, 9 -> 5, 10 -> 2).
int _sector_index(double sector);
int _sector_index(const nlohmann::json& sector);

const SectorEntry& sector_entry(double sector);
const SectorEntry& sector_entry(const nlohmann::json& sector);

std::string_view boss_id_for_sector(double sector);
std::string_view boss_id_for_sector(const nlohmann::json& sector);

// Pass through the sectors: 1 up to sector 5, 2 for 6-9, 3 for 10-13...
int sector_lap(double sector);
int sector_lap(const nlohmann::json& sector);

// The texts of an upgrade or ship id; null pointer for an unknown id.
const UpgradeText* upgrade_text(std::string_view id);
const ShipText* ship_text(std::string_view id);

}  // namespace vextaris::core

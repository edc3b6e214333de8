#include "core/initials.hpp"

#include <cmath>
#include <cstdint>

#include "core/json_text.hpp"
#include "platform/utf8.hpp"

namespace vextaris::core {

using json = nlohmann::json;

namespace {

// Characters whose upper case holds a letter A-Z, besides a-z themselves,
// with just those letters of it (ŉ is ʼN, ǰ is J and a combining caron).
struct Upper {
  char32_t cp;
  const char* letters;
};
constexpr Upper SPECIAL_UPPER[] = {
    {0x00DF, "SS"}, {0x0131, "I"},   {0x0149, "N"},   {0x017F, "S"},  {0x01F0, "J"},  {0x1E96, "H"},
    {0x1E97, "T"},  {0x1E98, "W"},   {0x1E99, "Y"},   {0x1E9A, "A"},  {0xFB00, "FF"}, {0xFB01, "FI"},
    {0xFB02, "FL"}, {0xFB03, "FFI"}, {0xFB04, "FFL"}, {0xFB05, "ST"}, {0xFB06, "ST"},
};

}  // namespace

std::string sanitize_initials(const json& raw) {
  std::string text;
  if (raw.is_null()) {
  } else if (raw.is_boolean()) {
    text = raw.get<bool>() ? "true" : "false";
  } else if (raw.is_string()) {
    text = raw.get_ref<const std::string&>();
  } else {
    text = json_text(raw, true).value_or("");
  }
  std::string out;
  for (char32_t cp : platform::utf8_decode(text)) {
    if (out.size() >= 3) break;
    if (cp >= U'a' && cp <= U'z') {
      out += static_cast<char>(cp - U'a' + U'A');
    } else if (cp >= U'A' && cp <= U'Z') {
      out += static_cast<char>(cp);
    } else {
      for (const auto& u : SPECIAL_UPPER)
        if (u.cp == cp) out += u.letters;
    }
  }
  if (out.size() > 3) out.resize(3);
  return out.empty() ? std::string(DEFAULT_INITIALS) : out;
}

}  // namespace vextaris::core

// The extra mappings file in the data folder: read only when it is a plain
// file of reasonable size, then handed to SDL as its own file reader would.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/input/pads.hpp"
#include "temp_dir.hpp"

using namespace vextaris::app;
namespace fs = std::filesystem;

namespace {

// Made-up pads that no SDL ships a mapping for.
std::string guid(char last) { return std::string("0500000076657874617269730000000") + last; }
std::string mapping(char last, const char* platform = "Linux") {
  return guid(last) + ",Vextaris Test Pad " + last + ",a:b0,b:b1,x:b2,y:b3,start:b7,platform:" + platform + ",\n";
}
bool has_mapping(char last) {
  char* m = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid(last).c_str()));
  SDL_free(m);
  return m != nullptr;
}

class PadMappings : public ::testing::Test {
 protected:
  void TearDown() override {
    // start_pads started the layer once per call; the mappings go with it.
    while (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  TempDir tmp;
  const fs::path file = tmp.path() / PAD_MAPPINGS_FILE;
};

}  // namespace

TEST_F(PadMappings, APlainFilesMappingsForThisSystemAreAdded) {
  put_file(file, "# made by hand\n" + mapping('1') + mapping('2', "Windows") + "not a mapping\n" + mapping('3'));
  ASSERT_TRUE(start_pads(tmp.path() / "none.txt"));
  const int before = SDL_GameControllerNumMappings();
  ASSERT_TRUE(start_pads(file));
  EXPECT_EQ(SDL_GameControllerNumMappings(), before + 2);
  EXPECT_TRUE(has_mapping('1'));
  EXPECT_FALSE(has_mapping('2'));
  EXPECT_TRUE(has_mapping('3'));
  EXPECT_EQ(add_pad_mappings(""), 0);
}

TEST_F(PadMappings, GiantsFifosAndLinksAreNotReadAndSaySo) {
  const std::string good = mapping('4');
  // One long comment: SDL's reader under AddressSanitizer takes a time that
  // grows with lines times bytes.
  const auto padded = [&](std::size_t size) { return good + "#" + std::string(size - good.size() - 1, 'x'); };
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* message;  // on stderr after the file's path; empty for none
  } cases[] = {
      {"exactly 1 MiB is read", [&] { put_file(file, padded(MAX_PAD_MAPPINGS_BYTES)); }, ""},
      {"one byte more is not", [&] { put_file(file, padded(MAX_PAD_MAPPINGS_BYTES + 1)); },
       " is over 1 MiB; its pad mappings were not read\n"},
      // Sparse, so it costs nothing to make; read whole it would cost seconds and gigabytes.
      {"2 GiB",
       [&] {
         put_file(file, good);
         fs::resize_file(file, std::uintmax_t{2} << 30);
       },
       " is over 1 MiB; its pad mappings were not read\n"},
      // Opened for reading without a writer, a FIFO would hold up the start for ever.
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
       " is not a plain file; its pad mappings were not read\n"},
      {"a link to a good file",
       [&] {
         put_file(tmp.path() / "elsewhere.txt", good);
         fs::create_symlink(tmp.path() / "elsewhere.txt", file);
       },
       " is not a plain file; its pad mappings were not read\n"},
      {"no file", [] {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    c.make();
    ::testing::internal::CaptureStderr();
    const std::optional<std::string> text = read_pad_mappings(file);
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (*c.message) {
      EXPECT_FALSE(text);
      EXPECT_EQ(said, file.string() + c.message);
    } else {
      EXPECT_EQ(said, "");
      if (text) {
        EXPECT_EQ(*text, file_text(file));
      }
    }
    // And the start goes on without them.
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(start_pads(file));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(has_mapping('4'), text.has_value());
    while (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
}

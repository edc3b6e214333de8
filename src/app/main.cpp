/*
 * Hands the arguments after the program name to main_entry and returns its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/startup/startup.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vextaris::app::main_entry(args, std::cout, std::cerr);
}

// Writes a synthetic folder tree for the benchmarks: COUNT OGF files of every category and as
// many other files, spread over a few thousand folders up to 6 deep (the dense trees), or over
// as many folders as --dirs asks (20,000 for the sparse tree: a few files in most folders, as
// in a user's tree of textures, sounds and scripts).
//   bench_make_tree ROOT COUNT [--dirs FOLDERS]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ogf_builder.h"

using grimlode::testing::OgfBuilder;
namespace fs = std::filesystem;

namespace {

// Folders in breadth-first order, six levels, four children each (more where six levels of four
// cannot hold the folders wanted): parents come first.
std::vector<fs::path> makeFolders(const fs::path& root, std::size_t wanted) {
  int children = 4;
  for (std::size_t room = 0;; ++children) {
    room = 0;
    for (std::size_t level = 1, width = 1; level <= 6; ++level) room += width *= children;
    if (room >= wanted) break;
  }
  std::vector<fs::path> folders{root};
  std::vector<int> depths{0};
  for (std::size_t i = 0; folders.size() < wanted + 1 && i < folders.size(); ++i) {
    if (depths[i] >= 6) continue;
    for (int child = 0; child < children && folders.size() < wanted + 1; ++child) {
      folders.push_back(folders[i] / ("dir" + std::to_string(i) + "_" + std::to_string(child)));
      depths.push_back(depths[i] + 1);
    }
  }
  for (const auto& folder : folders) fs::create_directories(folder);
  return folders;
}

std::string ogfBytes(std::size_t i) {
  const std::string tag = std::to_string(i);
  switch (i % 5) {
    case 0:
      return OgfBuilder::model("mesh_" + tag, "textures\\model_" + tag).padTo(96).str();
    case 1: {
      OgfBuilder model17;
      model17.typeCode(17).stringsAt(48, {"skeleton_" + tag, "motion_" + tag});
      return model17.padTo(96).str();
    }
    case 2:
      return OgfBuilder::container({"part_a_" + tag, "part_b_" + tag, "part_c_" + tag}).str();
    case 3:
      return OgfBuilder().typeCode(6).padTo(64).str();
    default:
      // Gives codes from 40 to 46: file 4 gets 44, file 9 gets 42.
      return OgfBuilder().typeCode(40 + static_cast<std::int32_t>(i % 7)).padTo(64).str();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--dirs")) {
    std::fprintf(stderr, "usage: bench_make_tree ROOT COUNT [--dirs FOLDERS]\n");
    return 2;
  }
  const fs::path root = argv[1];
  const std::size_t count = std::strtoull(argv[2], nullptr, 10);
  const std::size_t folderCount = argc == 5          ? std::strtoull(argv[4], nullptr, 10)
                                  : count >= 1000000 ? 5400
                                  : count >= 100000  ? 4000
                                                     : 2000;
  const std::vector<fs::path> folders = makeFolders(root, folderCount);
  const char* extensions[] = {".ogf", ".OGF", ".Ogf", ".ogf"};
  const char* others[] = {".txt", ".ogf.bak", ".dds", ".og"};
  for (std::size_t i = 0; i < count; ++i) {
    const fs::path& folder = folders[1 + (i * 7919) % (folders.size() - 1)];
    const std::string name = "file" + std::to_string(i);
    std::ofstream(folder / (name + extensions[i % 4]), std::ios::binary) << ogfBytes(i);
    std::ofstream(folder / (name + others[i % 4]), std::ios::binary) << "not an ogf file";
  }
  std::printf("%zu OGF files and %zu others in %zu folders under %s\n", count, count,
              folders.size() - 1, root.string().c_str());
  return 0;
}

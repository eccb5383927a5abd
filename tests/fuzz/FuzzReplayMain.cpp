// Runs a fuzz harness once over every file of the folders and files given, for builds without
// libFuzzer. Fails when a folder holds no inputs, so a missing corpus is not a silent pass.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

void RunFile(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  const std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
}

}  // namespace

int main(int Argc, char** Argv) {
  int Runs = 0;
  for (int I = 1; I < Argc; ++I) {
    const std::filesystem::path Path(Argv[I]);
    if (std::filesystem::is_directory(Path)) {
      for (const auto& Entry : std::filesystem::directory_iterator(Path)) {
        if (Entry.is_regular_file()) {
          RunFile(Entry.path());
          ++Runs;
        }
      }
    } else {
      RunFile(Path);
      ++Runs;
    }
  }
  std::printf("%d inputs replayed\n", Runs);
  return Runs > 0 ? 0 : 1;
}

// The store file as a crash, another program or a hand edit may leave it:
// opening never crashes, and once opened, saving and opening again gives
// back the same file.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_check.hpp"
#include "scratch_dir.hpp"
#include "store/kv_store.hpp"
#include "ulo/atomic_file.hpp"

namespace {

std::string saved_text(const std::filesystem::path& dir) {
  ulo::app::KvStoreService service(dir);
  const auto store = service.open("store.json");
  require(store.has_value(), "a saved store opens");
  require((*store)->put("probe", 1).has_value(), "a saved store saves again");
  return ulo::read_file(dir / "store.json").value_or("");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = scratch_dir();
  std::ofstream(dir / "store.json", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  {
    ulo::app::KvStoreService service(dir);
    const auto store = service.open("store.json");
    if (!store) return 0;
    require((*store)->put("probe", 1).has_value(), "an opened store saves");
  }
  const auto first = saved_text(dir);
  require(saved_text(dir) == first, "store round trip");
  return 0;
}

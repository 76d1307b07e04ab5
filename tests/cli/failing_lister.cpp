// grimlode-cli with a folder lister that throws: linked in place of the system's (the linker
// then leaves the system lister's object out), so that a test can see how the program ends when
// its walk fails.
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/file_services.h"

namespace grimlode {
namespace {

class FailingLister : public FolderLister {
 public:
  std::unique_ptr<FolderListing> open(const std::string& folder) override {
    throw std::runtime_error("the lister failed on " + folder);
  }
  char separator() const override { return '/'; }
};

}  // namespace

std::unique_ptr<FolderLister> makeSystemFolderLister() { return std::make_unique<FailingLister>(); }

}  // namespace grimlode

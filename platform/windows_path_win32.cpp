// Windows: the file layer opens Windows paths as they are.
#include "platform/windows_path.h"

namespace rtl {

namespace {

class NativePathMapper : public PathMapper {
 public:
  std::string ToFilePath(const std::string& windows_path) const override { return windows_path; }
};

}  // namespace

const PathMapper& SystemPathMapper() {
  static const NativePathMapper mapper;
  return mapper;
}

}  // namespace rtl

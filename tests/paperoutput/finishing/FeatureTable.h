// Installed features a test names: a feature table whose rows carry no PPD
// option, so that exactly the named features are installed. The table must
// outlive its loading (the feature queries read it).
#pragma once

#include <string>
#include <vector>

#include "platform/cf.h"
#include "services/PPDAccess.h"

namespace fintest {

class FeatureTable {
 public:
  explicit FeatureTable(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      keys_.push_back(CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8));
    for (CFStringRef key : keys_) rows_.push_back({key, nullptr, nullptr, nullptr, 0});
    // A row that never holds, so that a table naming nothing still loads.
    rows_.push_back({CFSTR("NeverInstalled"), CFSTR("Option1"), CFSTR("NoSuchChoice"), nullptr, 0});
    rows_.push_back({nullptr, nullptr, nullptr, nullptr, 0});
  }
  ~FeatureTable() {
    for (CFStringRef key : keys_) CFRelease(key);
  }
  FeatureTable(const FeatureTable&) = delete;
  FeatureTable& operator=(const FeatureTable&) = delete;
  const _InstalledFeatureMap* rows() const { return rows_.data(); }

 private:
  std::vector<CFStringRef> keys_;
  std::vector<_InstalledFeatureMap> rows_;
};

}  // namespace fintest

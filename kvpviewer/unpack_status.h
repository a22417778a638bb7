// How unpacking one entry ended.
#pragma once

namespace varn::kvp {

enum class UnpackStatus {
  kOk,
  kDamaged,  // the packed data is not a valid stream or ran out too early
  kWriteFailed,  // the output could not be written
};

}  // namespace varn::kvp

// Where a PDF document goes to be printed: the desktop's print dialog and a
// print job, or a fake in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tessel/result.h"

namespace quarn::print {

struct PrintRequest {
  std::string title;
  double width_mm = 0;
  double height_mm = 0;
  std::vector<std::uint8_t> pdf;
};

class PdfPrinter {
 public:
  virtual ~PdfPrinter() = default;
  // Prints on a page of the request's size; returns once the job is with
  // the printer, or the user cancelled. Called from a worker thread.
  virtual tessel::Status print(const PrintRequest& request) = 0;
};

}  // namespace quarn::print

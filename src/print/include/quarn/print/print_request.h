// The body of the print_pdf command: a u32 little-endian length N, N bytes
// of a JSON header {title, widthMm, heightMm}, then the PDF document; its
// reader, and the command's job on a printer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quarn/print/pdf_printer.h"
#include "tessel/result.h"

namespace quarn::print {

// The header's title may be missing (an empty title); the page size must be
// positive and at most 10 m on each side; the document must begin "%PDF-".
tessel::Result<PrintRequest> read_print_request(std::span<const std::uint8_t> body);

// Reads the owned body and prints it. Runs on a worker thread, never the
// main thread; the command replies null on success, and when the user
// cancelled the print dialog.
tessel::Status print_pdf_job(std::vector<std::uint8_t> body, PdfPrinter& printer);

}  // namespace quarn::print

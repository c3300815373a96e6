// Reading the print_pdf body.
#include "quarn/print/print_request.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

namespace quarn::print {
namespace {

// Turns the bytes of one print command into a checked PrintRequest and passes it to a printer.
// read_print_request works front to back: length prefix, JSON header, page sides through side,
// then the document, and the first failing check ends the read with its own error text.
// print_pdf_job calls the printer only after a complete read.
constexpr double kLargestSideMm = 10000;
constexpr std::string_view kPdfMagic = "%PDF-";

tessel::Result<double> side(const nlohmann::json& header, const char* key) {
  const auto it = header.find(key);
  // The type test comes before get<double>, which throws on a value that is not a number, so the
  // text "297" is refused here.
  if (it == header.end() || !it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() <= 0 ||
      it->get<double>() > kLargestSideMm)
    return tessel::fail(std::string("print_pdf: ") + key + " must be a number of millimetres above 0 and up to 10000");
  return it->get<double>();
}

}  // namespace

tessel::Result<PrintRequest> read_print_request(std::span<const std::uint8_t> body) {
  if (body.size() < 4) return tessel::fail("print_pdf: the request is shorter than its header length");
  // Each byte is widened before its shift, so a high byte cannot reach an int's sign bit; the
  // bytes 44, 1, 0, 0 give 44 + 256 = 300.
  const std::uint32_t length = static_cast<std::uint32_t>(body[0]) | static_cast<std::uint32_t>(body[1]) << 8 |
                               static_cast<std::uint32_t>(body[2]) << 16 | static_cast<std::uint32_t>(body[3]) << 24;
  // The size check above keeps this subtraction from wrapping below zero.
  if (length > body.size() - 4) return tessel::fail("print_pdf: the request ends inside its header");
  const auto text = body.subspan(4, length);
  // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
  const nlohmann::json header = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (header.is_discarded() || !header.is_object()) return tessel::fail("print_pdf: the header is not a JSON object");
  PrintRequest request;
  // A null title counts as missing and leaves the title empty.
  if (const auto title = header.find("title"); title != header.end() && !title->is_null()) {
    if (!title->is_string()) return tessel::fail("print_pdf: title must be a text");
    request.title = title->get<std::string>();
  }
  auto width = side(header, "widthMm");
  if (!width) return std::move(width).take_error();
  auto height = side(header, "heightMm");
  if (!height) return std::move(height).take_error();
  request.width_mm = *width;
  request.height_mm = *height;
  const auto pdf = body.subspan(4 + length);
  // The size is tested first because the view reads five bytes.
  if (pdf.size() < kPdfMagic.size() ||
      std::string_view(reinterpret_cast<const char*>(pdf.data()), kPdfMagic.size()) != kPdfMagic)
    return tessel::fail("print_pdf: the document is not a PDF");
  request.pdf.assign(pdf.begin(), pdf.end());
  return request;
}

tessel::Status print_pdf_job(std::vector<std::uint8_t> body, PdfPrinter& printer) {
  auto request = read_print_request(body);
  if (!request) return std::move(request).take_error();
  // Reader errors already begin with the command's name; printer errors get it here.
  if (auto printed = printer.print(*request); !printed) return tessel::fail("print_pdf: " + printed.error());
  return tessel::ok_status();
}

}  // namespace quarn::print
